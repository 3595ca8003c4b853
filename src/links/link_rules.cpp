#include "link_rules.h"

#include "db/dataset.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/dialogs.h"

#include <exception>

namespace links {

namespace {

const QString Link = QStringLiteral("Link");

// A table of the database "Link", closed again on every way out.
class ScopedTable {
public:
    ScopedTable(const QString& table, const QString& indexFieldNames = QString())
    {
        m_table.DatabaseName = Link;
        m_table.TableName = table;
        if (!indexFieldNames.isEmpty())
            m_table.IndexFieldNames = indexFieldNames;
        m_table.Open();
    }
    ~ScopedTable()
    {
        // An exception leaving a destructor would end the program, so a failed close is swallowed.
        try {
            m_table.Close(); // drops a row left in edit by a failure
        } catch (...) {
        }
    }
    db::TTable* operator->() { return &m_table; }
    db::TTable& get() { return m_table; }

private:
    db::TTable m_table;
};

int32_t stepCounter(int32_t delta)
{
    ScopedTable count(QStringLiteral("COUNT.DB"));
    return StepUrlCounter(count.get(), delta);
}

void runDelete(const QStringList& sql, const char* name)
{
    db::TQuery q;
    q.setObjectName(QLatin1String(name));
    q.DatabaseName = Link;
    q.SQL = sql;
    q.ExecSQL();
}

} // namespace

int32_t StepUrlCounter(db::TTable& count, int32_t delta)
{
    count.Edit();
    db::TField* url = count.FieldByName(QStringLiteral("Url"));
    // Added as unsigned, because signed overflow is undefined in C++. A delta of -1 becomes
    // 4294967295, so a counter of 5 wraps round to 4.
    const int32_t value = int32_t(uint32_t(url->AsInteger()) + uint32_t(delta));
    url->SetAsInteger(value);
    const int32_t result = url->AsInteger();
    count.Post();
    return result;
}

int32_t NextUrlID()
{
    return stepCounter(1);
}

void ReleaseUrlID()
{
    stepCounter(-1);
}

TUrlRules::TUrlRules(db::TTable& url, db::TTable& membership, db::TTable& lookup, db::TQuery& cleanUp)
    : m_url(url), m_membership(membership), m_lookup(lookup), m_cleanUp(cleanUp)
{
    m_lookup.ReadOnly = true;
    m_lookup.IndexName = QStringLiteral("UrlIndex");
    m_cleanUp.SQL = QStringList{CleanUpSql};
}

void TUrlRules::NewUrl()
{
    m_url.Append();
    // The ID must be in the URL row before the membership is appended, because
    // MembershipAfterInsert copies it from there.
    m_url.FieldByName(QStringLiteral("ID"))->SetAsInteger(NextUrlID());
    m_membership.Append();
}

void TUrlRules::UrlBeforePost()
{
    db::TField* url = m_url.FieldByName(QStringLiteral("Url"));
    db::TField* name = m_url.FieldByName(QStringLiteral("Navn"));
    // Only inserted rows are looked up: a stored row being edited would find its own address.
    if (m_url.State() == db::dsInsert && !url->AsString().isEmpty()) {
        const QString address = url->AsString();
        bool exists = false;
        m_lookup.Open();
        try {
            exists = m_lookup.FindKey({address});
        } catch (...) {
            m_lookup.Close();
            throw;
        }
        m_lookup.Close();
        if (exists) {
            // Copied before AbandonNewUrl, which cancels the row and with it the typed text.
            const QString typedName = name->AsString();
            AbandonNewUrl();
            vcl::MessageDlg(QStringLiteral("Key violation, url already exists."), vcl::mtInformation, vcl::mbOK);
            throw EDuplicateUrl(address, typedName);
        }
    }
    if (name->AsString().isEmpty())
        name->SetAsString(url->AsString());
}

void TUrlRules::AbandonNewUrl()
{
    // Read first, since cancelling the row loses it. The open membership edit is cancelled before
    // CleanUp, which refreshes the view only in browse state. Giving back ID 8 sets the counter to
    // 7, so the next URL gets 8 again.
    const int32_t id = m_url.FieldByName(QStringLiteral("ID"))->AsInteger();
    // An edit of a stored membership is dropped too: its row goes with the clean-up.
    if (m_membership.Active() && (m_membership.State() == db::dsInsert || m_membership.State() == db::dsEdit))
        m_membership.Cancel();
    CleanUp(id);
    m_url.Cancel();
    ReleaseUrlID();
}

void TUrlRules::MembershipAfterInsert()
{
    m_membership.FieldByName(QStringLiteral("ID"))->SetAsInteger(m_url.FieldByName(QStringLiteral("ID"))->AsInteger());
    m_membership.FieldByName(QStringLiteral("KatID"))->SetAsInteger(DefaultCategory);
    m_membership.FieldByName(QStringLiteral("Status"))->SetAsInteger(0);
}

void TUrlRules::MembershipAfterPost()
{
    // The membership is already stored at this point. If the URL is refused as a duplicate,
    // CleanUp in AbandonNewUrl removes that row again.
    if (m_url.State() == db::dsInsert)
        m_url.Post();
}

bool TUrlRules::RemoveMembership()
{
    if (m_membership.RecordCount() > 1) {
        m_membership.Delete();
        return true;
    }
    vcl::MessageDlg(QStringLiteral("Can not delete category. There must be at last one category"), vcl::mtInformation,
                    vcl::mbOK);
    return false;
}

void TUrlRules::DeleteUrl()
{
    CleanUp(m_url.FieldByName(QStringLiteral("ID"))->AsInteger());
    m_url.Delete();
}

void TUrlRules::CleanUp(int32_t id)
{
    m_cleanUp.ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
    m_cleanUp.ExecSQL();
    // The memberships on show lose the rows just deleted.
    if (m_membership.Active() && m_membership.State() == db::dsBrowse)
        m_membership.Refresh();
}

bool CategoryInUse(int32_t katId)
{
    ScopedTable memberships(QStringLiteral("GRUPPE.DB"), QStringLiteral("KatID"));
    memberships->ReadOnly = true;
    return memberships->FindKey({katId});
}

void CategoryBeforeDelete(db::TDataSet& categories)
{
    const int32_t katId = categories.FieldByName(QStringLiteral("KatID"))->AsInteger();
    // New URLs and the imports put their first membership in the default category: without it
    // they would be listed nowhere.
    if (katId == DefaultCategory) {
        vcl::ShowMessage(QStringLiteral("This is the default category for new Urls, can not delete."));
        vcl::Abort();
    }
    if (!CategoryInUse(katId))
        return;
    vcl::ShowMessage(QStringLiteral("Category is not empty, can not delete."));
    vcl::Abort();
}

void DeleteAllUrls()
{
    runDelete({QStringLiteral("DELETE "), QStringLiteral("FROM \"Url.DB\"")}, "delUrl");
    runDelete({QStringLiteral("DELETE "), QStringLiteral("FROM \"GRUPPE.DB\"")}, "delCat");
    // The counter is reset last: with URL rows still stored, restarting at 1 would issue IDs
    // already in use.
    ScopedTable count(QStringLiteral("COUNT.DB"));
    count->Edit();
    count->FieldByName(QStringLiteral("Url"))->SetAsInteger(0);
    count->Post();
}

} // namespace links
