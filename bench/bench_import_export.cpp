// Importing and exporting large URL files, beside references in the same run, at 200,000 and
// at 800,000 lines:
//   import: a URL file with all five fields (two of 500 categories per URL, so twice as many
//           memberships) into an empty database through TUrlImport::ImportUrls, against a
//           hand-written import doing the same lookups and inserts with prepared statements in
//           one transaction; the import must reach at least 80% of its rows per second at both
//           sizes, so that its cost grows with the file no faster than the reference's;
//   export: the same links through ExportUrls, against the sqlite3 command-line program writing
//           the same joined rows to a file; the export must reach at least 70% of its speed.
// The sqlite3 program's own ".import" of the file is printed beside them for scale. The peak
// memory may not grow with the file: the heap the program holds beside SQLite's own page cache
// and sort memory (which its settings cap) is sampled during both sizes' runs (and the sampler
// runs beside the reference too, since it holds the heap's lock while it counts). Each size is
// measured twice (or as often as the second argument says) and the better time of each side
// counts. Exits with 1 when a limit is broken.
//
// Run a Release build: cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
// Arguments: [smaller line count, default 200000; the larger is four times it] [rounds, default 2]
#include "db/catalogue.h"
#include "db/database.h"
#include "links/url_export.h"
#include "links/url_import.h"
#include "vcl/scripted_dialogs.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <malloc.h>
#include "db/nocase.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_support.h"

namespace {

using bench::Clock;
using bench::seconds;

constexpr int kCategories = 500;

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "bench_import_export: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

QByteArray categoryName(int k)
{
    return "Category " + QByteArray::number(k).rightJustified(3, '0');
}

// An empty link database with category 1 and the 500 categories 2..501.
void makeDatabase(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    sqlite3* db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "create");
    db::InstallNoCase(db);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; BEGIN", nullptr, nullptr, nullptr), db, "begin");
    for (const QString& s : db::schemaSql())
        check(sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr), db, "schema");
    QByteArray sql = "INSERT INTO COUNT (Url) VALUES (0); INSERT INTO KATEGORI (KatID, Kategori) VALUES (1, 'Unsorted')";
    for (int k = 1; k <= kCategories; ++k)
        sql += ", (" + QByteArray::number(k + 1) + ", '" + categoryName(k) + "')";
    check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db, "categories");
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// The URL file, written as it is made so the benchmark's own memory stays small.
void makeFile(const QString& path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::exit(1);
    QByteArray line;
    for (int i = 1; i <= rows; ++i) {
        const auto h = bench::mix(std::uint64_t(i));
        const int a = 1 + int(h % kCategories);
        const int b = 1 + int((h >> 20) % kCategories);
        line = "https://www.site" + QByteArray::number(h & 0xffffff, 16) + ".example/links/page" + QByteArray::number(i) +
               ".html?ref=" + QByteArray::number(i % 977) + "&lang=en\tSite " + QByteArray::number(h % 1000003) +
               " page " + QByteArray::number(i) + "\tA remark about page " + QByteArray::number(i) + "\t" +
               categoryName(a) + "," + categoryName(b == a ? a % kCategories + 1 : b) + "\t" +
               QByteArray::number(i % 100) + ",1\r\n";
        f.write(line);
    }
}

// The best plain program for the same work: read each line, split it, look the address up, store
// the URL and look up and store its memberships, with prepared statements in one transaction.
void referenceImport(const QString& dbFile, const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(dbFile.toUtf8().constData(), &db), db, "open");
    db::InstallNoCase(db);
    // The settings of the program's own connection: a write-ahead log and a 64 MiB page cache.
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536; BEGIN", nullptr,
                       nullptr, nullptr),
          db, "begin");
    sqlite3_stmt *findUrl, *addUrl, *findKat, *addMember, *setCount;
    check(sqlite3_prepare_v2(db, "SELECT 1 FROM URL WHERE Url = ?1", -1, &findUrl, nullptr), db, "prepare");
    check(sqlite3_prepare_v2(db, "INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (?1, ?2, ?3, ?4)", -1, &addUrl, nullptr),
          db, "prepare");
    check(sqlite3_prepare_v2(db, "SELECT KatID FROM KATEGORI WHERE Kategori_fold = vornalis_fold(?1)", -1, &findKat, nullptr), db, "prepare");
    check(sqlite3_prepare_v2(db, "INSERT INTO GRUPPE (ID, KatID, Status) VALUES (?1, ?2, ?3)", -1, &addMember, nullptr),
          db, "prepare");
    check(sqlite3_prepare_v2(db, "UPDATE COUNT SET Url = ?1", -1, &setCount, nullptr), db, "prepare");
    FILE* in = std::fopen(path.toUtf8().constData(), "rb");
    char buf[1400];
    int id = 0;
    while (std::fgets(buf, sizeof buf, in)) {
        buf[std::strcspn(buf, "\r\n")] = 0;
        char* f[5] = {buf};
        for (int k = 1; k < 5; ++k) {
            f[k] = std::strchr(f[k - 1], '\t');
            *f[k]++ = 0;
        }
        sqlite3_bind_text(findUrl, 1, f[0], -1, SQLITE_STATIC);
        const bool present = sqlite3_step(findUrl) == SQLITE_ROW;
        sqlite3_reset(findUrl);
        if (present)
            continue;
        ++id;
        sqlite3_bind_int(addUrl, 1, id);
        for (int k = 0; k < 3; ++k)
            sqlite3_bind_text(addUrl, k + 2, f[k], -1, SQLITE_STATIC);
        check(sqlite3_step(addUrl), db, "url");
        sqlite3_reset(addUrl);
        char* cat = f[3];
        char* status = f[4];
        while (cat) {
            char* nextCat = std::strchr(cat, ',');
            if (nextCat)
                *nextCat++ = 0;
            char* nextStatus = status ? std::strchr(status, ',') : nullptr;
            if (nextStatus)
                *nextStatus++ = 0;
            sqlite3_bind_text(findKat, 1, cat, -1, SQLITE_STATIC);
            const int kat = sqlite3_step(findKat) == SQLITE_ROW ? sqlite3_column_int(findKat, 0) : 1;
            sqlite3_reset(findKat);
            sqlite3_bind_int(addMember, 1, id);
            sqlite3_bind_int(addMember, 2, kat);
            sqlite3_bind_int(addMember, 3, status ? std::atoi(status) : 0);
            check(sqlite3_step(addMember), db, "member");
            sqlite3_reset(addMember);
            cat = nextCat;
            status = nextStatus;
        }
    }
    std::fclose(in);
    sqlite3_bind_int(setCount, 1, id);
    check(sqlite3_step(setCount), db, "count");
    for (sqlite3_stmt* s : {findUrl, addUrl, findKat, addMember, setCount})
        sqlite3_finalize(s);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

double runCli(const QString& dbFile, const QByteArray& script)
{
    QProcess p;
    const auto t0 = Clock::now();
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbFile});
    if (!p.waitForStarted()) {
        std::fprintf(stderr, "bench_import_export: the sqlite3 program is needed\n");
        std::exit(1);
    }
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double s = seconds(Clock::now() - t0);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "bench_import_export: sqlite3: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return s;
}

// The peak of the memory the program holds beside SQLite's (whose page cache and sort memory its
// settings cap), sampled fifty times a second while the work runs.
class OwnMemory {
public:
    OwnMemory() : m_thread([this] {
        while (!m_stop.load()) {
            const struct mallinfo2 m = mallinfo2();
            const long kb = long((m.uordblks + m.hblkhd) / 1024) - long(sqlite3_memory_used() / 1024);
            m_peakKb.store(std::max(m_peakKb.load(), kb));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    })
    {
    }
    ~OwnMemory()
    {
        m_stop = true;
        m_thread.join();
    }
    long PeakKb() const { return m_peakKb.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peakKb{0};
    std::thread m_thread;
};

struct Run {
    double import = 0, reference = 0, exportS = 0, cli = 0, cliImport = 0;
    long peakKb = 0;   // the process's resident peak so far
    long sqliteKb = 0; // SQLite's own peak during the run
    long ownKb = 0;    // the peak of the rest of the heap during the import and export
};

// One round of each measurement; the best of rounds counts, so that a busy machine hurts both
// sides alike.
Run run(const QString& dir, int rows, int rounds)
{
    Run best;
    sqlite3_memory_highwater(1);
    const QString file = dir + QStringLiteral("/links.txt");
    makeFile(file, rows);
    QDir().mkpath(dir + QStringLiteral("/system"));
    const QString dbFile = dir + QStringLiteral("/system/link.sqlite");
    auto keep = [](double& best, double s) { best = best == 0 ? s : std::min(best, s); };

    for (int round = 0; round < rounds; ++round) {
        makeDatabase(dbFile);
        {
            db::TDatabase database;
            database.DatabaseName = QStringLiteral("Link");
            database.Params << QStringLiteral("PATH=") + dir + QStringLiteral("/system");
            database.Open();
            OwnMemory own;
            auto t0 = Clock::now();
            links::TUrlImport import({"Url", "Navn", "Merknad", "Kategori", "Status"}, u'\t');
            import.ImportUrls(file);
            keep(best.import, seconds(Clock::now() - t0));
            if (import.Counts().Imported != rows) {
                std::fprintf(stderr, "bench_import_export: %lld of %d imported\n", import.Counts().Imported, rows);
                std::exit(1);
            }
            t0 = Clock::now();
            links::ExportUrls(dir + QStringLiteral("/out.txt"), u'\t');
            keep(best.exportS, seconds(Clock::now() - t0));
            best.peakKb = bench::peakKb();
            best.sqliteKb = long(sqlite3_memory_highwater(0) / 1024);
            best.ownKb = std::max(best.ownKb, own.PeakKb());
        }
        if (QFile(dir + QStringLiteral("/out.txt")).size() < QFile(file).size() * 9 / 10) {
            std::fprintf(stderr, "bench_import_export: the export is short\n");
            std::exit(1);
        }

        // The command line writes the same links joined with their categories, in the same order.
        const QByteArray out = (dir + QStringLiteral("/cli.txt")).toUtf8();
        keep(best.cli, runCli(dbFile, ".mode list\n.separator \"\\t\" \"\\r\\n\"\n.output " + out +
                                          "\nSELECT U.Url, U.Navn, U.Merknad, K.Kategori, G.Status FROM URL U, GRUPPE G,"
                                          " KATEGORI K WHERE G.ID = U.ID AND K.KatID = G.KatID"
                                          " ORDER BY U.Navn_fold, U.ID, K.Kategori_fold;\n"));

        const QString refDb = dir + QStringLiteral("/ref.sqlite");
        makeDatabase(refDb);
        {
            OwnMemory same; // the sampler costs the reference what it costs the import
            auto t0 = Clock::now();
            referenceImport(refDb, file);
            keep(best.reference, seconds(Clock::now() - t0));
        }

        const QString cliDb = dir + QStringLiteral("/cli.sqlite");
        QFile::remove(cliDb);
        keep(best.cliImport, runCli(cliDb, "CREATE TABLE T (Url TEXT, Navn TEXT, Merknad TEXT, Kategori TEXT, Status TEXT);\n"
                                           ".mode tabs\n.import " + file.toUtf8() + " T\n"));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 200000;
    if (argc > 1 && std::atoi(argv[1]) >= 4)
        rows = std::atoi(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    vcl::ScriptedDialogs quiet; // the summary box is recorded, not shown
    vcl::SetDialogs(&quiet);

    constexpr double importGoal = 0.8, exportGoal = 0.7;
    bool ok = true;
    std::vector<std::pair<int, Run>> runs;
    for (const int n : {rows, 4 * rows}) {
        QTemporaryDir dir;
        std::printf("importing and exporting %d URLs...\n", n);
        std::fflush(stdout);
        runs.emplace_back(n, run(dir.path(), n, rounds));
    }
    for (const auto& [n, r] : runs) {
        const double importRatio = r.reference / r.import;
        const double exportRatio = r.cli / r.exportS;
        ok = ok && importRatio >= importGoal && exportRatio >= exportGoal;
        std::printf("%7d URLs:\n", n);
        std::printf("  import: %6.2f s %8.0f rows/s   hand-written reference %6.2f s %8.0f rows/s   ratio %.2f (at least %.2f)\n",
                    r.import, n / r.import, r.reference, n / r.reference, importRatio, importGoal);
        std::printf("  export: %6.2f s %8.0f rows/s   sqlite3 program        %6.2f s %8.0f rows/s   ratio %.2f (at least %.2f)\n",
                    r.exportS, n / r.exportS, r.cli, n / r.cli, exportRatio, exportGoal);
        std::printf("  for scale: the sqlite3 program's .import of the file %.2f s\n", r.cliImport);
        std::printf("  memory: resident peak %ld KiB, SQLite's peak %ld KiB, the rest of the heap at most %ld KiB\n", r.peakKb,
                    r.sqliteKb, r.ownKb);
    }
    // SQLite's share is capped by its cache size; the rest must not grow with the file.
    const bool flat = runs[1].second.ownKb < runs[0].second.ownKb + 4 * 1024;
    std::printf("memory %s\n", flat ? "flat" : "GROWS with the file");
    vcl::SetDialogs(nullptr);
    return ok && flat ? 0 : 1;
}
