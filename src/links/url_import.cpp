#include "url_import.h"

#include "link_rules.h"

#include "db/database.h"
#include "db/dialect.h"
#include "db/engine.h"
#include "db/field.h"
#include "db/table.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/exceptions.h"
#include "vcl/strutils.h"
#include "win/text.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <exception>
#include <optional>

namespace links {

namespace {

// MakeTable and LinkDatabase both use this name, so the tables and the batch transaction work on
// the same database.
const QString Link = QStringLiteral("Link");

// Whether the bytes up to the first Ctrl-Z are UTF-8 as the decoder accepts it (no overlong
// forms, no surrogates, nothing past U+10FFFF, no sequence cut off at the end).
bool IsUtf8File(QFile& file)
{
    // need, lo and hi live outside the block loop, so a sequence split between two blocks is still
    // checked as one.
    int need = 0;              // continuation bytes still expected
    unsigned char lo = 0x80, hi = 0xBF; // range of the next continuation byte
    QByteArray block;
    while (!(block = file.read(1 << 20)).isEmpty()) {
        for (char ch : block) {
            const auto b = static_cast<unsigned char>(ch);
            if (need > 0) {
                if (b < lo || b > hi)
                    return false;
                // Only the first continuation byte has a narrowed range, so the full 80..BF range
                // returns after it. E0 80 80 fails at its second byte (below A0), while E0 A0 80
                // passes.
                lo = 0x80;
                hi = 0xBF;
                --need;
                continue;
            }
            // Reached only between characters. A Ctrl-Z inside a sequence is below lo and has
            // already failed the check above.
            if (b == 26)
                return true;
            if (b < 0x80)
                continue;
            if (b >= 0xC2 && b <= 0xDF) {
                need = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                need = 2;
                if (b == 0xE0)
                    lo = 0xA0;
                else if (b == 0xED)
                    hi = 0x9F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                need = 3;
                if (b == 0xF0)
                    lo = 0x90;
                else if (b == 0xF4)
                    hi = 0x8F;
            } else {
                return false;
            }
        }
    }
    // An empty file counts as UTF-8. The read position is left wherever the scan stopped, so the
    // caller has to seek back.
    return need == 0;
}

int StrToInt(const QString& s)
{
    bool ok = false;
    const int value = s.toInt(&ok);
    if (!ok)
        throw vcl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return value;
}

// The lines of a category file: a line ends at CR LF, LF or CR; a Ctrl-Z ends the file.
QStringList ReadNames(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw vcl::EInOutError(QStringLiteral("Cannot open file %1").arg(path));
    // The whole file is held in memory here, unlike in TImportFile. The cut at Ctrl-Z comes before
    // decoding, so bytes after it have no part in the text.
    QByteArray bytes = f.readAll();
    const qsizetype ctrlZ = bytes.indexOf('\x1a');
    if (ctrlZ >= 0)
        bytes.truncate(ctrlZ);
    const QString text = win::DecodeText(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // Blank lines are kept as empty names: "A", CR LF, CR LF, "B" gives "A", "" and "B".
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line end still counts, while a line end at the very end adds no empty
    // name.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// The table is returned closed and owned by the caller, who can still set properties such as
// ReadOnly before opening it.
std::unique_ptr<db::TTable> MakeTable(const char* name, const QString& table, const QString& indexName = QString())
{
    auto t = std::make_unique<db::TTable>();
    t->setObjectName(QLatin1String(name));
    t->DatabaseName = Link;
    t->TableName = table;
    if (!indexName.isEmpty())
        t->IndexName = indexName;
    return t;
}

// Binds a text as a field stores it: an empty one is no value.
void BindText(sqlite3_stmt* st, int index, const QString& text)
{
    if (text.isEmpty())
        sqlite3_bind_null(st, index);
    else
        sqlite3_bind_text16(st, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

// A refusal that is not the row's own (the disk, the database file) ends the run: the rows after
// it would fail alike, and the database may have rolled the batch back.
bool EndsTheRun(db::TDatabase& database)
{
    if (!database.InTransaction())
        return true;
    switch (sqlite3_errcode(database.Handle()) & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
        return true;
    default:
        return false;
    }
}

// Runs a statement held for the import, leaving it ready for its next values.
void RunOnce(db::engine::CachedStatement& statement)
{
    statement.run();
    sqlite3_reset(statement.get());
}

// The message of what ended a run, as the error box shows it.
QString MessageOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const vcl::Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Accepts null, and swallows errors because it runs in the destructor and in cleanup that must
// reach its later steps.
void CloseQuietly(db::TTable* table)
{
    if (!table)
        return;
    try {
        table->Close(); // drops a row left pending by a failure
    } catch (...) {
    }
}

} // namespace

// Works in the caller's buffer, so the stored starts live only as long as that buffer. "a,b" gives
// starts to "a" and "b" and returns 2; an empty text is one empty part. Entries past the returned
// count keep their old values.
int SplitPChar(TPartStarts& starts, QChar* text, QChar sep)
{
    int parts = 1;
    starts[0] = text;
    for (QChar* p = text; !p->isNull(); ++p) {
        if (*p != sep)
            continue;
        *p = QChar();
        // Separators past the table's end are still turned into terminators, so the last stored
        // part ends at its own separator instead of running on to the end of the text.
        if (parts < MaxParts)
            starts[parts] = p + 1;
        ++parts;
    }
    return parts;
}

// Splits a private copy, because SplitPChar overwrites separators. Each part is cut to 255
// characters. With 25 parts the list gets 21 and the result is 25, which is how a caller notices
// the overflow.
int SplitLine(vcl::TStringList& list, const QString& text, QChar sep)
{
    list.clear();
    std::vector<QChar> buffer(text.begin(), text.end());
    // The terminator must be in place before data() is taken: push_back can move the buffer, and
    // SplitPChar stops only at a NUL.
    buffer.push_back(QChar());
    TPartStarts starts{};
    const int parts = SplitPChar(starts, buffer.data(), sep);
    for (int i = 0; i < parts && i < MaxParts; ++i)
        list.append(vcl::cut(QString(starts[i]), 255));
    return parts;
}

QString ReportPath(const QString& importFile, const QString& name)
{
    const QFileInfo source(importFile);
    const QString folder = source.absolutePath() + u'/';
    const QFileInfo report(folder + name);
    // Canonical paths also match when the names differ by a link. The exists() test comes first
    // because a missing file has an empty canonical path. Importing ERROR.TXT itself gives
    // ERROR2.TXT.
    if (report.exists() && report.canonicalFilePath() == source.canonicalFilePath())
        return folder + report.completeBaseName() + u'2' + (report.suffix().isEmpty() ? QString() : u'.' + report.suffix());
    return report.filePath();
}

TBatchTransaction::TBatchTransaction(db::TDatabase& database, int firstBatch) : m_db(database), m_firstBatch(firstBatch)
{
    if (!m_db.InTransaction()) {
        m_db.StartTransaction();
        m_own = true;
    }
}

TBatchTransaction::~TBatchTransaction()
{
    End();
}

void TBatchTransaction::commit()
{
    // A transaction the database has rolled back is not begun again: the work after it would be
    // stored without what came before.
    if (!m_db.InTransaction())
        throw vcl::EDatabaseError(QStringLiteral("No transaction is active"));
    if (BeforeCommit)
        BeforeCommit();
    if (m_own)
        m_db.Commit();
    m_committed += m_steps;
    m_steps = 0;
    if (AfterCommit)
        AfterCommit();
}

void TBatchTransaction::Step()
{
    ++m_steps;
    if (!m_own || m_steps < std::max(m_firstBatch, m_committed))
        return;
    commit();
    m_db.StartTransaction();
}

void TBatchTransaction::Finish()
{
    commit();
    m_done = true;
}

bool TBatchTransaction::End() noexcept
{
    if (m_done)
        return true;
    m_done = true;
    // What was done stays done, as it would without the batching.
    try {
        commit();
        return true;
    } catch (...) {
    }
    try {
        if (m_own && m_db.InTransaction())
            m_db.Rollback();
    } catch (...) {
    }
    return m_steps == 0;
}

db::TDatabase& LinkDatabase()
{
    db::TDatabase* database = db::TDatabase::FindDatabase(Link);
    if (!database || !database->Connected())
        throw vcl::EDatabaseError(QStringLiteral("Database Link is not open"));
    return *database;
}

// ---- TImportFile ----

TImportFile::TImportFile(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw vcl::EInOutError(QStringLiteral("Cannot open file %1").arg(path));
    // The encoding is settled once for the whole file before any line is read, so one invalid byte
    // late in the file makes all its lines Windows-1252. The scan moves the position, hence the
    // seek back to 0.
    m_utf8 = IsUtf8File(m_file);
    m_file.seek(0);
    if (m_file.peek(3) == QByteArray("\xEF\xBB\xBF", 3))
        m_file.seek(3);
    // Room for the largest cap ReadLine uses, 4 * 1300 + 4 = 5204 bytes, so the line buffer need
    // not grow during an import.
    m_line.reserve(4 * MaxImportLine + 8);
}

TImportFile::~TImportFile() = default;

void TImportFile::Close()
{
    m_file.close();
}

// Replaces m_block, which makes pointers into the old block invalid.
bool TImportFile::fill()
{
    if (!m_file.isOpen())
        return false;
    m_block = m_file.read(1 << 16);
    m_pos = 0;
    // An empty read means either the end or a failure, and only the file's error state tells them
    // apart. Without this test a read error would look like a complete import.
    if (m_block.isEmpty() && m_file.error() != QFileDevice::NoError)
        throw vcl::EInOutError(QStringLiteral("Cannot read file %1").arg(m_file.fileName()));
    return !m_block.isEmpty();
}

// Looks without moving on, and may load the next block to do so. Once a Ctrl-Z is met, m_ctrlZ
// keeps the answer at -1 whatever follows it.
int TImportFile::peek()
{
    if (m_ctrlZ)
        return -1;
    if (m_pos >= m_block.size() && !fill())
        return -1;
    const auto b = static_cast<unsigned char>(m_block.at(m_pos));
    if (b == 26) {
        m_ctrlZ = true;
        return -1;
    }
    return b;
}

bool TImportFile::Eof()
{
    return peek() < 0;
}

// Gathers the raw bytes of a line, across blocks if needed, and decodes them once at the end, so a
// character split between two blocks comes out whole. A blank line gives 0 and an empty buf, so
// Eof, not the result, tells the end.
int TImportFile::ReadLine(QChar* buf, int maxChars)
{
    m_line.clear();
    // Enough bytes for maxChars whole characters, and a few to spare for one cut off.
    const qsizetype cap = m_utf8 ? qsizetype(4) * maxChars + 4 : maxChars;
    bool ended = false; // a NUL ended the line's text
    while (!m_ctrlZ) {
        if (m_pos >= m_block.size() && !fill())
            break;
        const char* base = m_block.constData();
        const char* p = base + m_pos;
        const char* end = base + m_block.size();
        const char* q = p;
        while (q < end && *q != '\r' && *q != '\n' && *q != 0 && *q != 26)
            ++q;
        // Past the cap or after a NUL the bytes are still scanned but not kept, so the next call
        // starts at a real line start. "ab", NUL, "cd", CR LF gives "ab".
        if (!ended && m_line.size() < cap)
            m_line.append(p, std::min<qsizetype>(q - p, cap - m_line.size()));
        m_pos = q - base;
        if (q == end)
            continue;
        if (*q == 26) {
            m_ctrlZ = true;
            break;
        }
        ++m_pos;
        if (*q == 0) {
            ended = true;
            continue;
        }
        // The LF of a CR LF pair may be the first byte of the next block, so peek may load it.
        // base, p and q must not be used after this call.
        if (*q == '\r' && peek() == '\n')
            ++m_pos;
        break;
    }
    // A character cut off by the cap lies beyond maxChars: 5204 bytes hold at least 1301
    // characters of up to 4 bytes, so cutting to 1300 drops the damaged end.
    const QString text = vcl::cut(m_utf8 ? QString::fromUtf8(m_line) : win::DecodeWindows1252(m_line), maxChars);
    std::copy(text.begin(), text.end(), buf);
    buf[text.size()] = QChar();
    return int(text.size());
}

// ---- TUrlImport ----

TUrlImport::TUrlImport(QStringList fields, QChar separator) : m_fields(std::move(fields)), m_separator(separator) {}

// Covers an object destroyed with tables still open. Closing again, or closing tables never made,
// does no harm.
TUrlImport::~TUrlImport()
{
    closeTables();
}

void TUrlImport::openTables()
{
    m_tblKat = MakeTable("tblKat", QStringLiteral("KATEGORI.DB"), QStringLiteral("idxKategori"));
    m_tblKat->ReadOnly = true;
    // The counter steps as NextUrlID and ReleaseUrlID do, on a table kept open for the import.
    m_tblCount = MakeTable("tblCount", QStringLiteral("COUNT.DB"));
    m_tblCount->Open();
    m_lastId = m_tblCount->FieldByName(QStringLiteral("Url"))->AsInteger();
    m_unstored = 0;
    m_tblKat->Open();
    m_catCache.clear();
    m_database = &LinkDatabase();
    // The lookup and the rows of every record go through statements held for the whole import.
    auto prepare = [this](const char* sql, const char* table) {
        return std::make_unique<db::engine::CachedStatement>(*m_database, db::TranslateSql(QLatin1String(sql)).Text.toUtf8(),
                                                             QLatin1String(table));
    };
    m_lookup = prepare("SELECT ID FROM \"URL.DB\" WHERE Url = :Url", "URL.DB");
    m_addUrl = prepare("INSERT INTO \"URL.DB\" (ID, Url, Navn, Merknad) VALUES (:ID, :Url, :Navn, :Merknad)", "URL.DB");
    m_addMember = prepare("INSERT INTO \"GRUPPE.DB\" (ID, KatID, Status) VALUES (:ID, :KatID, :Status)", "GRUPPE.DB");
    m_targets.clear();
    for (const QString& f : m_fields)
        m_targets.push_back(f == u"Url" ? 0 : f == u"Navn" ? 1 : f == u"Merknad" ? 2 : -1);
}

void TUrlImport::closeTables()
{
    m_lookup.reset();
    m_addUrl.reset();
    m_addMember.reset();
    CloseQuietly(m_tblKat.get());
    CloseQuietly(m_tblCount.get());
}

// IDs are issued in memory and the counter is stored with every commit: a stop between commits
// loses the rows and the counter's steps together.
int32_t TUrlImport::issueId()
{
    // Counting in unsigned avoids signed overflow, which is undefined in C++; releaseId does the
    // same.
    m_lastId = int32_t(uint32_t(m_lastId) + 1u);
    ++m_unstored;
    return m_lastId;
}

// Takes back only the latest ID, so it must run before another one is issued.
void TUrlImport::releaseId()
{
    m_lastId = int32_t(uint32_t(m_lastId) - 1u);
    --m_unstored;
}

void TUrlImport::storeCounter()
{
    if (m_unstored == 0 || !m_tblCount || !m_tblCount->Active())
        return;
    // Passes the net number of steps, not the ID: three issued and one released gives 2.
    // m_unstored is cleared only afterwards, so a failed store is tried again at the next commit.
    StepUrlCounter(*m_tblCount, m_unstored);
    m_unstored = 0;
}

// Adds after the lines already counted in filled, so the caller sets it to 0 for a new batch. Each
// buffer needs room for 2 * MaxImportLine + 1 code units.
void TUrlImport::ReadLineBatch(std::vector<std::vector<QChar>>& buffers, int& filled, TImportFile& file)
{
    while (filled < int(buffers.size()) && !file.Eof()) {
        file.ReadLine(buffers[filled].data(), MaxImportLine);
        ++filled;
    }
}

// Returns the number of separators, not of parts as SplitPChar does: five fields give 4. The
// starts point into line and are read later by ImportRecord and WriteErrorLine.
int TUrlImport::SplitFields(QChar* line)
{
    m_starts[0] = line;
    // A blank line gives 0, which ImportUrls takes as a wrong field count whenever more than one
    // field is chosen.
    if (line->isNull())
        return 0;
    int separators = 0;
    // The scan begins at the second character, so a separator in first place stays part of the
    // first field: with ';' as separator, ";a;b" gives 1.
    for (QChar* p = line + 1; !p->isNull(); ++p) {
        if (*p != m_separator)
            continue;
        *p = QChar();
        ++separators;
        if (separators < MaxParts)
            m_starts[separators] = p + 1;
    }
    return separators;
}

bool TUrlImport::urlStored(const QString& address)
{
    // The exact key lookup of tblUrl through UrlIndex: the import asks it for every record and
    // needs no row of the answer.
    sqlite3_stmt* st = m_lookup->get();
    BindText(st, 1, address);
    const bool found = m_lookup->step();
    sqlite3_reset(st);
    return found;
}

int TUrlImport::categoryKey(const QString& name)
{
    const auto cached = m_catCache.constFind(name);
    if (cached != m_catCache.constEnd())
        return cached.value();
    // A missing name is remembered as -1 too, so a file that repeats an unknown category searches
    // the table once for it. The import adds no categories, which keeps that answer valid.
    const int key = m_tblKat->FindKey({name}) ? m_tblKat->FieldByName(QStringLiteral("KatID"))->AsInteger() : -1;
    m_catCache.insert(name, key);
    return key;
}

int TUrlImport::ImportRecord(int fieldCount)
{
    const QString address = vcl::cut(QString(m_starts[0]), 255);
    if (!address.isEmpty() && urlStored(address))
        return AlreadyPresent;

    const int32_t id = issueId();
    bool stored = false;
    try {
        QString texts[3]; // Url, Navn, Merknad
        vcl::TStringList categories, statuses;
        int categoryParts = 0, statusParts = 0;
        for (int i = 0; i < fieldCount && i < m_fields.size(); ++i) {
            const QString value = vcl::cut(QString(m_starts[i]), 255);
            if (m_fields[i] == u"Kategori") {
                if (!value.isEmpty())
                    categoryParts = SplitLine(categories, value, u',');
            } else if (m_fields[i] == u"Status") {
                if (!value.isEmpty())
                    statusParts = SplitLine(statuses, value, u',');
            } else {
                texts[m_targets[std::size_t(i)]] = value;
            }
        }
        // A list longer than the table of entries fails the record before anything of it is
        // stored, so its line comes back whole in ERROR.TXT instead of losing memberships.
        if (categoryParts > MaxParts || statusParts > MaxParts)
            throw vcl::EDatabaseError(QStringLiteral("More than %1 categories").arg(MaxParts));
        if (texts[1].isEmpty())
            texts[1] = texts[0];

        // The rows as posting them through tblUrl and tblGruppe stores them: an empty text is
        // no value, which the table refuses where one is required.
        sqlite3_stmt* url = m_addUrl->get();
        sqlite3_bind_int(url, 1, id);
        for (int k = 0; k < 3; ++k)
            BindText(url, k + 2, texts[k]);
        RunOnce(*m_addUrl);
        stored = true;
        const int n = int(std::max(categories.size(), statuses.size()));
        sqlite3_stmt* member = m_addMember->get();
        for (int j = 0; j < std::max(n, 1); ++j) {
            const int key = j < categories.size() ? categoryKey(vcl::cut(categories.at(j), 50)) : -1;
            sqlite3_bind_int(member, 1, id);
            sqlite3_bind_int(member, 2, key < 0 ? DefaultCategory : key);
            sqlite3_bind_int(member, 3, j < statuses.size() ? StrToInt(statuses.at(j)) : 0);
            RunOnce(*m_addMember);
        }
        return Imported;
    } catch (const vcl::EDatabaseError&) {
        const bool fatal = EndsTheRun(*m_database);
        // Once the URL row is stored its ID stays in use: giving it back would have the counter
        // issue a stored ID again.
        if (!stored)
            releaseId();
        if (fatal)
            throw;
        return Failed;
    }
}

void TUrlImport::WriteErrorLine(TTextFile& errorFile, int fieldCount, int result)
{
    QString line;
    for (int i = 0; i < fieldCount && i < MaxParts; ++i) {
        if (i > 0)
            line += m_separator;
        line += QString(m_starts[i]);
    }
    if (result == AlreadyPresent)
        line += m_separator + QStringLiteral("Key violation");
    errorFile.WriteLine(line);
}

namespace {

// The lines of a summary that tell where a failed run lost records, and why.
QString StopText(const TImportStop& stop, const QString& what)
{
    if (stop.Line == 0)
        return QString();
    return QStringLiteral("\r\nThe import stopped: %1\r\nThe %2 from line %3 on were not stored.").arg(stop.Cause, what).arg(stop.Line);
}

// Runs an import's work in batches, beside its report of rejected lines; work calls step after
// each line. A batch's report lines are in the file before its records are committed. A run that
// fails is left as the last commit stored it: its counts, and the report cut back to the lines
// of the records stored; stop says from where and why. Returns what ended the run, a failure to
// write the report's end included.
std::exception_ptr RunInBatches(TTextFile& report, TImportCounts& counts, TImportStop& stop,
                                const std::function<void()>& beforeCommit,
                                const std::function<void(const std::function<void()>& step)>& work)
{
    TImportCounts stored;
    qint64 lines = 0, storedLines = 0, storedReport = 0;
    std::exception_ptr failure;
    {
        std::optional<TBatchTransaction> transaction;
        try {
            transaction.emplace(LinkDatabase());
            transaction->BeforeCommit = [&] {
                report.Flush();
                if (beforeCommit)
                    beforeCommit();
            };
            transaction->AfterCommit = [&] {
                stored = counts;
                storedLines = lines;
                storedReport = report.Size();
            };
            work([&] {
                ++lines;
                transaction->Step();
            });
            transaction->Finish();
        } catch (...) {
            failure = std::current_exception();
            if (transaction && !transaction->End()) {
                counts = stored;
                stop = {storedLines + 1, MessageOf(failure)};
                report.CloseAt(storedReport);
            }
        }
    }
    try {
        report.Close();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    return failure;
}

} // namespace

QString TUrlImport::Summary() const
{
    QString s = QStringLiteral("Imported %1 records.").arg(m_counts.Imported);
    if (m_counts.Present != 0)
        s += QStringLiteral("\r\n%1 records were not imported because they already were in the database.").arg(m_counts.Present);
    if (m_counts.Failed != 0)
        s += QStringLiteral("\r\n%1 records were not imported, unknown errorcause.").arg(m_counts.Failed);
    return s + StopText(m_stop, QStringLiteral("records"));
}

void TUrlImport::ImportUrls(const QString& path)
{
    std::optional<vcl::TCursorScope> cursor(std::in_place);
    m_counts = TImportCounts();
    m_stop = TImportStop();
    TImportFile file(path);
    m_errorPath = ReportPath(path, QStringLiteral("ERROR.TXT"));
    TTextFile errorFile(m_errorPath);
    errorFile.Create();

    // The counter is stored with the records of each batch.
    const auto counter = [this] { storeCounter(); };
    const std::exception_ptr failure = RunInBatches(errorFile, m_counts, m_stop, counter, [&](const std::function<void()>& step) {
        openTables();
        const int fieldCount = int(m_fields.size());
        std::vector<std::vector<QChar>> buffers(LineBatchSize, std::vector<QChar>(2 * MaxImportLine + 1));
        while (!file.Eof()) {
            int filled = 0;
            ReadLineBatch(buffers, filled, file);
            for (int i = 0; i < filled; ++i) {
                if (SplitFields(buffers[i].data()) != fieldCount - 1) {
                    cursor.reset();
                    vcl::MessageDlg(QStringLiteral("Not a valid import-file"), vcl::mtError, vcl::mbOK);
                    return;
                }
                const int result = ImportRecord(fieldCount);
                if (result == Imported) {
                    ++m_counts.Imported;
                } else {
                    ++(result == AlreadyPresent ? m_counts.Present : m_counts.Failed);
                    WriteErrorLine(errorFile, fieldCount, result);
                }
                step();
            }
        }
    });

    file.Close();
    closeTables();
    if (m_counts.Present == 0 && m_counts.Failed == 0)
        QFile::remove(m_errorPath);
    cursor.reset();
    vcl::MessageDlg(Summary(), vcl::mtInformation, vcl::mbOK);
    if (failure)
        std::rethrow_exception(failure);
}

// ---- categories and deleting ----

void ImportCategories(const QString& path)
{
    const QStringList names = ReadNames(path);
    if (names.isEmpty()) {
        vcl::MessageDlg(QStringLiteral("No Categories in file"), vcl::mtError, vcl::mbOK);
        return;
    }
    std::optional<vcl::TCursorScope> cursor(std::in_place);
    TTextFile errorFile(ReportPath(path, QStringLiteral("ErrorCat.txt")));
    errorFile.Create();

    // Present: the names already there and those refused, together "not imported".
    TImportCounts counts;
    TImportStop stop;
    std::unique_ptr<db::TTable> kat = MakeTable("tblKat", QStringLiteral("KATEGORI.DB"), QStringLiteral("idxKategori"));
    const std::exception_ptr failure = RunInBatches(errorFile, counts, stop, {}, [&](const std::function<void()>& step) {
        kat->Open();
        for (const QString& line : names) {
            const QString name = vcl::cut(line, 50);
            if (kat->FindKey({name})) {
                ++counts.Present;
            } else {
                try {
                    kat->Append();
                    kat->FieldByName(QStringLiteral("Kategori"))->SetAsString(name);
                    kat->Post();
                    ++counts.Imported;
                } catch (const vcl::EDatabaseError&) {
                    if (EndsTheRun(LinkDatabase()))
                        throw;
                    errorFile.WriteLine(line);
                    if (kat->State() == db::dsInsert)
                        kat->Cancel();
                    ++counts.Present;
                }
            }
            step();
        }
    });

    cursor.reset();
    QString summary = QStringLiteral("Imported %1 categories").arg(counts.Imported);
    if (counts.Present != 0)
        summary += QStringLiteral("\r\n%1 categories were not imported  because\r\nthey already were in the database.").arg(counts.Present);
    else
        QFile::remove(errorFile.FileName());
    summary += StopText(stop, QStringLiteral("categories"));
    vcl::MessageDlg(summary, vcl::mtInformation, vcl::mbOK);
    CloseQuietly(kat.get());
    if (failure)
        std::rethrow_exception(failure);
}

bool DeleteUrlsAsked()
{
    if (vcl::MessageDlg(QStringLiteral("Delete all Urls?"), vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return false;
    // Taken only after the user agrees. If DeleteAllUrls raises, Finish is skipped and the
    // destructor ends the transaction, committing what was done where it can.
    TBatchTransaction transaction(LinkDatabase());
    DeleteAllUrls();
    transaction.Finish();
    return true;
}

} // namespace links
