// The database layer at two table sizes: the cost of work that touches one row must not grow
// with the table. Prints the cost per call at 2,000 and 200,000 URLs and their ratio, then the
// rate of an import-like loop, and last "worst size ratio <r>".
//
// Run a Release build: cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
#include "db/catalogue.h"
#include "db/database.h"
#include "db/field.h"
#include "db/table.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include "db/nocase.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench_support.h"

namespace {

using bench::Clock;
using bench::mix;

// A hundredfold step in size: a cost proportional to the row count would show up as a ratio near
// 100, while an index lookup's barely moves. The table header printed by main spells both sizes
// out as text, so change them together.
constexpr int kSmall = 2000;
constexpr int kLarge = 200000;
constexpr int kCalls = 10000;
constexpr int kImportRows = 200000;
constexpr int kCommitRows = 2000;

// The address of URL i: spread over the index order, as real addresses are.
QString address(int i)
{
    // The hash scatters neighbouring numbers over the index, and the plain i at the end keeps
    // addresses distinct even where two hashes agree. The same i gives the same address again, so
    // lookups can recompute a key instead of storing it.
    return QStringLiteral("http://www.site%1.example/links/page%2.html")
        .arg(mix(std::uint64_t(i)) & 0xffffffffu, 8, 16, QLatin1Char('0'))
        .arg(i);
}

void check(int rc, sqlite3* db, const char* what)
{
    // Accepts the success codes of exec, prepare and step alike, so one helper serves all three.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "bench_db: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// link.sqlite in folder with n URLs, each in one category.
void build(const QString& folder, int n)
{
    sqlite3* db = nullptr;
    check(sqlite3_open((folder + QStringLiteral("/link.sqlite")).toUtf8().constData(), &db), db, "create");
    db::InstallNoCase(db);
    // The journal mode has to be set before BEGIN, since SQLite cannot switch to WAL inside a
    // transaction. The single transaction spares a commit per row.
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; BEGIN", nullptr, nullptr, nullptr), db, "begin");
    for (const QString& s : db::schemaSql())
        check(sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr), db, "schema");
    check(sqlite3_exec(db, "INSERT INTO KATEGORI (KatID, Kategori) VALUES (1, 'Unsorted'), (2, 'Other')", nullptr,
                       nullptr, nullptr),
          db, "categories");
    sqlite3_stmt* url = nullptr;
    sqlite3_stmt* member = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (?1, ?2, ?3, 'a remark')", -1, &url,
                             nullptr),
          db, "prepare");
    check(sqlite3_prepare_v2(db, "INSERT INTO GRUPPE (ID, KatID, Status) VALUES (?1, ?2, 0)", -1, &member, nullptr), db,
          "prepare");
    // With n = 0 the loop is skipped and the file holds just the schema and the two categories,
    // which is what importRate starts from.
    for (int i = 1; i <= n; ++i) {
        const QByteArray a = address(i).toUtf8();
        const QByteArray name = QStringLiteral("Page %1").arg(mix(std::uint64_t(i) * 7) % 1000000).toUtf8();
        sqlite3_bind_int(url, 1, i);
        sqlite3_bind_text(url, 2, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(url, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(url), db, "url");
        // A stepped statement must be reset before it is bound again, or the next bind fails with
        // SQLITE_MISUSE.
        sqlite3_reset(url);
        sqlite3_bind_int(member, 1, i);
        // Odd IDs go to category 2 and even ones to category 1.
        sqlite3_bind_int(member, 2, 1 + (i % 2));
        check(sqlite3_step(member), db, "member");
        sqlite3_reset(member);
    }
    // Both statements must be finalized before the close; sqlite3_close refuses with SQLITE_BUSY
    // while one is outstanding.
    sqlite3_finalize(url);
    sqlite3_finalize(member);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// Seconds per call of f, best of three runs of calls calls.
double perCall(int calls, const std::function<void(int)>& f)
{
    double best = 1e9;
    // The index passed to f runs on across the runs: with 10000 calls, the second run starts at
    // 10000, so FindKey gets fresh inputs each time. Keeping the minimum drops runs slowed by
    // other load on the machine.
    for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i)
            f(run * calls + i);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        best = std::min(best, s / calls);
    }
    return best;
}

// Members are destroyed in reverse order, so the table goes first, then the database, and the
// folder holding the file last. Keep dir at the top.
struct Sized {
    QTemporaryDir dir;
    std::unique_ptr<db::TDatabase> database;
    std::unique_ptr<db::TTable> url;
    int rows = 0;
    int nextId = 0;
};

std::unique_ptr<Sized> make(int rows)
{
    auto s = std::make_unique<Sized>();
    s->rows = rows;
    // build has used IDs 1 to rows, so appended rows start just after them.
    s->nextId = rows + 1;
    build(s->dir.path(), rows);
    s->database = std::make_unique<db::TDatabase>();
    // The row count makes the name differ between the two databases, which are open at the same
    // time; the table finds its database by this name.
    s->database->DatabaseName = QStringLiteral("Bench%1").arg(rows);
    s->database->Params << QStringLiteral("PATH=") + s->dir.path();
    s->database->Open();
    s->url = std::make_unique<db::TTable>();
    s->url->DatabaseName = s->database->DatabaseName;
    s->url->TableName = QStringLiteral("URL.DB");
    s->url->IndexName = QStringLiteral("UrlIndex");
    s->url->Open();
    return s;
}

// Both times are in seconds per call; main multiplies them by 1e6 to print microseconds.
struct Result {
    const char* name;
    double small;
    double large;
};

void appendUrl(db::TTable& url, int id)
{
    // Fields are set by position, so the numbers depend on the column order ID, Url, Navn,
    // Merknad.
    url.Append();
    url.Fields(0)->SetAsInteger(id);
    url.Fields(1)->SetAsString(address(id));
    url.Fields(2)->SetAsString(QStringLiteral("Page %1").arg(id));
    url.Fields(3)->SetAsString(QStringLiteral("imported"));
    url.Post();
}

// The import's work per record: is the address there, else store the URL and its membership.
double importRate(int rows, bool oneTransaction)
{
    QTemporaryDir dir;
    build(dir.path(), 0);
    db::TDatabase database;
    database.DatabaseName = QStringLiteral("Import");
    database.Params << QStringLiteral("PATH=") + dir.path();
    database.Open();
    db::TTable url, gruppe;
    url.DatabaseName = gruppe.DatabaseName = database.DatabaseName;
    url.TableName = QStringLiteral("URL.DB");
    url.IndexName = QStringLiteral("UrlIndex");
    gruppe.TableName = QStringLiteral("GRUPPE.DB");
    url.Open();
    gruppe.Open();
    // The fields are looked up once, before the clock starts, so the loop's time holds no search
    // by name.
    db::TField* uId = url.FieldByName(QStringLiteral("ID"));
    db::TField* uUrl = url.FieldByName(QStringLiteral("Url"));
    db::TField* uNavn = url.FieldByName(QStringLiteral("Navn"));
    db::TField* uMerknad = url.FieldByName(QStringLiteral("Merknad"));
    db::TField* gId = gruppe.FieldByName(QStringLiteral("ID"));
    db::TField* gKat = gruppe.FieldByName(QStringLiteral("KatID"));
    db::TField* gStatus = gruppe.FieldByName(QStringLiteral("Status"));

    const auto t0 = Clock::now();
    if (oneTransaction)
        database.StartTransaction();
    for (int i = 1; i <= rows; ++i) {
        const QString a = address(i);
        // The table starts empty and addresses are distinct, so this lookup misses on each pass
        // and both records are stored; the rate includes the cost of that miss.
        if (url.FindKey({a}))
            continue;
        url.Append();
        uId->SetAsInteger(i);
        uUrl->SetAsString(a);
        uNavn->SetAsString(QStringLiteral("Page %1").arg(i));
        uMerknad->SetAsString(QStringLiteral("imported"));
        url.Post();
        gruppe.Append();
        gId->SetAsInteger(i);
        gKat->SetAsInteger(1);
        gStatus->SetAsInteger(0);
        gruppe.Post();
    }
    if (oneTransaction)
        database.Commit();
    // Read after the commit, so the batched rate pays for making its rows permanent.
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return rows / s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("building tables of %d and %d URLs...\n", kSmall, kLarge);
    std::unique_ptr<Sized> sizes[] = {make(kSmall), make(kLarge)};

    std::vector<Result> results;
    // Runs f on the small table, then the large one, in the order of sizes. The name is kept as a
    // pointer, so pass a string literal.
    auto measure = [&](const char* name, int calls, const std::function<void(Sized&, int)>& f) {
        double t[2];
        for (int k = 0; k < 2; ++k) {
            Sized& s = *sizes[k];
            t[k] = perCall(calls, [&](int i) { f(s, i); });
        }
        results.push_back({name, t[0], t[1]});
    };

    measure("open", 200, [](Sized& s, int) {
        s.url->Close();
        s.url->Open();
    });
    // Alternating by parity makes each call jump to the opposite end rather than stay where it is.
    measure("First/Last", 2000, [](Sized& s, int i) {
        if (i % 2)
            s.url->Last();
        else
            s.url->First();
    });
    measure("FindKey", kCalls, [](Sized& s, int i) {
        // The remainder is 0 to rows - 1, so id falls in 1 to rows, the IDs stored by build. The
        // key must therefore exist, and a miss ends the program.
        const int id = 1 + int(mix(std::uint64_t(i) + 17) % std::uint64_t(s.rows));
        if (!s.url->FindKey({address(id)})) {
            std::fprintf(stderr, "bench_db: key %d not found\n", id);
            std::exit(1);
        }
    });
    // Wrapping at the end keeps the cursor moving: the small table is walked several times over in
    // 10000 calls.
    measure("Next", kCalls, [](Sized& s, int) {
        s.url->Next();
        if (s.url->Eof())
            s.url->First();
    });
    // Measured last because it changes the tables: three runs of 10000 calls add 30000 rows to
    // each, and the earlier operations should see the stated sizes.
    measure("Append+Post", kCalls, [](Sized& s, int) { appendUrl(*s.url, s.nextId++); });

    double worst = 0;
    std::printf("%-14s %14s %14s %8s\n", "operation", "2,000 rows", "200,000 rows", "ratio");
    for (const Result& r : results) {
        // A ratio of 1 means size makes no difference; 3 us against 4.5 us gives 1.50.
        const double ratio = r.large / r.small;
        worst = std::max(worst, ratio);
        std::printf("%-14s %11.2f us %11.2f us %8.2f\n", r.name, r.small * 1e6, r.large * 1e6, ratio);
    }
    // Closes both databases and removes their folders before the import is timed.
    sizes[0].reset();
    sizes[1].reset();

    const double batched = importRate(kImportRows, true);
    const double perCommit = importRate(kCommitRows, false);
    std::printf("import, one transaction: %.0f rows/s (%d rows; at least 30000 wanted)\n", batched, kImportRows);
    std::printf("import, a commit per row: %.0f rows/s (measured on %d rows)\n", perCommit, kCommitRows);
    std::printf("worst size ratio %.2f\n", worst);
    // The exit status reflects the worst ratio and the batched rate; the commit-per-row rate is
    // just printed. A ratio of exactly 2.0 fails, a rate of exactly 30000 passes.
    return worst < 2.0 && batched >= 30000 ? 0 : 1;
}
