// The Url Manager on a large collection: 200,000 URLs in 500 categories, each URL in two of them.
// Opening the window on "All", a filter change to one category and back, Refresh, moving the
// list's current row by one and by a page (the edit panel follows), Find, and New followed by
// storing, each timed through the real window and set beside the bare SQLite statements that
// read or write the same rows. Prints the times, the ratios, the memory before and after a walk
// to the last row, and the memory over many refreshes.
#include "components/bcombo.h"
#include "db/catalogue.h"
#include "db/database.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "dbctrls/dbedit.h"
#include "dbctrls/dbgrid.h"
#include "links/url_manager.h"
#include "vcl/application.h"
#include "vcl/find_dialog.h"
#include "vcl/guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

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

constexpr int kUrls = 200000;
constexpr int kCategories = 500;
constexpr int kRefreshes = 100;

using bench::Clock;
using bench::check;
using bench::currentRssKb;
using bench::ms;
using bench::timeMedian;

void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

// The program's tables with the collection: names of two words and a number, addresses unique,
// each URL in two categories spread over all 500.
void makeDatabase(const QString& file)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    db::InstallNoCase(db);
    for (const QString& s : db::schemaSql())
        exec(db, s.toUtf8().constData());
    exec(db, "BEGIN");
    exec(db, "INSERT INTO COUNT (Url) VALUES (200000)");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO KATEGORI (KatID, Kategori) VALUES (?, ?)", -1, &st, nullptr), db, "kat");
    for (int k = 1; k <= kCategories; ++k) {
        const std::string name = "Category " + std::to_string(bench::mix(k) % 100000);
        sqlite3_bind_int(st, 1, k);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(st), db, "kat");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    const char* words[] = {"links", "page", "family", "photos", "news", "music", "travel", "recipes", "garden",
                           "books", "work", "notes", "club", "sport", "science", "history", "art", "games"};
    std::mt19937 rnd(7);
    sqlite3_stmt* url = nullptr;
    sqlite3_stmt* member = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (?, ?, ?, ?)", -1, &url, nullptr), db,
          "url");
    check(sqlite3_prepare_v2(db, "INSERT INTO GRUPPE (ID, KatID, Status) VALUES (?, ?, 0)", -1, &member, nullptr), db,
          "gruppe");
    for (int id = 1; id <= kUrls; ++id) {
        const std::string name = std::string(words[rnd() % std::size(words)]) + " " + words[rnd() % std::size(words)] +
                                 " " + std::to_string(bench::mix(id) % 1000000);
        const std::string address = "http://site" + std::to_string(id) + ".example/" + words[id % std::size(words)];
        sqlite3_bind_int(url, 1, id);
        sqlite3_bind_text(url, 2, address.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(url, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(url, 4, "a remark", -1, SQLITE_STATIC);
        check(sqlite3_step(url), db, "url");
        sqlite3_reset(url);
        const int first = 1 + int(bench::mix(id * 2) % kCategories);
        const int second = 1 + (first + 1 + int(bench::mix(id * 2 + 1) % (kCategories - 1))) % kCategories;
        for (int k : {first, second}) {
            sqlite3_bind_int(member, 1, id);
            sqlite3_bind_int(member, 2, k);
            check(sqlite3_step(member), db, "gruppe");
            sqlite3_reset(member);
        }
    }
    sqlite3_finalize(url);
    sqlite3_finalize(member);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// The plain program for the same reads: the list's statement stepped over the rows the window
// shows, then the current URL by its ID and its memberships, as the edit panel reads them.
class Bare {
public:
    explicit Bare(const QString& file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        db::InstallNoCase(m_db);
        // The same cache as the program's connection, so both read from memory alike.
        exec(m_db, "PRAGMA cache_size=-65536");
    }
    ~Bare() { sqlite3_close(m_db); }

    static constexpr const char* kList = "SELECT D.ID, D.Navn, D1.KatID, D2.Kategori FROM URL D, GRUPPE D1, KATEGORI D2 "
                                         "WHERE (D1.ID = D.ID) AND (D2.KatID = D1.KatID) ORDER BY D.Navn_fold";
    static constexpr const char* kFiltered =
        "SELECT D.ID, D.Navn, D1.KatID, D2.Kategori FROM URL D, GRUPPE D1, KATEGORI D2 "
        "WHERE (D1.ID = D.ID) AND (D2.KatID = D1.KatID) AND (D1.KatID = ?) ORDER BY D.Navn_fold";

    // Steps `rows` rows of the list (all with -1) and reads the URL of row `current` (1-based).
    double list(const char* sql, int katId, int rows, int current = 1)
    {
        return timeMedian(9, [&] {
            sqlite3_stmt* st = nullptr;
            check(sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr), m_db, "list");
            if (katId)
                sqlite3_bind_int(st, 1, katId);
            int n = 0, id = 0;
            long long sum = 0;
            while ((rows < 0 || n < rows) && sqlite3_step(st) == SQLITE_ROW) {
                ++n;
                sum += sqlite3_column_bytes(st, 1) + sqlite3_column_bytes(st, 3);
                if (n == current)
                    id = sqlite3_column_int(st, 0);
            }
            sqlite3_finalize(st);
            panel(id);
            if (sum < 0)
                std::puts("");
        });
    }
    // The edit panel's reads for one URL.
    void panel(int id)
    {
        for (const char* sql : {"SELECT ID, Url, Navn, Merknad FROM URL WHERE ID = ?",
                                "SELECT ID, KatID, Status FROM GRUPPE WHERE ID = ? ORDER BY ID, rowid LIMIT 8"}) {
            sqlite3_stmt* st = nullptr;
            check(sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr), m_db, "panel");
            sqlite3_bind_int(st, 1, id);
            while (sqlite3_step(st) == SQLITE_ROW) {
            }
            sqlite3_finalize(st);
        }
    }
    // A new URL stored: the counter, the duplicate lookup, the URL row and its membership.
    double store()
    {
        static int next = 900000;
        return timeMedian(9, [&] {
            const int id = ++next;
            exec(m_db, "UPDATE COUNT SET Url = Url + 1");
            sqlite3_stmt* st = nullptr;
            const std::string address = "http://bare" + std::to_string(id) + ".example/";
            check(sqlite3_prepare_v2(m_db, "SELECT 1 FROM URL WHERE Url = ?", -1, &st, nullptr), m_db, "dup");
            sqlite3_bind_text(st, 1, address.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_finalize(st);
            check(sqlite3_prepare_v2(m_db, "INSERT INTO GRUPPE (ID, KatID, Status) VALUES (?, 1, 0)", -1, &st, nullptr),
                  m_db, "member");
            sqlite3_bind_int(st, 1, id);
            check(sqlite3_step(st), m_db, "member");
            sqlite3_finalize(st);
            check(sqlite3_prepare_v2(m_db, "INSERT INTO URL (ID, Url, Navn) VALUES (?, ?, ?)", -1, &st, nullptr), m_db,
                  "url");
            sqlite3_bind_int(st, 1, id);
            sqlite3_bind_text(st, 2, address.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, "bare", -1, SQLITE_STATIC);
            check(sqlite3_step(st), m_db, "url");
            sqlite3_finalize(st);
        });
    }

private:
    sqlite3* m_db = nullptr;
};

void report(const char* what, double t, double reference, const char* goal = "")
{
    std::printf("  %-46s %9.2f ms  %7.2f x the bare SQL (%.2f ms) %s\n", what, t, t / reference, reference, goal);
}

void key(QWidget* w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vcl::TGuardedApplication qapp(argc, argv);

    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("system"));
    const QString database = dir.filePath(QStringLiteral("system/link.sqlite"));
    makeDatabase(database);
    vcl::Application.SetExeName(dir.filePath(QStringLiteral("VORNALIS")));
    db::TDatabase link;
    link.DatabaseName = QStringLiteral("Link");
    link.Params << QStringLiteral("PATH=") + dir.filePath(QStringLiteral("system"));
    link.Open();
    Bare bare(database);
    auto settle = [] { QCoreApplication::processEvents(); };

    std::printf("Url Manager with %d URLs in %d categories (%d memberships)\n", kUrls, kCategories, 2 * kUrls);

    // Opening on "All": the window made, its datasets opened, shown and painted.
    links::TfrmUrl* w = nullptr;
    const double open = timeMedian(5, [&] {
        delete w;
        w = new links::TfrmUrl();
        w->resize(600, 560);
        w->show();
        settle();
    });
    const int shown = std::max(1, w->DBGrid1->viewport()->height() / std::max(1, w->DBGrid1->rowHeight(0)));
    const double refOpen = bare.list(Bare::kList, 0, shown + 32);
    std::printf("Opening and the list (%d rows on screen)\n", shown);
    report("open on \"All\"", open, refOpen, "(goal: under 100 ms)");
    const double refAll = bare.list(Bare::kList, 0, -1);
    std::printf("  (the bare statement over all %d rows: %.2f ms)\n", 2 * kUrls, refAll);

    // A filter change to one category and back to "All".
    const int index = w->ComboFilter->findText(w->ComboFilter->itemText(250));
    const int katId = w->ComboFilter->Values[index].toInt();
    auto choose = [&](int i) {
        w->ComboFilter->setCurrentIndex(i);
        emit w->ComboFilter->activated(i);
        settle();
    };
    std::vector<double> one, back;
    for (int i = 0; i < 9; ++i) {
        auto t0 = Clock::now();
        choose(index);
        one.push_back(ms(Clock::now() - t0));
        t0 = Clock::now();
        choose(0);
        back.push_back(ms(Clock::now() - t0));
    }
    std::sort(one.begin(), one.end());
    std::sort(back.begin(), back.end());
    const double refOne = bare.list(Bare::kFiltered, katId, -1);
    std::printf("Filter change\n");
    report("to one category (about 800 rows)", one[4], refOne, "(goal: under 100 ms)");
    report("back to \"All\"", back[4], refOpen, "(goal: under 100 ms)");

    // Refresh on "All".
    const double refresh = timeMedian(9, [&] {
        w->SpeedRefresh->click();
        settle();
    });
    std::printf("Refresh\n");
    report("Refresh on \"All\"", refresh, refOpen);

    // Moving the current row: by one, and by a page; the edit panel follows each time.
    w->DBGrid1->setFocus();
    int row = 0;
    const double byOne = timeMedian(51, [&] {
        key(w->DBGrid1, Qt::Key_Down);
        settle();
        ++row;
    });
    const double refByOne = timeMedian(51, [&] { bare.panel(1 + row++ % kUrls); });
    const double byPage = timeMedian(21, [&] {
        key(w->DBGrid1, Qt::Key_PageDown);
        settle();
    });
    const double refByPage = bare.list(Bare::kList, 0, shown + 32 + w->qryUrl->RecNo(), w->qryUrl->RecNo());
    std::printf("Moving the list's row, the edit panel following (now on row %d)\n", w->qryUrl->RecNo());
    report("one row down", byOne, refByOne, "(goal: under 5 ms)");
    report("one page down", byPage, refByPage, "(goal: under 5 ms)");

    // Memory before and after a walk to the last row (a search without a match passes every
    // row), and after the window is closed and opened again. The engine's own share (its page
    // cache, bounded by the connection's cache size, as for the bare program) is shown apart.
    {
        auto line = [&](const char* when) {
            sqlite3_int64 engine = 0, peak = 0;
            sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &engine, &peak, 0);
            std::printf("  %-34s resident %7ld kB, of it the engine %6lld kB; list rows held %d, grid rows %d\n", when,
                        currentRssKb(), static_cast<long long>(engine / 1024), w->qryUrl->RowsHeld(),
                        w->DBGrid1->model()->rowCount());
        };
        std::printf("Memory over a walk to the last row\n");
        w->SpeedRefresh->click();
        settle();
        line("on the first row");
        w->FindDialog1->SetFindText(QStringLiteral("no such name"));
        w->FindDialog1Find();
        settle();
        std::printf("  (walked to list row %d)\n", w->qryUrl->RecNo());
        line("after the walk");
        w->close();
        delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = new links::TfrmUrl();
        w->resize(600, 560);
        w->show();
        settle();
        line("closed and opened again");
        // The list itself scrolled through: to its end, then its scroll bar over every row.
        w->qryUrl->Last();
        settle();
        QScrollBar* bar = w->DBGrid1->RowScrollBar();
        const int steps = 2000;
        const auto t0 = Clock::now();
        for (int i = 0; i <= steps; ++i) {
            bar->setValue(int(qint64(bar->maximum()) * i / steps));
            w->DBGrid1->viewport()->repaint();
        }
        std::printf("  (the list's scroll bar over all %d rows in %d steps: %.2f ms a step)\n", bar->maximum() + bar->pageStep(),
                    steps, ms(Clock::now() - t0) / (steps + 1));
        line("after scrolling the list through");
        w->FindDialog1->SetOptions(vcl::frDown);
    }

    // Find, from the first row: a name some way down, and a text no name holds (the whole list).
    w->qryUrl->First();
    w->FindDialog1->SetOptions(vcl::frDown);
    const QString target = QStringLiteral("zzz target");
    {
        sqlite3* db = nullptr;
        sqlite3_open(database.toUtf8().constData(), &db);
        db::InstallNoCase(db);
        exec(db, "UPDATE URL SET Navn = 'art art zzz target' WHERE ID = 4242");
        sqlite3_close(db);
    }
    w->SpeedRefresh->click();
    settle();
    // Each search starts on a list just run again, so it reads its rows from the database.
    auto timeFind = [&](const QString& text) {
        std::vector<double> t;
        for (int i = 0; i < 3; ++i) {
            w->SpeedRefresh->click();
            settle();
            const auto t0 = Clock::now();
            w->FindDialog1->SetFindText(text);
            w->FindDialog1Find();
            settle();
            t.push_back(ms(Clock::now() - t0));
        }
        std::sort(t.begin(), t.end());
        return t[1];
    };
    const double findNone = timeFind(QStringLiteral("no such name"));
    std::printf("  (the search without a match ended on list row %d)\n", w->qryUrl->RecNo());
    const double refFind = bare.list(Bare::kList, 0, -1, 2 * kUrls);
    std::printf("Find\n");
    report("a text no name holds (every row read)", findNone, refFind);
    const double findKey = timeFind(target.left(3));
    const int at = w->qryUrl->RecNo();
    report("typing \"zzz\": found at row", findKey, bare.list(Bare::kList, 0, at, at));
    std::printf("  (found at list row %d)\n", at);

    // New, the address and name typed, the first membership stored (which stores the URL).
    int n = 0;
    const double store = timeMedian(9, [&] {
        w->speedNewClick();
        w->tblCurUrl->FieldByName(QStringLiteral("Url"))->SetAsString(QStringLiteral("http://new%1.example/").arg(++n));
        w->tblCurUrl->FieldByName(QStringLiteral("Navn"))->SetAsString(QStringLiteral("new %1").arg(n));
        w->tblGruppe->Post();
        settle();
    });
    std::printf("New and storing\n");
    report("New, typed, stored", store, bare.store());

    // Memory over many refreshes.
    const long peakBefore = bench::peakKb(), nowBefore = currentRssKb();
    for (int i = 0; i < kRefreshes; ++i) {
        w->SpeedRefresh->click();
        if (i % 10 == 0)
            settle();
    }
    settle();
    const long peakAfter = bench::peakKb(), nowAfter = currentRssKb();
    std::printf("Memory over %d refreshes\n", kRefreshes);
    std::printf("  peak RSS %ld kB before, %ld kB after (%+ld kB); resident %ld kB before, %ld kB after (%+ld kB)\n",
                peakBefore, peakAfter, peakAfter - peakBefore, nowBefore, nowAfter, nowAfter - nowBefore);

    w->close();
    delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    vcl::Application.ReleaseWindows();
    return 0;
}
