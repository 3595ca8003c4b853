// Generating large pages, beside a reference that reads the same rows with one plain SQL query
// each and writes the same bytes to a file:
//   (a) a Quick Links page with all 500 categories and an index of 4 columns;
//   (b) a free page with 500 category macros, an index macro and 2,000 URL macros;
//   (c) "All pages in scope" over 200 pages of those two kinds (alternating), each choosing 25
//       of the 500 categories, with 100 URL macros on the free pages.
// The link database holds 500 categories and 200,000 memberships (100,000 URLs in two
// categories each). Prints each ratio (it must stay under 3) and the peak memory after a quarter,
// half and all of run (c), which must not grow with the number of pages generated. Exits with 1
// when a limit is broken.
//
// Run a Release build: cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
#include "app/main_window.h"
#include "db/catalogue.h"
#include "db/database.h"
#include "db/field.h"
#include "db/query.h"
#include "pages/generate_dialog.h"
#include "pages/page_output.h"
#include "pages/register_tools.h"
#include "vcl/application.h"
#include "vcl/guard.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_support.h"

namespace {

using bench::Clock;
using bench::mix;
using bench::peakKb;
using bench::Raw;
using bench::seconds;

constexpr int kCategories = 500;
constexpr int kUrls = 100000;
constexpr int kMembershipsPerUrl = 2;
constexpr int kUrlMacros = 2000;
constexpr int kPages = 200;
constexpr int kCategoriesPerPage = 25;
constexpr int kUrlMacrosPerPage = 100;
constexpr double kRatioLimit = 3.0;

// Steps through a statement reading every column as text, as a writer reading its rows would.
std::size_t readAll(sqlite3_stmt* st)
{
    std::size_t bytes = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c)
            bytes += std::size_t(sqlite3_column_bytes(st, c)) + (sqlite3_column_text(st, c) ? 1 : 0);
    sqlite3_reset(st);
    return bytes;
}

QString name(const char* prefix, int i)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(mix(std::uint64_t(i)) & 0xffffff, 6, 16, QLatin1Char('0'));
}

void buildDatabase(const QString& file)
{
    Raw db(file);
    for (const QString& s : db::schemaSql())
        db.exec(s);
    db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("INSERT INTO COUNT (Url) VALUES (%1)").arg(kUrls));
    db.exec(QStringLiteral("INSERT INTO HTML (ID, KatID, Name, Html, Type) VALUES (53, 12, 'Line', '<hr>', 1)"));
    for (int k = 1; k <= kCategories; ++k)
        db.exec(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (%1, '%2')").arg(k).arg(name("Category", k)));
    sqlite3_stmt* url = db.prepare("INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (?, ?, ?, '')");
    sqlite3_stmt* member = db.prepare("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (?, ?, 0)");
    for (int i = 1; i <= kUrls; ++i) {
        const QByteArray address = QStringLiteral("http://www.site%1.example/links/page%2.html")
                                       .arg(mix(std::uint64_t(i)) & 0xffffffffu, 8, 16, QLatin1Char('0'))
                                       .arg(i)
                                       .toUtf8();
        const QByteArray text = name("Link", i + kCategories).toUtf8();
        sqlite3_bind_int(url, 1, i);
        sqlite3_bind_text(url, 2, address.constData(), int(address.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(url, 3, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(url);
        sqlite3_reset(url);
        for (int m = 0; m < kMembershipsPerUrl; ++m) {
            sqlite3_bind_int(member, 1, i);
            sqlite3_bind_int(member, 2, 1 + int((i + m * (kCategories / 2 + 7)) % kCategories));
            sqlite3_step(member);
            sqlite3_reset(member);
        }
    }
    sqlite3_finalize(url);
    sqlite3_finalize(member);
    db.exec(QStringLiteral("COMMIT"));
}

struct PageDef {
    int id;
    int kind; // 1 free, 2 Quick Links
    std::vector<int> categories;
    std::vector<int> urls; // URL macros of a free page
};

void addPages(Raw& db, const QString& dir, const std::vector<PageDef>& defs)
{
    db.exec(QStringLiteral("BEGIN"));
    for (const PageDef& p : defs) {
        db.exec(QStringLiteral("INSERT INTO SIDE (Id, Title, Comment, \"File name\", Edit) VALUES (%1, 'Page %1', 'bench', "
                               "'%2/page%1.htm', %3)")
                    .arg(p.id)
                    .arg(dir)
                    .arg(p.kind));
        if (p.kind == 2) {
            db.exec(QStringLiteral("INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd) "
                                   "VALUES (%1, 4, 2, 2, 53, 1, 'Links %1', 1)")
                        .arg(p.id));
            for (int k : p.categories)
                db.exec(QStringLiteral("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (%1, %2)").arg(p.id).arg(k));
        } else {
            QStringList text;
            pages::WritePageSkeleton(QStringLiteral("Page %1").arg(p.id), text);
            text.removeLast(); // the skeleton's closing lines come at the end
            text.removeLast();
            text << QStringLiteral("<h1>Links</h1>") << QStringLiteral("<<Index, 4>>");
            for (int k : p.categories)
                text << QStringLiteral("<<CatID=%1, h2, ul, %2>>").arg(k).arg(name("Category", k)) << QStringLiteral("<hr>");
            for (std::size_t i = 0; i < p.urls.size(); ++i)
                text << QStringLiteral("<p><<UrlID=%1, link>> and <<Date>></p>").arg(p.urls[i]);
            text << QStringLiteral("</body>") << QStringLiteral("</html>");
            QString joined = text.join(pages::CRLF);
            joined.replace(QLatin1Char('\''), QStringLiteral("''"));
            db.exec(QStringLiteral("INSERT INTO DATA (ID, Data) VALUES (%1, '%2')").arg(p.id).arg(joined));
        }
    }
    db.exec(QStringLiteral("COMMIT"));
}

// The reference for one page: every row the page shows, read with one plain query each, and the
// page's bytes written to a file.
class Reference {
public:
    explicit Reference(Raw& db)
        : m_tmpl(db.prepare("SELECT D.ID, D.\"Index\", D.ListeType, D.Head, D.Skille, D.Mail, D.Heading, D.ListeInd, "
                            "D1.Html, D2.Title FROM TEMPLATE D, HTML D1, SIDE D2 WHERE D.ID = ? AND D1.ID = D.Skille "
                            "AND D2.Id = D.ID")),
          m_kat(db.prepare("SELECT D.TmpltID, D.CatID, D1.KatID, D1.Kategori FROM CAT2TMPT D, KATEGORI D1 "
                           "WHERE D.TmpltID = ? AND D1.KatID = D.CatID ORDER BY D1.Kategori")),
          m_url(db.prepare("SELECT D.ID, D.Url, D.Navn, D1.KatID, D2.Kategori FROM URL D, GRUPPE D1, KATEGORI D2 "
                           "WHERE D1.ID = D.ID AND D1.KatID = ? AND D2.KatID = D1.KatID ORDER BY D.Navn, D.ID")),
          m_data(db.prepare("SELECT Data FROM DATA WHERE ID = ?")),
          m_one(db.prepare("SELECT Url, Navn FROM URL WHERE ID = ?"))
    {
    }
    ~Reference()
    {
        for (sqlite3_stmt* s : {m_tmpl, m_kat, m_url, m_data, m_one})
            sqlite3_finalize(s);
    }

    void page(const PageDef& p, const QByteArray& bytes, const QString& file)
    {
        if (p.kind == 2) {
            run(m_tmpl, p.id);
            run(m_kat, p.id);
        } else {
            run(m_data, p.id);
            for (int u : p.urls)
                run(m_one, u);
        }
        for (int k : p.categories)
            run(m_url, k);
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        out.close();
    }

    std::size_t read = 0;

private:
    void run(sqlite3_stmt* st, int param)
    {
        sqlite3_bind_int(st, 1, param);
        read += readAll(st);
    }
    sqlite3_stmt *m_tmpl, *m_kat, *m_url, *m_data, *m_one;
};

QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Positions the main window's list on the page.
void selectPage(app::TfrmMain& w, int id)
{
    for (w.qrySide->First(); !w.qrySide->Eof(); w.qrySide->Next())
        if (w.qrySide->FieldByName(QStringLiteral("Id"))->AsInteger() == id)
            return;
    std::fprintf(stderr, "page %d is not listed\n", id);
    std::exit(2);
}

bool report(const char* what, double generator, double reference, qint64 bytes)
{
    const double ratio = generator / reference;
    std::printf("%-44s generator %8.3f s  reference %8.3f s  %7.1f MB  ratio %5.2f%s\n", what, generator, reference,
                double(bytes) / 1e6, ratio, ratio < kRatioLimit ? "" : "  (over the limit of 3)");
    return ratio < kRatioLimit;
}

// The pages of the benchmark: the two big ones, then the 200 of the run.
std::vector<PageDef> bigPages()
{
    std::vector<int> all;
    for (int k = 1; k <= kCategories; ++k)
        all.push_back(k);
    std::vector<int> urlMacros;
    for (int i = 0; i < kUrlMacros; ++i)
        urlMacros.push_back(1 + int(mix(std::uint64_t(i) + 77) % kUrls));
    return {{1, 2, all, {}}, {2, 1, all, urlMacros}};
}

std::vector<PageDef> runPages()
{
    std::vector<PageDef> run;
    for (int p = 0; p < kPages; ++p) {
        PageDef s{100 + p, p % 2 == 0 ? 2 : 1, {}, {}};
        for (int k = 0; k < kCategoriesPerPage; ++k)
            s.categories.push_back(1 + int(mix(std::uint64_t(p * 1000 + k)) % kCategories));
        if (s.kind == 1)
            for (int i = 0; i < kUrlMacrosPerPage; ++i)
                s.urls.push_back(1 + int(mix(std::uint64_t(p * 1000 + i) + 5) % kUrls));
        run.push_back(std::move(s));
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vcl::TGuardedApplication qapp(argc, argv);
    const std::vector<PageDef> big = bigPages();
    const std::vector<PageDef> run = runPages();

    // The database is built by a second run of this program, so that building it does not count
    // in the peak memory of the generation.
    if (argc == 4 && QByteArray(argv[1]) == "--build") {
        buildDatabase(QString::fromLocal8Bit(argv[2]));
        Raw db(QString::fromLocal8Bit(argv[2]));
        addPages(db, QString::fromLocal8Bit(argv[3]), big);
        addPages(db, QString::fromLocal8Bit(argv[3]), run);
        return 0;
    }

    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("system"));
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    QDir(dir.path()).mkdir(QStringLiteral("ref"));
    const QString database = dir.path() + QStringLiteral("/system/link.sqlite");
    const QString outDir = dir.path() + QStringLiteral("/out");
    const QString refDir = dir.path() + QStringLiteral("/ref");

    std::printf("building %d categories, %d URLs, %d memberships...\n", kCategories, kUrls, kUrls * kMembershipsPerUrl);
    std::fflush(stdout);
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--build"), database, outDir}) != 0) {
        std::fprintf(stderr, "building the database failed\n");
        return 2;
    }

    vcl::Application.SetExeName(dir.path() + QStringLiteral("/VORNALIS"));
    pages::RegisterTools();
    auto* main = new app::TfrmMain();
    bool ok = true;

    // (c) first, so that its peak memory is its own: four "All pages in scope" runs over the
    // four quarters of the 200 pages, each list in Id order.
    std::vector<long> peaks;
    double generator = 0;
    {
        pages::TdlgGen dialog;
        dialog.All->setChecked(true);
        for (int q = 0; q < 4; ++q) {
            main->qrySide->Close();
            main->qrySide->SQL = QStringList{QStringLiteral("Select * from SIDE where Id >= %1 and Id < %2 order by Id")
                                                 .arg(100 + q * kPages / 4)
                                                 .arg(100 + (q + 1) * kPages / 4)};
            main->qrySide->Open();
            const auto t0 = Clock::now();
            if (!vcl::Guard([&] { dialog.OKBtnClick(dialog.OKBtn); }))
                return 2;
            generator += seconds(Clock::now() - t0);
            peaks.push_back(peakKb());
        }
    }

    Raw reader(database);
    Reference reference(reader);
    qint64 total = 0;
    double referenceTime = 0;
    for (const PageDef& p : run) {
        const QByteArray bytes = fileBytes(outDir + QStringLiteral("/page%1.htm").arg(p.id));
        total += bytes.size();
        const auto t1 = Clock::now();
        reference.page(p, bytes, refDir + QStringLiteral("/page.htm"));
        referenceTime += seconds(Clock::now() - t1);
    }

    // (a) and (b): one big page each, the current page as VN Edit's Generate asks for it.
    main->qrySide->Close();
    main->qrySide->SQL = QStringList{QStringLiteral("Select * from SIDE order by Id")};
    main->qrySide->Open();
    const char* names[] = {"(a) Quick Links page, 500 categories, index", "(b) free page, 500 categories, 2,000 URLs"};
    for (std::size_t i = 0; i < big.size(); ++i) {
        selectPage(*main, big[i].id);
        pages::TdlgGen dialog;
        const auto t0 = Clock::now();
        if (!vcl::Guard([&] { dialog.OKBtnClick(nullptr); }))
            return 2;
        const double generatorBig = seconds(Clock::now() - t0);
        const QByteArray bytes = fileBytes(outDir + QStringLiteral("/page%1.htm").arg(big[i].id));
        const auto t1 = Clock::now();
        reference.page(big[i], bytes, refDir + QStringLiteral("/page.htm"));
        ok = report(names[i], generatorBig, seconds(Clock::now() - t1), bytes.size()) && ok;
    }
    ok = report("(c) All pages in scope, 200 pages", generator, referenceTime, total) && ok;

    std::printf("peak memory after 50, 100, 150, 200 pages of (c): %ld, %ld, %ld, %ld kB\n", peaks[0], peaks[1], peaks[2],
                peaks[3]);
    // The first quarter sets the working size; later pages may not add to it beyond noise.
    const bool flat = peaks[3] <= peaks[0] + peaks[0] / 20;
    std::printf("peak memory %s with the number of pages\n", flat ? "does not grow" : "GROWS");
    ok = ok && flat;

    delete main;
    vcl::Application.ReleaseWindows();
    return ok ? 0 : 1;
}
