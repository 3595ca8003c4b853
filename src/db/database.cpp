#include <cctype>
#include "database.h"
#include "like.h"
#include "nocase.h"
#include "file_schema.h"

#include "dataset.h"
#include "engine.h"
#include "vcl/exceptions.h"

#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace db {

namespace {

// WAL pages after which the checkpointer copies them back into the file, and the far larger
// number at which a commit does it itself because the checkpointer cannot keep up.
constexpr int kCheckpointPages = 1000;
constexpr int kInlineCheckpointPages = 20000;

std::vector<TDatabase*>& registry()
{
    static std::vector<TDatabase*> all;
    return all;
}

// Why the file is not the program's database (empty when it is): it holds every table of the
// catalogue.
QString notOurs(sqlite3* h, const QString& file)
{
    if (QFileInfo(file).size() == 0)
        return QStringLiteral("the file is empty");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return QString::fromUtf8(sqlite3_errmsg(h));
    }
    QStringList tables;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errmsg(h));
    QStringList missing;
    for (const TableDef& t : Catalogue())
        if (!tables.contains(t.Name, Qt::CaseInsensitive))
            missing << t.Name;
    if (missing.isEmpty())
        return QString();
    return (missing.size() == 1 ? QStringLiteral("it has no table ") : QStringLiteral("it has no tables ")) +
           missing.join(QStringLiteral(", "));
}

} // namespace

// Copies the WAL back into the database file on a connection and thread of its own, so that a
// commit never waits for it. Passive checkpoints neither wait for nor block the program's writes.
class TDatabase::Checkpointer {
public:
    explicit Checkpointer(QByteArray file) : m_file(std::move(file)), m_thread([this] { run(); }) {}
    ~Checkpointer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void request()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pending = true;
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(m_file.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close_v2(h);
            h = nullptr; // commits then checkpoint inline once the WAL is large
        }
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_pending; });
            if (m_stop)
                break;
            m_pending = false;
            lock.unlock();
            if (h)
                sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        sqlite3_close_v2(h);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_pending = false;
    QByteArray m_file;
    std::thread m_thread;
};

int TDatabase::walHook(void* self, sqlite3* handle, const char*, int pages)
{
    auto* d = static_cast<TDatabase*>(self);
    if (pages < d->m_lastCheckpointRequest)
        d->m_lastCheckpointRequest = 0; // the WAL started over
    if (pages >= kInlineCheckpointPages) {
        sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (pages - d->m_lastCheckpointRequest >= kCheckpointPages && d->m_checkpointer) {
        d->m_lastCheckpointRequest = pages;
        d->m_checkpointer->request();
    }
    return SQLITE_OK;
}

TDatabase::TDatabase(QObject* parent) : QObject(parent)
{
    registry().push_back(this);
}

TDatabase::~TDatabase()
{
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Going away with the window that owns it: the datasets lose their connection quietly,
    // without running events into a half-destroyed form.
    const std::vector<TDataSet*> sets = m_dataSets;
    for (TDataSet* ds : sets)
        ds->DatabaseGone();
    m_dataSets.clear();
    finalizeAll();
    m_checkpointer.reset();
    if (m_handle)
        sqlite3_close_v2(m_handle);
}

TDatabase* TDatabase::FindDatabase(const QString& name)
{
    for (TDatabase* d : registry())
        if (d->DatabaseName.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

QString TDatabase::Path() const
{
    for (const QString& line : Params) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq < 0 || line.left(eq).trimmed().compare(QLatin1String("PATH"), Qt::CaseInsensitive) != 0)
            continue;
        QString path = line.mid(eq + 1).trimmed();
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return path;
    }
    return QString();
}

QString TDatabase::FileName() const
{
    return m_fileName;
}

void TDatabase::Open()
{
    if (m_handle)
        return;
    if (!DriverName.isEmpty() && DriverName.compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) != 0)
        throw vcl::EDatabaseError(QStringLiteral("Unknown database driver: ") + DriverName);
    const QString folder = Path();
    if (folder.isEmpty())
        throw vcl::EDatabaseError(QStringLiteral("Database %1 has no PATH parameter").arg(DatabaseName));
    const QFileInfo dir(folder);
    if (!dir.isDir())
        throw vcl::EDatabaseError(QStringLiteral("Database folder does not exist: ") + folder);
    const QString file =
        (folder == QLatin1String("/") ? folder : folder + QLatin1Char('/')) + QStringLiteral("link.sqlite");
    if (!QFileInfo(file).isFile())
        throw vcl::EDatabaseError(QStringLiteral("Database file does not exist: ") + file);

    sqlite3* h = nullptr;
    // Only the program's one thread uses this connection, so it goes without SQLite's locks.
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::number(rc);
        sqlite3_close_v2(h);
        throw vcl::EDatabaseError(QStringLiteral("Cannot open database %1: %2").arg(file, msg));
    }
    sqlite3_extended_result_codes(h, 1);
    sqlite3_busy_timeout(h, BusyTimeout);
    // Another program's file is left as it is: this check only reads, and comes before the
    // journal mode is set.
    if (const QString why = notOurs(h, file); !why.isEmpty()) {
        sqlite3_close_v2(h);
        throw vcl::EDatabaseError(QStringLiteral("%1 is not a Vornalis database: %2").arg(file, why));
    }
    InstallLike(h);
    InstallNoCase(h);
    m_handle = h;
    m_fileName = file;
    try {
        // WAL: a crash never leaves the file half-written, and readers never wait for a writer.
        // NORMAL synchronisation is safe with WAL (a power cut may lose the last commits, never
        // the file), and keeps a commit per stored row cheap.
        Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        Execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        Execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // Enough cache for the large URL tables, so a lookup costs about the same at any size.
        Execute(QStringLiteral("PRAGMA cache_size=-65536"));
        // Checkpoints run beside the program instead of inside every thousandth commit.
        m_lastCheckpointRequest = 0;
        m_checkpointer = std::make_unique<Checkpointer>(file.toUtf8());
        sqlite3_wal_hook(m_handle, &TDatabase::walHook, this);
        UpgradeTables(m_handle);
        UpgradeIndexes(m_handle);
    } catch (...) {
        m_checkpointer.reset();
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        m_fileName.clear();
        throw;
    }
}

void TDatabase::Close()
{
    if (!m_handle)
        return;
    const std::vector<TDataSet*> sets = m_dataSets;
    for (TDataSet* ds : sets)
        ds->DatabaseClosing();
    finalizeAll();
    m_checkpointer.reset();
    // The last connection to close copies what is left in the WAL back into the file.
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
    m_fileName.clear();
}

void TDatabase::finalizeAll()
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        sqlite3_finalize(it->stmt);
    m_cache.clear();
    for (auto it = m_lent.begin(); it != m_lent.end(); ++it)
        if (it.value().isNull())
            sqlite3_finalize(it.key());
    m_lent.clear();
}

bool TDatabase::InTransaction() const
{
    return m_handle && !sqlite3_get_autocommit(m_handle);
}

void TDatabase::StartTransaction()
{
    if (!m_handle)
        throw vcl::EDatabaseError(QStringLiteral("Database %1 is not open").arg(DatabaseName));
    if (InTransaction())
        throw vcl::EDatabaseError(QStringLiteral("A transaction is already active"));
    // IMMEDIATE takes the write lock now: a locked database is reported here, not half-way.
    Execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void TDatabase::Commit()
{
    if (!InTransaction())
        throw vcl::EDatabaseError(QStringLiteral("No transaction is active"));
    Execute(QStringLiteral("COMMIT"));
}

void TDatabase::Rollback()
{
    if (!InTransaction())
        throw vcl::EDatabaseError(QStringLiteral("No transaction is active"));
    Execute(QStringLiteral("ROLLBACK"));
}

void TDatabase::Execute(const QString& sql, const QString& table)
{
    if (!m_handle)
        throw vcl::EDatabaseError(QStringLiteral("Database %1 is not open").arg(DatabaseName));
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        engine::RaisePrepare(m_handle, rc, table);
    // A second statement would be left unrun without a word: refuse the text instead.
    for (const char* p = tail; p && p < text.constData() + text.size(); ++p)
        if (*p != ';' && !std::isspace(static_cast<unsigned char>(*p))) {
            sqlite3_finalize(stmt);
            throw vcl::EDatabaseError(QStringLiteral("Only one SQL statement can be run at a time"));
        }
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (step != SQLITE_DONE) {
        const int ext = sqlite3_extended_errcode(m_handle);
        sqlite3_finalize(stmt);
        engine::Raise(m_handle, ext, table);
    }
    sqlite3_finalize(stmt);
}

bool TDatabase::TableExists(const QString& table)
{
    engine::CachedStatement s(*this, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                              QString());
    s.bind(1, table);
    return s.step();
}

void TDatabase::Attach(TDataSet* dataSet)
{
    if (std::find(m_dataSets.begin(), m_dataSets.end(), dataSet) == m_dataSets.end())
        m_dataSets.push_back(dataSet);
}

void TDatabase::Detach(TDataSet* dataSet)
{
    m_dataSets.erase(std::remove(m_dataSets.begin(), m_dataSets.end(), dataSet), m_dataSets.end());
}

sqlite3_stmt* TDatabase::Acquire(const QByteArray& sql, const QString& table)
{
    if (!m_handle)
        throw vcl::EDatabaseError(QStringLiteral("Database %1 is not open").arg(DatabaseName));
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && !it->busy) {
        it->busy = true;
        m_lent.insert(it->stmt, sql);
        return it->stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc =
        sqlite3_prepare_v3(m_handle, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        engine::RaisePrepare(m_handle, rc, table);
    if (it == m_cache.end()) {
        m_cache.insert(sql, Cached{stmt, true});
        m_lent.insert(stmt, sql);
    } else {
        // The cached one is in use further up the call chain: this one lives for one use.
        m_lent.insert(stmt, QByteArray());
    }
    return stmt;
}

void TDatabase::Release(sqlite3_stmt* stmt)
{
    if (!stmt)
        return;
    auto it = m_lent.find(stmt);
    if (it == m_lent.end()) {
        // The database was closed meanwhile; the statement is finalized already.
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const QByteArray key = it.value();
    m_lent.erase(it);
    if (key.isNull()) {
        sqlite3_finalize(stmt);
        return;
    }
    auto c = m_cache.find(key);
    if (c != m_cache.end())
        c->busy = false;
}

} // namespace db
