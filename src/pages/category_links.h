#pragma once
// The links of the categories a page shows, each category's rows read once per page and written
// from the engine's text straight into the chunk.
#include "page_output.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

class QObject;

namespace db { class TQuery; }

namespace pages {

class TCategoryLinks {
public:
    // byCategory is the writer's URL query of one category (:Kat, ordered by Navn, ID, Url);
    // the queries of the one-pass plan are made with owner as their parent.
    TCategoryLinks(QObject* owner, db::TQuery& byCategory);

    // The categories the page is about to show. When they are many, their links are read in one
    // pass over all memberships and ordered here as byCategory orders them; otherwise each is
    // read by byCategory when it is written.
    void Prepare(const std::vector<int32_t>& catIds);
    // Lets go of what Prepare read.
    void Release();
    bool OnePass() const { return m_onePass; }

    // Appends the category's heading (headTag not empty) and links (in a list when listTag is
    // not empty, else separated by <br>); answers the number of links, 0 leaving the chunk as it was.
    int Write(TChunk& chunk, int32_t catId, const QString& headTag, const QString& listTag);

private:
    struct Link {
        qsizetype url, urlSize, navn, navnSize; // in m_arena
        int32_t id;
        bool navnNull;
    };
    struct Category {
        QByteArray name;
        bool exists = false;
        std::vector<Link> links;
    };
    bool readAll(const QHash<int32_t, int>& wanted);
    int writeFromQuery(TChunk& chunk, int32_t catId, const QByteArray& head, const QByteArray& list);

    db::TQuery& m_byCategory;
    db::TQuery* m_all = nullptr;   // every membership with its URL
    db::TQuery* m_names = nullptr; // every category's name
    bool m_onePass = false;
    QByteArray m_arena; // the texts of the links read in one pass
    std::vector<Category> m_categories;
    QHash<int32_t, int> m_index; // category id -> m_categories
};

// The links of one page: prepared for its categories, let go of when the page is done, also
// when it fails.
class TPageLinks {
public:
    TPageLinks(TCategoryLinks& links, const std::vector<int32_t>& catIds) : m_links(links) { links.Prepare(catIds); }
    ~TPageLinks() { m_links.Release(); }
    TPageLinks(const TPageLinks&) = delete;
    TPageLinks& operator=(const TPageLinks&) = delete;

private:
    TCategoryLinks& m_links;
};

} // namespace pages
