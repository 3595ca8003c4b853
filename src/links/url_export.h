#pragma once
// The export of URLs as a delimited text file that the URL import reads back with all five
// fields, and of category names one per line.
#include <QString>

namespace components {
class TBCombo;
}

namespace links {

// What "Urls in Scope" exports: the Url Manager's category filter as it stands, its shown text
// and the key of its current entry (a KatID as text).
struct TExportScope {
    QString FilterText;
    QString FilterKey;
};
TExportScope ScopeOf(const components::TBCombo& filter);

// The SQL of qryUrl: every URL with a membership in an existing category, in the scope's
// category when scoped and the filter is neither "All" nor empty; ordered by name. Raises
// EConvertError when a scoped key is not a whole number.
QString ExportUrlsSql(bool scoped, const TExportScope& scope);

// Writes the URLs, one line each: Url, Navn, Merknad, the category names joined by "," and
// their statuses joined by ",", separated by separator; lines end in CR LF. Replaces a file of
// that name. Lets waiting messages through after each row.
void ExportUrls(const QString& path, QChar separator, bool scoped = false, const TExportScope& scope = {});
// Writes every category name, in name order, one per line.
void ExportCategories(const QString& path);

} // namespace links
