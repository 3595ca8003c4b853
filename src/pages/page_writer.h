#pragma once
// The page writers: a Quick Links page laid out from its template, a free page from its macro
// text, and a Quick Links page rendered as macro text. They work on the generator's datasets,
// all on the database "Link".
#include "category_links.h"
#include "page_macros.h"
#include "page_output.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QFileDevice;
class QObject;

namespace app { struct TConfig; }
namespace db {
class TQuery;
class TTable;
} // namespace db

namespace pages {

// The page skeleton: the nine lines from the doctype line to "</html>", appended to lines (which
// is not cleared). The body line carries the configured background image and colour.
void WritePageSkeleton(const QString& title, QStringList& lines, const app::TConfig& config);
// The same with the main window's configuration.
void WritePageSkeleton(const QString& title, QStringList& lines);
// The main window's configuration; an empty one when there is no main window.
const app::TConfig& MainConfig();

// Appends the index table for columns columns (0: nothing) and the titles, one entry per title,
// the first columns taking the remainder.
void WriteIndexTable(TChunk& chunk, uint8_t columns, const QStringList& titles);

class TPageWriter {
public:
    // The datasets are made with owner as their parent. config gives the background values of
    // the skeleton and the e-mail address of the footer; it must outlive the writer.
    TPageWriter(QObject* owner, const app::TConfig& config);
    virtual ~TPageWriter() = default;

    db::TTable* tblUrl = nullptr;  // URL.DB by ID: URL macros
    db::TTable* tblSide = nullptr; // SIDE.DB by Id
    db::TTable* tblData = nullptr; // DATA.DB by ID: free pages' text
    db::TQuery* qryUrl = nullptr;  // the URLs of a category (:Kat), forward-only
    db::TQuery* qryKat = nullptr;  // the chosen categories of a template (:ID)
    db::TQuery* qryTmpl = nullptr; // a template with its separator and page title (:ID)

    void PrepareQueries();
    void UnprepareQueries();

    // True when the page has a usable template, with qryTmpl and qryKat open on their first rows
    // (the caller closes both); false with both closed.
    bool OpenTemplate(int32_t pageId);
    // The number of URLs of a category, by running query (qryUrl) for it.
    int CountCategoryUrls(db::TQuery& query, int32_t catId);
    // Appends the category's heading and links; answers the number of URLs (0: nothing appended).
    int WriteCategoryLinks(TChunk& chunk, int32_t catId, const QString& headTag, const QString& listTag);

    // Writes the page into the open file; nothing when the page has no usable template.
    void GenerateQuickLinksPage(int32_t pageId, QFileDevice& file);
    // Writes the free page into the open file; nothing when its SIDE.DB or DATA.DB row is
    // missing. tblSide, tblData and tblUrl must be open.
    void GenerateFreePage(int32_t pageId, QFileDevice& file);
    // URL macros (looked up in tblUrl, which must be open) and date macros of a line.
    void ExpandLineMacros(QString& line);

    // Appends the Quick Links page's macro text to lines; nothing without a usable template.
    void QuickLinksToMacroText(int32_t pageId, QStringList& lines);

    // The links of the pages' categories; a run of pages (TLinkRun) reads them once.
    TCategoryLinks& Links() { return *m_links; }

protected:
    const app::TConfig& m_config;

private:
    QString footerText(bool mail) const;
    void writeQuickLinks(TChunk& chunk, QFileDevice& file);
    std::unique_ptr<TCategoryLinks> m_links; // reads through qryUrl
    TChunk m_chunk; // the pages' output, its room kept from page to page

};

} // namespace pages
