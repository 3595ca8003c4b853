#pragma once
// The rules of the link tables: the URL ID counter, storing and abandoning a URL, its
// memberships, and the guards on deleting categories. The Url Manager's dataset events, the
// imports and the category editor call these.
#include "vcl/exceptions.h"

#include <QString>

#include <cstdint>

namespace db {
class TDataSet;
class TDatabase;
class TQuery;
class TTable;
} // namespace db

namespace links {

// The category every new URL starts in.
inline constexpr int32_t DefaultCategory = 1;

// Issues the next URL ID from COUNT.DB (opened and closed here). After a reset the first is 1.
int32_t NextUrlID();
// Gives back the ID issued last; only for the URL that was just issued and is now abandoned.
void ReleaseUrlID();
// The step of both on an open COUNT.DB table: adds delta (32-bit wrap-around) to its Url and
// answers the new value. For bulk work that keeps the table open.
int32_t StepUrlCounter(db::TTable& count, int32_t delta);

// The clean-up statement of a URL's memberships, for a query on the database "Link".
inline const QString CleanUpSql = QStringLiteral("delete from 'Gruppe.DB' where ID=:ID");

// A new URL refused because URL.DB already holds its address. It ends the store silently (after
// the rule's message); the Url Manager catches it to start a fresh URL holding what was typed.
class EDuplicateUrl : public vcl::EAbort {
public:
    EDuplicateUrl(QString url, QString name) : Url(std::move(url)), Name(std::move(name)) {}
    QString Url;
    QString Name;
};

// The rules over the Url Manager's datasets:
//   url        URL.DB, the URL being edited (tblCurUrl)
//   membership GRUPPE.DB linked to url on ID (tblGruppe): the memberships of that URL
//   lookup     a read-only second view of URL.DB for the duplicate rule (tblUrl)
//   cleanUp    a query on the database "Link" for the clean-up statement (delGruppe)
// The rules set the lookup's and the clean-up query's settings themselves.
class TUrlRules {
public:
    TUrlRules(db::TTable& url, db::TTable& membership, db::TTable& lookup, db::TQuery& cleanUp);

    // Appends a URL row with ID := NextUrlID and its first membership row (in category 1).
    void NewUrl();
    // Before a URL row is stored: the duplicate rule (new rows only) and the name rule. A refused
    // URL is abandoned, "Key violation, url already exists." is shown and EDuplicateUrl raised.
    void UrlBeforePost();
    // Drops the new URL: the membership row being inserted, the memberships stored under its ID,
    // the URL row, and gives its ID back. Only while the URL row is being inserted.
    void AbandonNewUrl();
    // A membership row was inserted: ID := the current URL's, KatID := 1, Status := 0.
    void MembershipAfterInsert();
    // A membership row was stored: a URL row still being inserted is stored too.
    void MembershipAfterPost();
    // Removes the current membership when the URL has another one, without a question; otherwise
    // shows "Can not delete category. There must be at last one category". True when removed.
    bool RemoveMembership();
    // Deletes the current URL: its memberships first, then its row (asks nothing).
    void DeleteUrl();
    // Deletes every membership row of the URL with this ID.
    void CleanUp(int32_t id);

private:
    db::TTable& m_url;
    db::TTable& m_membership;
    db::TTable& m_lookup;
    db::TQuery& m_cleanUp;
};

// Before a category row of categories (KATEGORI.DB) is deleted: the default category is refused
// with "This is the default category for new Urls, can not delete.", a category a membership
// names with "Category is not empty, can not delete."; either ends the deletion silently (EAbort).
void CategoryBeforeDelete(db::TDataSet& categories);
// Whether some membership names the category (looked up through GRUPPE.DB's KatID index).
bool CategoryInUse(int32_t katId);

// Deletes every URL row, then every membership row, then sets the counter to 0; the categories
// stay. A step that fails raises; the steps before it stay done.
void DeleteAllUrls();

} // namespace links
