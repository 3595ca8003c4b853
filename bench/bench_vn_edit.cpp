// VN Edit on a large free page of 5,000 lines (500 category macros, 2,000 URL macros and 2,500
// lines of text): opening it, scrolling to the end, inserting a snippet, saving and generating,
// each beside a plain reference that does the same work with one SQLite statement and a bare
// text editor (or a file write). Then the Url Browser over 200,000 listed links, beside reading
// the rows it shows with one plain query, and the memory it took.
// Opening and saving must stay under 100 ms; the Url Browser must hold neither the whole list
// on opening nor the rows a walk to its end passed.
// Exits with 1 when a limit is broken.
//
// Run a Release build: cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
#include "app/main_window.h"
#include "db/catalogue.h"
#include "db/query.h"
#include "dbctrls/dbmemo.h"
#include "pages/register_tools.h"
#include "pages/url_browser.h"
#include "pages/vn_edit.h"
#include "vcl/application.h"
#include "vcl/guard.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "bench_support.h"

namespace {

using bench::Clock;
using bench::mix;
using bench::peakKb;
using bench::Raw;
using bench::seconds;

constexpr int kCategories = 500;
constexpr int kUrls = 100000; // in two categories each: 200,000 rows under "All"
constexpr int kCategoryMacros = 500;
constexpr int kUrlMacros = 2000;
constexpr int kLines = 5000;
constexpr double kOpenSaveLimit = 0.100;

QString pageText()
{
    QStringList lines{QStringLiteral("<html>"), QStringLiteral("<body>")};
    int cat = 0, url = 0;
    while (lines.size() < kLines - 2) {
        const int i = int(lines.size());
        if (cat < kCategoryMacros && i % 10 == 0)
            lines << QStringLiteral("<<CatID=%1, h2, ul, Category %1>>").arg(1 + cat++ % kCategories);
        else if (url < kUrlMacros && i % 10 < 5)
            lines << QStringLiteral("<p><<UrlID=%1, a link>> and some words around it</p>").arg(1 + int(mix(url++) % kUrls));
        else
            lines << QStringLiteral("<p>Plain text of line %1, long enough to look like a paragraph of a page.</p>").arg(i);
    }
    lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines.join(QStringLiteral("\r\n"));
}

void buildDatabase(const QString& file, const QString& outDir)
{
    Raw db(file);
    for (const QString& s : db::schemaSql())
        db.exec(s);
    db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    db.exec(QStringLiteral("BEGIN"));
    for (int k = 1; k <= 14; ++k)
        db.exec(QStringLiteral("INSERT INTO HTMLKAT (KatID, Kategori) VALUES (%1, 'Kind %1')").arg(k));
    for (int k = 1; k <= 14; ++k)
        for (int s = 0; s < 5; ++s)
            db.exec(QStringLiteral("INSERT INTO HTML (KatID, Name, Html, Type) VALUES (%1, 'Snippet %2', '<b>%2</b>', 1)")
                        .arg(k)
                        .arg(s));
    for (int k = 1; k <= kCategories; ++k)
        db.exec(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (%1, 'Category %1')").arg(k));
    sqlite3_stmt* url = db.prepare("INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (?, ?, ?, '')");
    sqlite3_stmt* member = db.prepare("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (?, ?, 0)");
    for (int i = 1; i <= kUrls; ++i) {
        const QByteArray address = QStringLiteral("http://site%1.example/p.html").arg(i).toUtf8();
        const QByteArray name = QStringLiteral("Link %1").arg(mix(i) & 0xffffff, 6, 16, QLatin1Char('0')).toUtf8();
        sqlite3_bind_int(url, 1, i);
        sqlite3_bind_text(url, 2, address.constData(), int(address.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(url, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(url);
        sqlite3_reset(url);
        for (int m = 0; m < 2; ++m) {
            sqlite3_bind_int(member, 1, i);
            sqlite3_bind_int(member, 2, 1 + (i + m * 257) % kCategories);
            sqlite3_step(member);
            sqlite3_reset(member);
        }
    }
    sqlite3_finalize(url);
    sqlite3_finalize(member);
    db.exec(QStringLiteral("INSERT INTO SIDE (Id, Title, Comment, \"File name\", Edit) VALUES (1, 'Big', '', '%1/big.htm', 1)")
                .arg(outDir));
    sqlite3_stmt* data = db.prepare("INSERT INTO DATA (ID, Data) VALUES (1, ?)");
    const QByteArray text = pageText().toUtf8();
    sqlite3_bind_text(data, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_step(data);
    sqlite3_finalize(data);
    db.exec(QStringLiteral("COMMIT"));
}

template<class F>
double timed(F&& f)
{
    const auto start = Clock::now();
    f();
    QCoreApplication::processEvents();
    return seconds(Clock::now() - start);
}

bool ok = true;

void report(const char* what, double editor, double reference, double limit = 0)
{
    const bool within = limit <= 0 || editor < limit;
    ok = ok && within;
    std::printf("%-34s editor %8.2f ms  reference %8.2f ms  ratio %6.2f%s\n", what, editor * 1e3, reference * 1e3,
                editor / reference, within ? "" : "  (over the limit)");
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vcl::TGuardedApplication qapp(argc, argv);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("system"));
    const QString database = dir.path() + QStringLiteral("/system/link.sqlite");
    std::printf("building a page of %d lines and %d listed links...\n", kLines, kUrls * 2);
    std::fflush(stdout);
    buildDatabase(database, dir.path());
    vcl::Application.SetExeName(dir.path() + QStringLiteral("/VORNALIS"));
    pages::RegisterTools();
    auto* main = new app::TfrmMain();

    // Reference for opening: the text read with one statement into a bare text editor.
    Raw raw(database);
    QPlainTextEdit plain;
    plain.resize(620, 400);
    plain.show();
    QString text;
    const double refOpen = timed([&] {
        sqlite3_stmt* st = raw.prepare("SELECT Data FROM DATA WHERE ID = 1");
        sqlite3_step(st);
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        plain.setPlainText(text);
    });
    pages::TfrmData* form = nullptr;
    const double open = timed([&] {
        form = new pages::TfrmData();
        form->show();
    });
    report("open VN Edit on the page", open, refOpen, kOpenSaveLimit);

    const double refScroll = timed([&] { plain.verticalScrollBar()->setValue(plain.verticalScrollBar()->maximum()); });
    const double scroll = timed([&] {
        form->MemoData->verticalScrollBar()->setValue(form->MemoData->verticalScrollBar()->maximum());
    });
    report("scroll to the end", scroll, refScroll);

    const double refInsert = timed([&] { plain.textCursor().insertText(QStringLiteral("<b>1</b>")); });
    const double insert = timed([&] {
        form->sbHtml[1]->click();
        form->pupHtml->actions().at(1)->trigger();
        form->pupHtml->hide();
    });
    report("insert a snippet", insert, refInsert);

    const double refSave = timed([&] {
        const QByteArray bytes = plain.toPlainText().replace(u'\n', QStringLiteral("\r\n")).toUtf8();
        sqlite3_stmt* st = raw.prepare("UPDATE DATA SET Data = ? WHERE ID = 1");
        sqlite3_bind_text(st, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
    });
    const double save = timed([&] { form->Save1Click(); });
    report("save", save, refSave, kOpenSaveLimit);

    // Every category macro lists its category's links, so the page is large; the writer itself is
    // compared with a plain SQL reference in bench_generate. Here the reference only writes the
    // same bytes, the floor of the work.
    const double generate = timed([&] { form->btnGenererClick(form->btnGenerer); });
    QFile out(dir.path() + QStringLiteral("/big.htm"));
    out.open(QIODevice::ReadOnly);
    const QByteArray page = out.readAll();
    const double refGenerate = timed([&] {
        QFile f(dir.path() + QStringLiteral("/ref.htm"));
        f.open(QIODevice::WriteOnly);
        f.write(page);
    });
    std::printf("generated page: %.1f MB\n", double(page.size()) / 1e6);
    report("generate (reference: write it)", generate, refGenerate);

    // The Url Browser: the grid reads only the rows it shows.
    const long before = peakKb();
    const double refList = timed([&] {
        sqlite3_stmt* st = raw.prepare("SELECT D.ID, D.Navn, D1.KatID FROM URL D, GRUPPE D1 WHERE D1.ID = D.ID "
                                       "ORDER BY D.Navn_fold LIMIT 30");
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
    });
    const double list = timed([&] { form->btnUrlListeClick(); });
    report("open the Url Browser (200,000 rows)", list, refList);
    const long grown = peakKb() - before;
    db::TQuery* urls = form->UrlListe()->qryUrl;
    const int openHeld = urls->RowsHeld();
    std::printf("peak memory grew by %ld KiB while opening the list (%d list rows held)\n", grown, openHeld);
    // Walking to the last row reads every row, as a user scrolling there would; the rows held
    // stay a window around the current one, so the memory follows the screen, not the rows walked.
    const double last = timed([&] { urls->Last(); });
    const long whole = peakKb() - before;
    const int rows = urls->RecordCount(), held = urls->RowsHeld();
    std::printf("%-34s editor %8.2f ms, peak memory then grown by %ld KiB (%d of %d list rows held)\n",
                "move to its last row", last * 1e3, whole, held, rows);
    if (openHeld > 1000) {
        std::printf("opening the Url Browser read too much of the list\n");
        ok = false;
    }
    if (held * 10 > rows) {
        std::printf("the Url Browser holds the rows it walked past\n");
        ok = false;
    }

    form->close();
    delete form;
    delete main;
    return ok ? 0 : 1;
}
