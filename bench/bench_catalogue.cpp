// The page catalogue on a large database: a keystroke in the filter box, a change of the sort
// order and storing an edited page, each timed through the real main window and set against
// the bare SQL SELECT that the list runs. Prints the times, the ratios and the peak memory
// before and after many re-runs of the list.
#include "app/main_window.h"
#include "db/catalogue.h"
#include "db/dataset.h"
#include "db/query.h"
#include "db/table.h"
#include "dbctrls/dbgrid.h"
#include "vcl/application.h"
#include "vcl/guard.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include "db/nocase.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kPages = 20000;
constexpr int kReruns = 500;
// Far down the list, so re-positioning has a long way to go.
constexpr int kCurrentPage = kPages - 7;

using bench::Clock;
using bench::check;
using bench::currentRssKb;
using bench::ms;
using bench::timeMedian;

// The program's tables, and SIDE filled with pages whose titles and comments are words drawn
// from a small vocabulary, so filters match a realistic share of them.
void makeDatabase(const QString& file)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    db::InstallNoCase(db);
    for (const QString& s : db::schemaSql())
        check(sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr), db, "schema");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO SIDE (Title, Comment, \"File name\", Edit) VALUES (?, ?, ?, ?)", -1, &st,
                             nullptr),
          db, "prepare");
    const char* words[] = {"links", "page", "family", "photos", "news", "music", "travel", "recipes", "garden",
                           "books", "work", "notes", "club", "sport", "science", "history", "art", "games"};
    std::mt19937 rnd(42);
    auto word = [&] { return std::string(words[rnd() % std::size(words)]); };
    for (int i = 0; i < kPages; ++i) {
        const std::string title = word() + " " + word() + " " + std::to_string(i);
        // The page the benchmark keeps current stays listed by every filter it types.
        const std::string comment = i + 1 == kCurrentPage ? std::string("travel and music") : word() + " and " + word();
        const std::string name = "/home/me/web/page" + std::to_string(i) + ".htm";
        sqlite3_bind_text(st, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, comment.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, i % 3);
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// The list's statement run bare: every row stepped and its columns read.
double bareSelect(const QString& file, const char* sql, const char* pattern)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    db::InstallNoCase(db);
    const double t = timeMedian(9, [&] {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, "prepare");
        if (pattern)
            sqlite3_bind_text(st, 1, pattern, -1, SQLITE_STATIC);
        long long sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < 5; ++c)
                sum += sqlite3_column_bytes(st, c);
        sqlite3_finalize(st);
        if (sum < 0)
            std::puts("");
    });
    sqlite3_close(db);
    return t;
}

void report(const char* what, double t, double reference)
{
    std::printf("  %-44s %9.2f ms   %6.2f x the bare SELECT (%.2f ms)\n", what, t, t / reference, reference);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vcl::TGuardedApplication qapp(argc, argv);

    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("system"));
    const QString database = dir.filePath(QStringLiteral("system/link.sqlite"));
    makeDatabase(database);
    vcl::Application.SetExeName(dir.filePath(QStringLiteral("VORNALIS")));

    auto* w = new app::TfrmMain();
    w->resize(800, 600);
    w->show();
    QCoreApplication::processEvents();
    auto settle = [] { QCoreApplication::processEvents(); };

    std::printf("Page catalogue with %d pages\n", kPages);

    const int16_t target = int16_t(kCurrentPage);
    w->FindSideID(target);
    const QString title = w->qrySide->FieldByName(QStringLiteral("Title"))->AsString();
    std::printf("  current page: id %d, \"%s\", list row %d\n", int(target), title.toUtf8().constData(), w->qrySide->RecNo());

    // A filter keystroke: the list runs again with the pattern and finds the current page.
    w->cbEnbl->setChecked(true);
    settle();
    const QStringList typing{QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("and"), QStringLiteral("and "),
                             QStringLiteral("and m"), QStringLiteral("and mu")};
    int flip = 0;
    const double wide = timeMedian(9, [&] {
        w->eFltr->setText(++flip % 2 ? QStringLiteral("and") : QStringLiteral("an"));
        settle();
    });
    // Typing the text key by key, several times over: each keystroke's median.
    std::vector<std::vector<double>> perKey(typing.size());
    for (int round = 0; round < 5; ++round) {
        w->eFltr->clear();
        settle();
        if (w->qrySide->FieldByName(QStringLiteral("Id"))->AsInteger() != target)
            std::printf("  (the current page was lost)\n");
        for (int k = 0; k < int(typing.size()); ++k) {
            const auto start = Clock::now();
            w->eFltr->setText(typing[k]);
            settle();
            perKey[k].push_back(ms(Clock::now() - start));
        }
    }
    std::vector<double> keys;
    for (auto& t : perKey) {
        std::sort(t.begin(), t.end());
        keys.push_back(t[t.size() / 2]);
    }
    const double refWide = bareSelect(database, "Select * from SIDE where COMMENT like ? order by TITLE_fold", "%an%");
    const double refNarrow = bareSelect(database, "Select * from SIDE where COMMENT like ? order by TITLE_fold", "%and mu%");
    std::printf("Filter keystroke (re-run and re-position; matching nearly all pages / a few)\n");
    report("\"an\"/\"and\", nearly every page listed", wide, refWide);
    report("\"and mu\", about one page in 18 listed", keys.back(), refNarrow);
    std::printf("  the current page at list row %d of the narrow list\n", w->qrySide->RecNo());
    std::printf("  per keystroke while typing \"and mu\":");
    for (double k : keys)
        std::printf(" %.1f", k);
    std::printf(" ms (goal: well under 50 ms)\n");

    // A change of the sort order, with the filter off: the whole list, in the other order.
    w->cbEnbl->setChecked(false);
    settle();
    const double sort = timeMedian(9, [&] {
        (w->rbTitle->isChecked() ? w->rbCmnt : w->rbTitle)->click();
        settle();
    });
    const double refSort = (bareSelect(database, "Select * from SIDE order by COMMENT_fold", nullptr) +
                            bareSelect(database, "Select * from SIDE order by TITLE_fold", nullptr)) / 2;
    std::printf("Sort change (whole list, re-positioned)\n");
    report("Title <-> Comment", sort, refSort);

    // Storing an edited page: the post, the list run again, re-positioned on the page.
    int n = 0;
    const double store = timeMedian(9, [&] {
        w->tblSide->Edit();
        w->tblSide->FieldByName(QStringLiteral("Title"))->SetAsString(title + QString::number(++n % 2));
        w->tblSide->Post();
        settle();
    });
    const double refStore = bareSelect(database, "Select * from SIDE order by TITLE_fold", nullptr);
    std::printf("Storing an edited page\n");
    report("edit, post, list again on the page", store, refStore);

    // Memory over many re-runs of the list.
    w->cbEnbl->setChecked(true);
    const long peakBefore = bench::peakKb(), nowBefore = currentRssKb();
    for (int i = 0; i < kReruns; ++i) {
        w->eFltr->setText(i % 2 ? QStringLiteral("an") : QStringLiteral("and m"));
        if (i % 25 == 0)
            settle();
    }
    settle();
    const long peakAfter = bench::peakKb(), nowAfter = currentRssKb();
    std::printf("Memory over %d re-runs of the list\n", kReruns);
    std::printf("  peak RSS %ld kB before, %ld kB after (%+ld kB); resident now %ld kB before, %ld kB after\n",
                peakBefore, peakAfter, peakAfter - peakBefore, nowBefore, nowAfter);

    // Memory over a walk of the whole list: to its last row, then its scroll bar over every row.
    w->cbEnbl->setChecked(false);
    settle();
    w->qrySide->First();
    settle();
    auto line = [&](const char* when) {
        std::printf("  %-30s resident %7ld kB; list rows held %d, grid rows %d\n", when, currentRssKb(),
                    w->qrySide->RowsHeld(), w->DBGrid1->model()->rowCount());
    };
    std::printf("Memory over a walk of the list to its last row\n");
    line("on the first row");
    w->qrySide->Last();
    settle();
    QScrollBar* bar = w->DBGrid1->RowScrollBar();
    for (int i = 0; i <= 2000; ++i) {
        bar->setValue(int(qint64(bar->maximum()) * i / 2000));
        w->DBGrid1->viewport()->repaint();
    }
    line("after the walk");

    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    vcl::Application.ReleaseWindows();
    return 0;
}
