#pragma once
// The links of the categories a page shows. A page over few categories reads each one by its
// sorted query; a page over many, or a run of pages that has asked for many, reads every URL and
// membership once in bulk, orders the URLs once by name and keeps each category's links in that
// order, each URL's link formatted once. What is read in bulk is let go of when the page is done,
// or, within a run, when the run is done, so a later run reads the links as they are then.
#include "page_output.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace db {
class TDatabase;
class TQuery;
} // namespace db

namespace pages {

class TLinkStore;

class TCategoryLinks {
public:
    // byCategory is the writer's URL query of one category (:Kat, ordered by Navn, ID, Url).
    explicit TCategoryLinks(db::TQuery& byCategory);
    ~TCategoryLinks();

    // A run of about pages pages: links read in bulk for one page serve the pages after it
    // until EndRun.
    void BeginRun(qsizetype pages);
    void EndRun();

    // The categories the page is about to show. When the pages of the run (or the page alone)
    // are likely to ask for many categories, counting each page's own as asked again by every
    // page of the run still to come, the links are read in bulk; otherwise each category is
    // read by byCategory when it is written.
    void Prepare(const std::vector<int32_t>& catIds);
    // The page is done: lets go of what Prepare read, unless a run keeps it.
    void Release();
    // The links are held in memory.
    bool OnePass() const { return m_store != nullptr; }

    // The number of links of the category when they are held; -1 when they are not.
    int Count(int32_t catId) const;
    // With the links held: true with the URL's address and link text, false when there is no
    // such URL. Only to be asked when OnePass().
    bool FindUrl(int32_t id, QString& url, QString& name) const;

    // Appends the category's heading (headTag not empty) and links (in a list when listTag is
    // not empty, else separated by <br>); answers the number of links, 0 leaving the chunk as it was.
    int Write(TChunk& chunk, int32_t catId, const QString& headTag, const QString& listTag);

private:
    void drop();
    int writeFromQuery(TChunk& chunk, int32_t catId, const QByteArray& head, const QByteArray& list);

    db::TQuery& m_byCategory;
    std::unique_ptr<TLinkStore> m_store;
    int m_runs = 0;             // runs begun and not yet ended
    qsizetype m_runPages = 1;   // the pages the run is about to generate
    qsizetype m_pagesAsked = 0; // the pages of the run prepared so far
    qsizetype m_asked = 0;      // categories asked for by the pages of the run (or the page) so far
    qsizetype m_all = -1;       // the number of all categories, once counted in the run (or the page)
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

// A run of pages on the links, ended also when the run fails.
class TLinkRun {
public:
    TLinkRun(TCategoryLinks& links, qsizetype pages) : m_links(links) { links.BeginRun(pages); }
    ~TLinkRun() { m_links.EndRun(); }
    TLinkRun(const TLinkRun&) = delete;
    TLinkRun& operator=(const TLinkRun&) = delete;

private:
    TCategoryLinks& m_links;
};

} // namespace pages
