#pragma once
// The import of URL text files into URL.DB and GRUPPE.DB, the category import, deleting all URLs,
// and the helpers they share: splitting texts in place, the reports of rejected lines and the
// transaction that commits bulk work in batches.
#include "text_file.h"

#include "vcl/classes.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

namespace db {
class TDatabase;
class TTable;
namespace engine {
class CachedStatement;
}
} // namespace db

namespace links {

// Characters of an import line that are read; the rest of the line is skipped.
inline constexpr int MaxImportLine = 1300;
// Lines read ahead before they are processed.
inline constexpr int LineBatchSize = 20;
// Entries of a table of part starts.
inline constexpr int MaxParts = 21;

using TPartStarts = std::array<QChar*, MaxParts>;

// Splits the zero-terminated text in place at sep: every sep becomes a terminator and the
// character after it starts the next part. Returns the number of parts (separators + 1), all of
// them counted; only the first MaxParts starts are stored.
int SplitPChar(TPartStarts& starts, QChar* text, QChar sep);
// Empties list and fills it with the parts of text split at sep (at most MaxParts of them are
// added); returns the number of parts, all of them counted.
int SplitLine(vcl::TStringList& list, const QString& text, QChar sep);

// Where a report named name goes for the import file path: its folder followed by name. When
// that is the import file itself, the report takes name with "2" before its extension, so the
// user's file is never replaced or deleted.
QString ReportPath(const QString& importFile, const QString& name);

// Bulk work in one transaction on the database, committed in batches, so that a run stopped
// part-way keeps what was done before the last commit, whole. A commit writes every page its
// batch has touched, and with the random order of an index that is soon most of what is stored:
// equal batches would each write it again, and a run's cost would grow faster than its length.
// So the first batch is firstBatch steps and each later one as long as the work committed
// before it: all the commits write about twice what a single one would, and a run stopped
// part-way keeps at least half of the work it did.
// Joins a transaction that is already running instead (and leaves its end to its owner).
class TBatchTransaction {
public:
    explicit TBatchTransaction(db::TDatabase& database, int firstBatch = 20000);
    ~TBatchTransaction(); // ends as End does
    TBatchTransaction(const TBatchTransaction&) = delete;
    TBatchTransaction& operator=(const TBatchTransaction&) = delete;

    // Runs inside the transaction before every commit, so what the batch keeps aside is written
    // with it; when it raises, the commit does not happen.
    std::function<void()> BeforeCommit;
    // Runs after every commit: the work up to here is stored.
    std::function<void()> AfterCommit;

    // One unit of work is whole: commits when a batch is full.
    void Step();
    // Commits what was done; raises when the commit fails.
    void Finish();
    // After a failure: commits what was done since the last commit when the transaction still
    // holds it, and rolls it back when it cannot be committed (or the database has rolled it
    // back itself). True when it was stored.
    bool End() noexcept;

private:
    void commit();

    db::TDatabase& m_db;
    qint64 m_firstBatch;
    qint64 m_steps = 0;     // since the last commit
    qint64 m_committed = 0; // steps stored by the commits
    bool m_own = false;
    bool m_done = false;
};

// The database "Link"; raises EDatabaseError when it is not open.
db::TDatabase& LinkDatabase();

// An import file read line by line: a line ends at CR, at LF or at CR LF, a Ctrl-Z ends the file,
// a NUL ends the line's text (its rest is skipped with the rest of an over-long line). The bytes
// are UTF-8 (a leading byte-order mark dropped) or, when the file is not valid UTF-8, Windows-1252.
// Reads in blocks, so memory stays flat whatever the file's size.
class TImportFile {
public:
    // Raises EInOutError when the file cannot be opened.
    explicit TImportFile(const QString& path);
    ~TImportFile();

    bool Eof();
    // Reads the next line's first maxChars characters into buf (terminated; room for 2*maxChars+1
    // code units) and moves to the start of the following line. Returns the code units written.
    int ReadLine(QChar* buf, int maxChars);
    void Close();

private:
    bool fill(); // false at the physical end
    int peek();  // the next byte, -1 at the end of the file's text
    QFile m_file;
    QByteArray m_block;
    qsizetype m_pos = 0;
    bool m_utf8 = true;
    bool m_ctrlZ = false;
    QByteArray m_line;
};

// Summaries and counts of one URL import.
struct TImportCounts {
    qint64 Imported = 0;
    qint64 Present = 0;
    qint64 Failed = 0;
};

// Where a run that failed lost records: the first line of the file whose record was not stored
// (the records before it are), and what stopped the run. Line 0: nothing was lost.
struct TImportStop {
    qint64 Line = 0;
    QString Cause;
};

// The URL import: one object per import, given the chosen-field list ("Url", "Navn", "Merknad",
// "Kategori", "Status", in this order) and the field separator.
class TUrlImport {
public:
    // Result of ImportRecord.
    enum { Imported = 0, AlreadyPresent = 1, Failed = 2 };

    TUrlImport(QStringList fields, QChar separator);
    ~TUrlImport();

    // Imports the file (its path is used whole) and shows the summary; see the .cpp for the
    // paths out. Raises what ended the import, after the summary box.
    void ImportUrls(const QString& path);

    // The steps, public for the dialog and the tests.
    void ReadLineBatch(std::vector<std::vector<QChar>>& buffers, int& filled, TImportFile& file);
    int SplitFields(QChar* line);
    int ImportRecord(int fieldCount);
    void WriteErrorLine(TTextFile& errorFile, int fieldCount, int result);

    // What was stored: after a failure only the records that were committed count.
    const TImportCounts& Counts() const { return m_counts; }
    QString ErrorFile() const { return m_errorPath; }
    QString Summary() const;
    QChar Separator() const { return m_separator; }

private:
    void openTables();
    void closeTables();
    int categoryKey(const QString& name);
    bool urlStored(const QString& address);
    int32_t issueId();
    void releaseId();
    void storeCounter();

    QStringList m_fields;
    QChar m_separator;
    TPartStarts m_starts{};
    TImportCounts m_counts;
    TImportStop m_stop;
    QString m_errorPath;
    std::unique_ptr<db::TTable> m_tblKat, m_tblCount;
    QHash<QString, int> m_catCache; // name as looked up -> KatID, -1 for none
    db::TDatabase* m_database = nullptr;
    std::unique_ptr<db::engine::CachedStatement> m_lookup, m_addUrl, m_addMember;
    std::vector<int> m_targets; // per chosen field: the text it gives (Url, Navn, Merknad), -1 for the lists
    // The URL ID counter as the import has moved it, and the steps not yet stored in COUNT.DB.
    int32_t m_lastId = 0;
    int32_t m_unstored = 0;
};

// The category import of a file of names, one per line; shows "No Categories in file" or the
// summary. Raises what ended it, after the summary box when there was one.
void ImportCategories(const QString& path);

// Deletes all URLs and memberships and resets the counter, after asking "Delete all Urls?";
// true when it was done.
bool DeleteUrlsAsked();

} // namespace links
