/*
 * Drives the real main window with clicks, keys and menu commands, then compares what its controls
 * show with what the database file holds. The list runs on qrySide, and the page table tblSide
 * follows it through MasterSource until an edit or a new page detaches it; most checks turn on
 * that link being cut and restored. A test adds its pages before it opens the window, and queues
 * the answer to a question or file dialog before the click that brings it up. Expected error boxes
 * have to be cleared with Reset, since TearDown fails on any that remain.
 */
#include "catalogue_fixture.h"

#include "dbctrls/dbedit.h"
#include "dbctrls/dbnavigator.h"
#include "vcl/find_dialog.h"
#include "vcl/inifiles.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

using namespace catalogue_test;
using dbctrls::TDBNavigator;

// A disabled QToolButton ignores click() without a sign, so the check turns that into a failure.
// ASSERT_TRUE leaves this helper only; the calling test goes on.
void click(TDBNavigator* nav, dbctrls::TNavigateBtn button)
{
    QToolButton* b = nav->Button(button);
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
}

// ---- the edit cycle ----

TEST_F(CatalogueTest, InsertTypeAndStoreANewPage)
{
    // Beta is stored before Alpha, so the caption "Alpha" below shows that the list opens sorted
    // by title and not in the order of the rows.
    addPages(QStringLiteral("('Beta', 'second', '/web/b.htm', 1), ('Alpha', 'first', '/web/a.htm', 0)"));
    openWindow();
    window->Config.WorkDir = QStringLiteral("/home/me/web");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vornalis - Alpha"));

    click(window->dbnTSide, dbctrls::nbInsert);
    // An assertion that ends the test: typing into a table that is not inserting would change
    // Alpha instead.
    ASSERT_EQ(window->tblSide->State(), db::dsInsert);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vornalis - (new)"));
    EXPECT_EQ(window->dbeFilnavn->text(), QStringLiteral("/home/me/web/NewFile.htm"));
    EXPECT_EQ(window->dbeTitle->text(), QString());
    // Detached, the page table keeps the new row while the list stays as it was.
    EXPECT_EQ(window->tblSide->MasterSource.get(), nullptr);
    // Gamma will become the third row, but a pending row is not in the list's query and must not
    // show up here.
    EXPECT_EQ(gridTitles(), (QStringList{"Alpha", "Beta"}));

    QTest::keyClicks(window->dbeTitle, QStringLiteral("Gamma"));
    QTest::keyClicks(window->dbeMrknd, QStringLiteral("third"));
    window->Save1->trigger();
    EXPECT_EQ(window->tblSide->State(), db::dsBrowse);
    // In SQL a null joined with || makes the whole text null, so this one string also proves that
    // all four columns were filled. The last part, 0, is the kind given to a new page.
    EXPECT_EQ(stored("SELECT Title || '|' || Comment || '|' || \"File name\" || '|' || Edit FROM SIDE WHERE Title = 'Gamma'"),
              QStringList{"Gamma|third|/home/me/web/NewFile.htm|0"});
    // The list runs again and stands on the stored page; the page table follows it again.
    EXPECT_EQ(gridTitles(), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(listTitle(), QStringLiteral("Gamma"));
    // Rows count from 0, so 2 is Gamma, the third title.
    EXPECT_EQ(window->DBGrid1->currentIndex().row(), 2);
    EXPECT_EQ(window->tblSide->MasterSource.get(), window->dsSide);
    // A page without content yet is captioned as new.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vornalis - (new)"));
    // Moving the list is the real proof that the link is back: both the page table and the edit
    // box have to go along to Alpha.
    window->DBNavigator->Button(dbctrls::nbFirst)->click();
    EXPECT_EQ(pageField("Title"), QStringLiteral("Alpha"));
    EXPECT_EQ(window->dbeTitle->text(), QStringLiteral("Alpha"));
}

// An edit belongs to the page it was begun on. The list moves from Beta to Delta in the middle of
// it, and storing must still change Beta and bring the list back there.
TEST_F(CatalogueTest, EditingKeepsThePageWhileTheListMovesAndStoresOnSettling)
{
    addPages(QStringLiteral("('Alpha', 'first', '/web/a.htm', 0), ('Beta', 'second', '/web/b.htm', 1), "
                            "('Delta', 'fourth', '/web/d.htm', 1)"));
    openWindow();
    window->DBNavigator->Button(dbctrls::nbNext)->click();
    ASSERT_EQ(pageField("Title"), QStringLiteral("Beta"));

    // Typing is enough to put the table into edit; no command is given first.
    QTest::keyClicks(window->dbeTitle, QStringLiteral(" edited"));
    ASSERT_EQ(window->tblSide->State(), db::dsEdit);
    // The list may move; the page being edited stays in the edit boxes.
    window->DBNavigator->Button(dbctrls::nbLast)->click();
    // The list and the edit box now show different pages, which is the state the rest of the test
    // depends on.
    EXPECT_EQ(listTitle(), QStringLiteral("Delta"));
    EXPECT_EQ(window->dbeTitle->text(), QStringLiteral("Beta edited"));
    EXPECT_EQ(window->dbeMrknd->text(), QStringLiteral("second"));

    // Entering the list settles the edit: stored, the list on the stored page.
    window->DBGrid1->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(window->DBGrid1->hasFocus());
    EXPECT_EQ(window->tblSide->State(), db::dsBrowse);
    // Delta was current in the list when the edit was stored, so an unchanged Delta shows that the
    // text did not go to the wrong row.
    EXPECT_EQ(stored("SELECT Title FROM SIDE ORDER BY Title"), (QStringList{"Alpha", "Beta edited", "Delta"}));
    EXPECT_EQ(listTitle(), QStringLiteral("Beta edited"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vornalis - Beta edited"));
}

// The list settles a pending row when the focus moves into it, but the focus also returns there
// when the window is activated or a menu closes. Those cases must leave the row pending, so the
// reason of the focus event has to count.
TEST_F(CatalogueTest, OnlyMovingIntoTheListSettlesTheRowNotComingBackToTheWindow)
{
    addPages(QStringLiteral("('Alpha', 'first', '/web/a.htm', 1)"));
    openWindow();
    // A second window to take the activation away and give it back.
    QWidget other;
    other.show();
    // The table is still browsing, so entering the list has nothing to settle yet; it only puts
    // the focus where the insert needs it.
    window->DBGrid1->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(window->DBGrid1->hasFocus());
    // The navigator's buttons take no focus: the list keeps it while a new page is started.
    click(window->dbnTSide, dbctrls::nbInsert);
    ASSERT_EQ(window->tblSide->State(), db::dsInsert);

    // Another window, then back to this one: the list gets the focus again, but nothing moved
    // into it, so the new page stays pending.
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(window->DBGrid1->hasFocus());
    EXPECT_EQ(window->tblSide->State(), db::dsInsert);
    // Nor does a menu closing, which gives the focus back the same way (Edit, Undo must still
    // find the new page pending).
    QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
    // The event is sent straight to the list, so no menu has to open and close for it.
    QApplication::sendEvent(window->DBGrid1, &back);
    EXPECT_EQ(window->tblSide->State(), db::dsInsert);
    // Read from the file itself: the new page has not been stored in passing.
    EXPECT_EQ(stored("SELECT Title FROM SIDE"), QStringList{"Alpha"});

    // From an edit box into the list it is settled.
    window->dbeTitle->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(window->dbeTitle, QStringLiteral("Beta"));
    // Here the focus comes by Tab, while the test before uses the mouse; both have to settle the
    // row.
    window->DBGrid1->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(window->tblSide->State(), db::dsBrowse);
    EXPECT_EQ(stored("SELECT Title FROM SIDE ORDER BY Title"), (QStringList{"Alpha", "Beta"}));
}

// Four ways to start a change and drop it again, all in one window. Each round must leave the
// window as it found it, since the next one starts from Alpha in browse state.
TEST_F(CatalogueTest, CancelAndUndoDropTheChange)
{
    addPages(QStringLiteral("('Alpha', 'first', '/web/a.htm', 1), ('Beta', 'second', '/web/b.htm', 1)"));
    openWindow();
    struct Case {
        // Named in the failure message through SCOPED_TRACE; start begins a change and drop takes
        // it back.
        const char* what;
        std::function<void()> start;
        std::function<void()> drop;
    };
    const Case cases[] = {
        {"an edit cancelled on the navigator", [&] { QTest::keyClicks(window->dbeTitle, QStringLiteral("x")); },
         [&] { click(window->dbnTSide, dbctrls::nbCancel); }},
        {"an edit undone from the menu", [&] { QTest::keyClicks(window->dbeMrknd, QStringLiteral("x")); },
         [&] { window->Undo1->trigger(); }},
        {"a new page cancelled", [&] { click(window->dbnTSide, dbctrls::nbInsert); },
         [&] { click(window->dbnTSide, dbctrls::nbCancel); }},
        {"a new page from the menu undone", [&] { window->Insertrecord1->trigger(); }, [&] { window->Undo1->trigger(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.start();
        // Makes sure that start really began something; otherwise the checks after drop would pass
        // without proving anything.
        ASSERT_NE(window->tblSide->State(), db::dsBrowse);
        // The menu is not opened here, so its signal is emitted by hand to bring the state of Undo
        // up to date before it is read.
        emit window->Edit1->aboutToShow();
        EXPECT_TRUE(window->Undo1->isEnabled());
        k.drop();
        EXPECT_EQ(window->tblSide->State(), db::dsBrowse);
        // Dropping a change has to link the page table to the list again, or the edit boxes would
        // stop following it.
        EXPECT_EQ(window->tblSide->MasterSource.get(), window->dsSide);
        EXPECT_EQ(window->dbeTitle->text(), QStringLiteral("Alpha"));
        EXPECT_EQ(window->dbeMrknd->text(), QStringLiteral("first"));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Vornalis - Alpha"));
        emit window->Edit1->aboutToShow();
        EXPECT_FALSE(window->Undo1->isEnabled());
    }
    // After all four rounds the file holds the two first rows and no trace of the new pages.
    // coalesce turns a null into an empty text, as a null would blank out the whole joined string.
    EXPECT_EQ(stored("SELECT coalesce(Title, '') || '|' || coalesce(Comment, '') FROM SIDE ORDER BY Title"), (QStringList{"Alpha|first", "Beta|second"}));
}

// The name is the working folder, a "/" where the folder does not end in one, and "NewFile.htm".
// "/srv/web" and "/srv/web/" therefore give the same name, and an empty folder gives
// "/NewFile.htm".
TEST_F(CatalogueTest, ANewPagesFileNameComesFromTheWorkingFolder)
{
    openWindow();
    struct Case {
        const char* workDir;
        const char* fileName;
    };
    for (const Case k : {Case{"", "/NewFile.htm"}, Case{"/srv/web", "/srv/web/NewFile.htm"},
                         Case{"/srv/web/", "/srv/web/NewFile.htm"}}) {
        SCOPED_TRACE(k.workDir);
        // Changed while the window is open, so the folder has to be read anew for each new page.
        window->Config.WorkDir = QLatin1String(k.workDir);
        window->Insertrecord1->trigger();
        EXPECT_EQ(pageField("File name"), QLatin1String(k.fileName));
        EXPECT_EQ(pageField("Edit"), QStringLiteral("0"));
        // Back to browse state, so that the next round begins a page of its own.
        window->tblSide->Cancel();
    }
}

// Deleting a page also has to clear what hangs on it in other places: its text in DATA, or its
// TEMPLATE and CAT2TMPT rows, and its entry in the ini file's FTP_History. Four deletes run in one
// window and are checked against all of these.
TEST_F(CatalogueTest, DeletingAPageRemovesItsContentAndHistoryEntry)
{
    addPages(QStringLiteral("('Free', '', '/web/free.htm', 1), ('Quick', '', '/web/quick.htm', 2), "
                            "('New', '', '/web/new.htm', 0), ('Other', '', '/web/other.htm', 1)"));
    // The database hands out the Ids, so they are read back rather than assumed.
    const QString free = stored("SELECT Id FROM SIDE WHERE Title = 'Free'")[0];
    const QString quick = stored("SELECT Id FROM SIDE WHERE Title = 'Quick'")[0];
    const QString other = stored("SELECT Id FROM SIDE WHERE Title = 'Other'")[0];
    // arg puts free, other and quick into %1, %2 and %3. The CAT2TMPT row (%1, 5) carries the free
    // page's Id on purpose: the cases expect it to outlive that page, as only the Quick Links page
    // takes category rows with it.
    sql(folder.Database(), QStringLiteral("INSERT INTO DATA (ID, Data) VALUES (%1, 'free text'), (%2, 'other text');"
                                          "INSERT INTO TEMPLATE (ID, Heading) VALUES (%3, 'Quick');"
                                          "INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (%3, 1), (%3, 2), (%1, 5)")
                               .arg(free, other, quick));
    {
        vcl::TIniFile ini(folder.IniFile());
        ini.WriteString(QStringLiteral("FTP_History"), QStringLiteral("Count"), QStringLiteral("3"));
        const char* files[] = {"/web/free.htm", "/web/quick.htm", "/web/other.htm"};
        // The array counts from 0 and the ini keys from 1, so the entries are File1 to File3,
        // matching the Count of 3.
        for (int i = 0; i < 3; ++i) {
            ini.WriteString(QStringLiteral("FTP_History"), QStringLiteral("File%1").arg(i + 1), QLatin1String(files[i]));
            ini.WriteString(QStringLiteral("FTP_History"), QStringLiteral("Remote%1").arg(i + 1), QStringLiteral("/pub"));
        }
    }
    openWindow();
    // Opens the ini file afresh on every call, so it shows what was written to disk and not what
    // the window holds in memory.
    auto history = [&] {
        vcl::TIniFile ini(folder.IniFile());
        QStringList files;
        const int n = ini.ReadInteger(QStringLiteral("FTP_History"), QStringLiteral("Count"), 0);
        for (int i = 1; i <= n; ++i)
            files << ini.ReadString(QStringLiteral("FTP_History"), QStringLiteral("File%1").arg(i), QString());
        return files;
    };
    // Walks the list from its first row; the test for Eof ends the loop when the title is not
    // there. The assertion reads the page table, so it also shows that the table followed the
    // list.
    auto goTo = [&](const QString& title) {
        window->qrySide->First();
        while (listTitle() != title && !window->qrySide->Eof())
            window->qrySide->Next();
        ASSERT_EQ(pageField("Title"), title);
    };

    // page is deleted with remove; questions is the number of boxes that may come up, and the
    // lists are the full contents expected afterwards.
    struct Case {
        const char* what;
        const char* page;
        std::function<void()> remove;
        int questions;
        QStringList titles, data, templates, categories, historyFiles;
    };
    // The cases build on each other: the first deletes nothing, then Free, Quick and New go in
    // turn until Other is left. Changing their order would break the expected lists.
    const Case cases[] = {
        {"the question cancelled", "Free",
         [&] {
             support::Scripted().PushAnswer(vcl::mrCancel);
             click(window->dbnTSide, dbctrls::nbDelete);
         },
         1, {"Free", "New", "Other", "Quick"}, {free, other}, {quick}, {quick, quick, free},
         {"/web/free.htm", "/web/quick.htm", "/web/other.htm"}},
        {"a free page, OK on the question", "Free",
         [&] {
             // In the history expected here the last entry, other.htm, has moved into the place of
             // the removed free.htm, so quick.htm keeps its second place.
             support::Scripted().PushAnswer(vcl::mrOk);
             click(window->dbnTSide, dbctrls::nbDelete);
         },
         1, {"New", "Other", "Quick"}, {other}, {quick}, {quick, quick, free}, {"/web/other.htm", "/web/quick.htm"}},
        {"a Quick Links page from the menu, without a question", "Quick", [&] { window->Deleterecord1->trigger(); }, 0,
         {"New", "Other"}, {other}, {}, {free}, {"/web/other.htm"}},
        {"a new page", "New", [&] { window->Deleterecord1->trigger(); }, 0, {"Other"}, {other}, {}, {free},
         {"/web/other.htm"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Forgets the boxes of the round before, so that the count below is for this delete alone.
        support::Scripted().Reset();
        goTo(QLatin1String(k.page));
        k.remove();
        // The navigator's button asks first, while the menu command deletes at once.
        EXPECT_EQ(support::Scripted().Boxes.size(), k.questions);
        EXPECT_EQ(gridTitles(), k.titles);
        EXPECT_EQ(stored("SELECT ID FROM DATA ORDER BY ID"), k.data);
        EXPECT_EQ(stored("SELECT ID FROM TEMPLATE ORDER BY ID"), k.templates);
        // Sorted by rowid, the rows come in the order they were inserted: quick, quick, free.
        EXPECT_EQ(stored("SELECT TmpltID FROM CAT2TMPT ORDER BY rowid"), k.categories);
        EXPECT_EQ(history(), k.historyFiles);
        // The history in memory must agree with the file. Without a history object the value is
        // -1, which no list size can equal.
        EXPECT_EQ(window->Config.FtpHistory ? app::HistoryCount(*window->Config.FtpHistory) : -1,
                  int(k.historyFiles.size()));
        // The list's first row is the current page, and the controls follow again.
        EXPECT_EQ(window->qrySide->RecNo(), 1);
        EXPECT_TRUE(window->dsSide->Enabled());
        EXPECT_TRUE(window->dsTSide->Enabled());
        // Ties the edit box to the top of the expected list, so a box still showing the deleted
        // page fails here.
        EXPECT_EQ(window->dbeTitle->text(), k.titles.value(0));
        EXPECT_EQ(pageField("Title"), k.titles.value(0));
    }
}

TEST_F(CatalogueTest, DeletingThePageBeingEditedRemovesItsOwnContentAndFollowsTheListAgain)
{
    // While a page is edited the list may move on or be filtered; the navigator's Delete still
    // removes the page in the edit boxes, with its own content, and the boxes follow the list again.
    struct Case {
        const char* what;
        std::function<void()> moveList;
    };
    const Case cases[] = {
        {"the list moved to another page", [&] { window->DBNavigator->Button(dbctrls::nbNext)->click(); }},
        {"the page filtered out of the list",
         [&] {
             // Sorted by title, the list is filtered by comment. Alpha's comment is "gone", so the
             // text "keep" leaves Beta and Gamma.
             window->eFltr->setText(QStringLiteral("keep"));
             window->cbEnbl->click();
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each round fills the tables anew while no window is open; the one before was closed at
        // the end of its round.
        sql(folder.Database(), QStringLiteral("DELETE FROM SIDE; DELETE FROM DATA"));
        addPages(QStringLiteral("('Alpha', 'gone', '/web/a.htm', 1), ('Beta', 'keep', '/web/b.htm', 1), "
                                "('Gamma', 'keep', '/web/c.htm', 1)"));
        // Each page's content is its own title, so the rows left in DATA tell which page lost its
        // content.
        sql(folder.Database(), QStringLiteral("INSERT INTO DATA (ID, Data) SELECT Id, Title FROM SIDE"));
        openWindow();
        ASSERT_EQ(pageField("Title"), QStringLiteral("Alpha"));
        QTest::keyClicks(window->dbeTitle, QStringLiteral("!"));
        ASSERT_EQ(window->tblSide->State(), db::dsEdit);
        k.moveList();
        // The list must really have left Alpha, or a delete that takes the list's page instead of
        // the edited one would go unnoticed.
        ASSERT_NE(listTitle(), QStringLiteral("Alpha"));

        support::Scripted().PushAnswer(vcl::mrOk);
        click(window->dbnTSide, dbctrls::nbDelete);
        EXPECT_EQ(stored("SELECT Title FROM SIDE ORDER BY Title"), (QStringList{"Beta", "Gamma"}));
        // Had the content been removed by the list's current row, Alpha's text would still be here
        // and Beta's gone.
        EXPECT_EQ(stored("SELECT Data FROM DATA ORDER BY Data"), (QStringList{"Beta", "Gamma"}));
        EXPECT_EQ(window->tblSide->MasterSource.get(), window->dsSide);
        EXPECT_EQ(window->qrySide->RecNo(), 1);
        EXPECT_EQ(pageField("Title"), listTitle());
        EXPECT_EQ(window->dbeTitle->text(), listTitle());
        closeWindow();
    }
}

// A delete touches the ini file as well as the database. When the ini file cannot be written, the
// page, its content and its categories all have to stay, for a free page and for a Quick Links
// page.
TEST_F(CatalogueTest, ADeleteStoppedByAnUnwritableIniFileKeepsThePageAndItsContent)
{
    addPages(QStringLiteral("('Free', '', '/web/free.htm', 1), ('Quick', '', '/web/quick.htm', 2)"));
    const QString free = stored("SELECT Id FROM SIDE WHERE Title = 'Free'")[0];
    const QString quick = stored("SELECT Id FROM SIDE WHERE Title = 'Quick'")[0];
    sql(folder.Database(), QStringLiteral("INSERT INTO DATA (ID, Data) VALUES (%1, 'free text');"
                                          "INSERT INTO TEMPLATE (ID, Heading) VALUES (%2, 'Quick');"
                                          "INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (%2, 1)")
                               .arg(free, quick));
    openWindow();
    // The ini file's name now names a folder: every write fails.
    QFile::remove(folder.IniFile());
    ASSERT_TRUE(QDir().mkdir(folder.IniFile()));
    // The first round tries Free, with its text in DATA; the second tries Quick, with its rows in
    // TEMPLATE and CAT2TMPT.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(listTitle().toStdString());
        support::Scripted().Reset();
        window->Deleterecord1->trigger();
        // Gives queued events their turn before the boxes are compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(support::Scripted().Texts(), QStringList{QStringLiteral("Unable to write to ") + folder.IniFile()});
        // Also shows that the list can still be moved after the failure.
        window->qrySide->Next();
    }
    // The error boxes were expected; left in place they would make TearDown fail.
    support::Scripted().Reset();
    QDir().rmdir(folder.IniFile()); // the window's placement is written when it closes
    EXPECT_EQ(stored("SELECT Title FROM SIDE ORDER BY Title"), (QStringList{"Free", "Quick"}));
    EXPECT_EQ(stored("SELECT Data FROM DATA"), QStringList{"free text"});
    EXPECT_EQ(stored("SELECT Heading FROM TEMPLATE"), QStringList{"Quick"});
    EXPECT_EQ(stored("SELECT CatID FROM CAT2TMPT"), QStringList{"1"});
    EXPECT_TRUE(window->dsSide->Enabled());
    EXPECT_TRUE(window->dsTSide->Enabled());
}

// The ini file is fine here and the database itself says no. Afterwards the list has to be whole
// again, and a pending edit must still be pending with its typed text.
TEST_F(CatalogueTest, ADeleteTheEngineRefusesGivesTheListAndTheEditBack)
{
    addPages(QStringLiteral("('Alpha', 'first', '/web/a.htm', 0), ('Beta', 'second', '/web/b.htm', 0)"));
    // The trigger aborts every DELETE on SIDE but leaves updates alone, so the save at the end can
    // still succeed.
    sql(folder.Database(), QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON SIDE BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    openWindow();
    struct Case {
        const char* what;
        std::function<void()> start;
        db::TDataSetState state;
        QString title; // in the edit box afterwards
    };
    // The browsing case comes first because the second leaves an edit open, which the save after
    // the loop needs.
    const Case cases[] = {
        {"a page being browsed", [] {}, db::dsBrowse, QStringLiteral("Alpha")},
        {"a page being edited", [&] { QTest::keyClicks(window->dbeTitle, QStringLiteral(" typed")); }, db::dsEdit,
         QStringLiteral("Alpha typed")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.start();
        support::Scripted().Reset();
        support::Scripted().PushAnswer(vcl::mrOk);
        click(window->dbnTSide, dbctrls::nbDelete);
        QCoreApplication::processEvents();
        // The question comes first and the engine's error second. The assertion stops the test if
        // there are fewer, before Boxes[1] is read.
        ASSERT_EQ(support::Scripted().Boxes.size(), 2);
        EXPECT_EQ(support::Scripted().Boxes[1].Type, vcl::mtError);
        // Clears the expected error, which would otherwise be reported by TearDown after the last
        // round.
        support::Scripted().Reset();
        EXPECT_EQ(stored("SELECT Title FROM SIDE ORDER BY Title"), (QStringList{"Alpha", "Beta"}));
        EXPECT_TRUE(window->dsSide->Enabled());
        EXPECT_TRUE(window->dsTSide->Enabled());
        EXPECT_EQ(gridTitles(), (QStringList{"Alpha", "Beta"}));
        EXPECT_EQ(window->tblSide->State(), k.state);
        EXPECT_EQ(window->dbeTitle->text(), k.title);
    }
    // The edit that survived the refused delete is not just shown but can be stored.
    window->Save1->trigger();
    EXPECT_EQ(stored("SELECT Title FROM SIDE ORDER BY Title"), (QStringList{"Alpha typed", "Beta"}));
}

TEST_F(CatalogueTest, TheNavigatorsQuestionIsTheClassLibrarysOkCancelBox)
{
    addPages(QStringLiteral("('Alpha', '', '/web/a.htm', 0)"));
    openWindow();
    // Cancel keeps the page, so it is still there for the menu delete further down, which asks
    // nothing and needs no answer.
    support::Scripted().PushAnswer(vcl::mrCancel);
    click(window->dbnTSide, dbctrls::nbDelete);
    ASSERT_EQ(support::Scripted().Boxes.size(), 1);
    const auto& box = support::Scripted().Boxes[0];
    EXPECT_EQ(box.Text, QStringLiteral("Delete record?"));
    EXPECT_EQ(box.Type, vcl::mtConfirmation);
    EXPECT_EQ(box.Buttons, vcl::mbOKCancel);
    EXPECT_EQ(stored("SELECT Title FROM SIDE"), QStringList{"Alpha"});
    // The last page gone, the empty list offers no delete.
    window->Deleterecord1->trigger();
    EXPECT_TRUE(gridTitles().isEmpty());
    // With no row left Delete goes off, but Insert has to stay on, or an empty catalogue could not
    // be filled again from the navigator.
    EXPECT_FALSE(window->dbnTSide->Button(dbctrls::nbDelete)->isEnabled());
    EXPECT_TRUE(window->dbnTSide->Button(dbctrls::nbInsert)->isEnabled());
}

// ---- closing ----

TEST_F(CatalogueTest, ClosingStoresWhatWasTypedIntoAnEditOrANewPage)
{
    addPages(QStringLiteral("('Alpha', 'first', '/web/a.htm', 0)"));
    struct Case {
        const char* what;
        std::function<void()> type;
        QStringList after;
    };
    // Each case adds to the rows of the one before, so after lists the whole table. The last list
    // equals the one before it, because an untouched new page leaves no row, although the program
    // has filled in a file name for it.
    const Case cases[] = {
        {"an edit", [&] { QTest::keyClicks(window->dbeTitle, QStringLiteral(" typed")); }, {"Alpha typed|first"}},
        {"a new page with a title",
         [&] {
             click(window->dbnTSide, dbctrls::nbInsert);
             QTest::keyClicks(window->dbeTitle, QStringLiteral("Beta"));
         },
         {"Alpha typed|first", "Beta|"}},
        {"a new page with only a comment",
         [&] {
             // The title stays empty here. The row sorts before all others and reads "|remark", as
             // coalesce turns a missing title into an empty text.
             click(window->dbnTSide, dbctrls::nbInsert);
             QTest::keyClicks(window->dbeMrknd, QStringLiteral("remark"));
         },
         {"|remark", "Alpha typed|first", "Beta|"}},
        // Nothing of the user's in it: dropped.
        {"a new page as it was started", [&] { click(window->dbnTSide, dbctrls::nbInsert); },
         {"|remark", "Alpha typed|first", "Beta|"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A window of its own for each round, as closing is what is tested.
        openWindow();
        k.type();
        // closeWindow also delivers the deferred delete, so the window is gone before the table is
        // read.
        closeWindow();
        EXPECT_EQ(stored("SELECT coalesce(Title, '') || '|' || coalesce(Comment, '') FROM SIDE ORDER BY Title"), k.after);
    }
}

// ---- sorting and filtering ----

class SortFilterTest : public CatalogueTest {
protected:
    // The comments run from zebra down to walrus while the titles run from Apple to Date, so
    // sorting by comment exactly reverses the list. "photos" stands in the comments of Apple and
    // Cherry only.
    void SetUp() override
    {
        addPages(QStringLiteral("('Apple', 'zebra photos', '', 0), ('Banana', 'yak', '', 0), "
                                "('Cherry', 'xylophone photos', '', 0), ('Date', 'walrus', '', 0)"));
        openWindow();
    }
    // Finds the page by Id through the window's own FindSideID. The title is pasted into the SQL
    // text, so it must not hold a single quote, and exactly one page may carry it.
    void goTo(const QString& title)
    {
        const QStringList id = stored(("SELECT Id FROM SIDE WHERE Title = '" + title + "'").toUtf8().constData());
        ASSERT_EQ(id.size(), 1) << title.toStdString();
        window->FindSideID(int16_t(id[0].toInt()));
        ASSERT_EQ(listTitle(), title);
    }
};

// The filter works on the field that is not sorted by, so the group box changes its caption with
// each switch. The current page is kept by what it is, not by its row: Banana moves from row 1 to
// row 2 and back.
TEST_F(SortFilterTest, SortingByEitherFieldKeepsTheCurrentPage)
{
    goTo(QStringLiteral("Banana"));
    window->rbCmnt->click();
    EXPECT_FALSE(window->rbTitle->isChecked());
    EXPECT_EQ(window->GroupBox2->title(), QStringLiteral("Filter Title"));
    EXPECT_EQ(gridTitles(), (QStringList{"Date", "Cherry", "Banana", "Apple"}));
    EXPECT_EQ(listTitle(), QStringLiteral("Banana"));
    // Date, Cherry, Banana: the third row, counted from 0.
    EXPECT_EQ(window->DBGrid1->currentIndex().row(), 2);

    window->rbTitle->click();
    EXPECT_FALSE(window->rbCmnt->isChecked());
    EXPECT_EQ(window->GroupBox2->title(), QStringLiteral("Filter Comment"));
    EXPECT_EQ(gridTitles(), (QStringList{"Apple", "Banana", "Cherry", "Date"}));
    EXPECT_EQ(listTitle(), QStringLiteral("Banana"));
}

// Follows one list through typing, switching, clearing and sorting. The filter text takes effect
// only while the switch is on, and matches comments while sorting by title and titles while
// sorting by comment.
TEST_F(SortFilterTest, FilterOnTheOtherField)
{
    goTo(QStringLiteral("Cherry"));
    // Typing while the switch is off leaves the list.
    QTest::keyClicks(window->eFltr, QStringLiteral("photos"));
    EXPECT_EQ(gridTitles().size(), 4);

    // Both Apple and Cherry have "photos" in the comment. Cherry was current and stays so,
    // although Apple is now the first row.
    window->cbEnbl->click();
    EXPECT_EQ(gridTitles(), (QStringList{"Apple", "Cherry"}));
    EXPECT_EQ(listTitle(), QStringLiteral("Cherry"));

    // Every change of the text runs the list again; the current page stays while it is listed.
    QTest::keyClick(window->eFltr, Qt::Key_Backspace);
    // The text is now "photo", which still matches the same two comments.
    EXPECT_EQ(gridTitles(), (QStringList{"Apple", "Cherry"}));
    // An empty text filters nothing out even with the switch on.
    window->eFltr->clear();
    EXPECT_EQ(gridTitles(), (QStringList{"Apple", "Banana", "Cherry", "Date"}));
    EXPECT_EQ(listTitle(), QStringLiteral("Cherry"));
    QTest::keyClicks(window->eFltr, QStringLiteral("zebra"));
    // The current page is not listed: the first row is.
    EXPECT_EQ(gridTitles(), QStringList{"Apple"});
    EXPECT_EQ(listTitle(), QStringLiteral("Apple"));

    // Sorted by comment, the filter matches titles.
    window->rbCmnt->click();
    // The text is still "zebra", which stands in a comment but in no title.
    EXPECT_TRUE(gridTitles().isEmpty());
    // Of the four titles, just Banana contains "an".
    window->eFltr->setText(QStringLiteral("an"));
    EXPECT_EQ(gridTitles(), QStringList{"Banana"});

    // The text is a value of the statement, never part of it.
    window->eFltr->setText(QStringLiteral("' or 1=1 --"));
    // As a plain value this matches no title. Taken as SQL, its "or 1=1" could have listed every
    // page.
    EXPECT_TRUE(gridTitles().isEmpty());
    EXPECT_FALSE(window->qrySide->SQL.join(QLatin1Char(' ')).contains(QStringLiteral("1=1")));

    // Switched off, the list is full again although the text stays in the box.
    window->cbEnbl->click();
    EXPECT_EQ(gridTitles().size(), 4);
}

TEST_F(SortFilterTest, AnEmptyFilterTextListsEveryPage)
{
    // Sorting by comment first shows that the empty filter keeps the chosen order as well.
    window->rbCmnt->click();
    window->cbEnbl->click();
    EXPECT_EQ(gridTitles(), (QStringList{"Date", "Cherry", "Banana", "Apple"}));
}

// A stored page might no longer match the filter, so storing switches it off and lists everything,
// with the stored page still current.
TEST_F(SortFilterTest, StoringAPageSwitchesTheFilterOffAndKeepsThePageCurrent)
{
    window->cbEnbl->click();
    window->eFltr->setText(QStringLiteral("photos"));
    ASSERT_EQ(gridTitles(), (QStringList{"Apple", "Cherry"}));
    // FindSideID also has to work on the filtered list, where Cherry is the second of two rows.
    goTo(QStringLiteral("Cherry"));
    QTest::keyClicks(window->dbeMrknd, QStringLiteral(" more"));
    window->Save1->trigger();
    EXPECT_FALSE(window->cbEnbl->isChecked());
    EXPECT_EQ(gridTitles(), (QStringList{"Apple", "Banana", "Cherry", "Date"}));
    EXPECT_EQ(listTitle(), QStringLiteral("Cherry"));
    // Cherry was row 1 in the filtered list and is row 2 in the full one, so the old row number
    // would point at Banana.
    EXPECT_EQ(window->DBGrid1->currentIndex().row(), 2);
    EXPECT_EQ(stored("SELECT Comment FROM SIDE WHERE Title = 'Cherry'"), QStringList{"xylophone photos more"});
}

TEST_F(SortFilterTest, RefreshSideStaysOnThePageAndAnUnknownIdGoesToTheFirstRow)
{
    goTo(QStringLiteral("Date"));
    // Added beside the window, and sorted before all others: Date moves from row 3 to row 4, so a
    // refresh that kept the row number would end on Cherry.
    sql(folder.Database(), QStringLiteral("INSERT INTO SIDE (Title, Comment, \"File name\", Edit) VALUES ('Aardvark', '', '', 0)"));
    window->RefreshSide();
    EXPECT_EQ(gridTitles(), (QStringList{"Aardvark", "Apple", "Banana", "Cherry", "Date"}));
    EXPECT_EQ(listTitle(), QStringLiteral("Date"));
    // 30000 fits the 16-bit parameter, and no page here has that Id.
    window->FindSideID(int16_t(30000));
    EXPECT_EQ(listTitle(), QStringLiteral("Aardvark"));
}

// ---- find ----

TEST_F(SortFilterTest, FindGoesUpOrDownToTheNextTitleContainingTheText)
{
    // Sorted by comment, so that the search order differs from the alphabet and a search that
    // ignored the list's order would land elsewhere.
    window->rbCmnt->click(); // Date, Cherry, Banana, Apple
    goTo(QStringLiteral("Date"));
    QTest::keyClicks(window->dbeTitle, QStringLiteral("!")); // a pending edit, settled by the command
    window->sbSearch->click();
    EXPECT_EQ(window->tblSide->State(), db::dsBrowse);
    vcl::TFindDialog* find = window->fndSide;
    ASSERT_TRUE(find->isVisible());
    EXPECT_TRUE(find->rbDown->isChecked());
    // The dialog can offer these two options, but the search pays no heed to case, so they are
    // hidden.
    EXPECT_FALSE(find->cbMatchCase->isVisibleTo(find));
    EXPECT_FALSE(find->cbWholeWord->isVisibleTo(find));

    // The search starts at from, goes in the given direction for text, and has to end on lands.
    struct Case {
        const char* from;
        bool down;
        const char* text;
        const char* lands;
    };
    // The rows stand as Date!, Cherry, Banana, Apple. Down from Date!, "AN" passes Cherry and
    // stops at Banana; up from Apple, "RR" passes Banana and stops at Cherry.
    const Case cases[] = {
        {"Date!", true, "AN", "Banana"},    // letter case does not matter
        {"Banana", true, "an", "Apple"},    // no later match: the last row
        {"Apple", true, "e", "Apple"},      // from the last row downwards
        {"Apple", false, "RR", "Cherry"},
        {"Cherry", false, "ate", "Date!"},
        {"Banana", false, "zzz", "Date!"},  // no match upwards: the first row
        {"Date!", true, "comment", "Apple"}, // only titles are searched
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.from) + (k.down ? " down " : " up ") + k.text);
        goTo(QLatin1String(k.from));
        (k.down ? find->rbDown : find->rbUp)->setChecked(true);
        find->eFindText->setText(QLatin1String(k.text));
        find->btnFindNext->click();
        EXPECT_EQ(listTitle(), QLatin1String(k.lands));
        EXPECT_EQ(pageField("Title"), QLatin1String(k.lands));
        // The search must leave the list's data source switched on, or the controls would no
        // longer follow the list.
        EXPECT_TRUE(window->dsSide->Enabled());
    }
    // A search without a match moves to the end of the list and shows no message.
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    // The dialog stays open for the next search, and Ctrl+F's command shows it again.
    EXPECT_TRUE(find->isVisible());
    find->btnCancel->click();
    window->Find1->trigger();
    EXPECT_TRUE(find->isVisible());
}

// ---- the file name ----

TEST_F(CatalogueTest, TheBrowseButtonPicksTheFileNameAsChosen)
{
    addPages(QStringLiteral("('Alpha', 'first', '/web/a.htm', 0)"));
    openWindow();
    support::Scripted().PushCancel();
    window->sbFileBox->click();
    // A cancelled dialog changes nothing, but the row is in edit.
    EXPECT_EQ(window->tblSide->State(), db::dsEdit);
    EXPECT_EQ(pageField("File name"), QStringLiteral("/web/a.htm"));
    ASSERT_EQ(support::Scripted().FileDialogs.size(), 1);
    // A reference into the recorded dialogs: it is used up before the second dialog is recorded,
    // which could move the entries.
    const vcl::FileRequest& r = support::Scripted().FileDialogs[0].Request;
    EXPECT_EQ(r.Kind, vcl::fdSave);
    EXPECT_EQ(r.Title, QStringLiteral("Save as"));
    EXPECT_EQ(r.DefaultExt, QStringLiteral("htm"));
    EXPECT_EQ(r.Filter, QStringLiteral("Html files (*.htm)|*.htm|All files (*.*)|*.*"));
    EXPECT_EQ(r.Options, vcl::TOpenOptions());

    support::Scripted().PushFile(QStringLiteral("/Web/Pages/Start.HTM"));
    window->sbFileBox->click();
    // The capitals and the extension come through as chosen; nothing is lowered or added.
    EXPECT_EQ(pageField("File name"), QStringLiteral("/Web/Pages/Start.HTM"));
    EXPECT_EQ(window->dbeFilnavn->text(), QStringLiteral("/Web/Pages/Start.HTM"));
    EXPECT_EQ(window->tblSide->State(), db::dsEdit);
    window->Save1->trigger();
    EXPECT_EQ(stored("SELECT \"File name\" FROM SIDE"), QStringList{"/Web/Pages/Start.HTM"});

    // With an empty catalogue the button starts a new page.
    window->Deleterecord1->trigger();
    // The only page has just been deleted, so there is no row to edit and the button has to insert
    // one.
    support::Scripted().PushFile(QStringLiteral("/web/x.htm"));
    window->sbFileBox->click();
    EXPECT_EQ(window->tblSide->State(), db::dsInsert);
    EXPECT_EQ(pageField("File name"), QStringLiteral("/web/x.htm"));
}

// ---- the Edit menu ----

TEST_F(CatalogueTest, EditMenuCutsCopiesAndPastesInTheFocusedBox)
{
    addPages(QStringLiteral("('Alpha', 'first', '/web/a.htm', 0)"));
    openWindow();
    // Nothing is selected and the page is only browsed, so all three commands are off.
    emit window->Edit1->aboutToShow();
    EXPECT_FALSE(window->Cut1->isEnabled());
    EXPECT_FALSE(window->Copy1->isEnabled());
    EXPECT_FALSE(window->Undo1->isEnabled());

    window->eFltr->setText(QStringLiteral("filter"));
    window->eFltr->selectAll();
    emit window->Edit1->aboutToShow();
    EXPECT_TRUE(window->Cut1->isEnabled());
    EXPECT_TRUE(window->Copy1->isEnabled());
    // Dropped again, so that the selection made in the title box next is the one that Copy and Cut
    // work on.
    window->eFltr->deselect();

    window->dbeTitle->setFocus();
    ASSERT_TRUE(window->dbeTitle->hasFocus());
    window->dbeTitle->setSelection(0, 3);
    window->Copy1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Alp"));
    // Copying reads the box and must not start an edit; cutting changes it and does.
    EXPECT_EQ(window->tblSide->State(), db::dsBrowse);
    window->Cut1->trigger();
    EXPECT_EQ(window->dbeTitle->text(), QStringLiteral("ha"));
    EXPECT_EQ(window->tblSide->State(), db::dsEdit);

    window->dbeMrknd->setFocus();
    // With the cursor at the start, "Alp" from the clipboard goes in front of "first".
    window->dbeMrknd->setCursorPosition(0);
    window->Paste1->trigger();
    EXPECT_EQ(window->dbeMrknd->text(), QStringLiteral("Alpfirst"));
    window->Save1->trigger();
    EXPECT_EQ(stored("SELECT Title || '|' || Comment FROM SIDE"), QStringList{"ha|Alpfirst"});
}

// A disabled action ignores its shortcut, so an Undo left disabled by the last opening of the menu
// would swallow Ctrl+Z although there is now something to undo.
TEST_F(CatalogueTest, EditMenuShortcutsTakeTheStateOfTheMoment)
{
    addPages(QStringLiteral("('Alpha', 'first', '/web/a.htm', 0)"));
    openWindow();
    // The menu last shown while the page was browsed offered no Undo.
    emit window->Edit1->aboutToShow();
    ASSERT_FALSE(window->Undo1->isEnabled());
    // Ends the menu's showing by hand, as the signal before began it.
    emit window->Edit1->aboutToHide();

    window->DBGrid1->setFocus(Qt::MouseFocusReason);
    click(window->dbnTSide, dbctrls::nbInsert);
    ASSERT_EQ(window->tblSide->State(), db::dsInsert);
    // Ctrl+Z asks the menu afresh: the new page is undone.
    QTest::keyClick(window->DBGrid1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->tblSide->State(), db::dsBrowse);
    EXPECT_EQ(pageField("Title"), QStringLiteral("Alpha"));
    EXPECT_EQ(stored("SELECT Title FROM SIDE"), QStringList{"Alpha"});
    // And in the menu that opens next, Undo is off again.
    emit window->Edit1->aboutToShow();
    EXPECT_FALSE(window->Undo1->isEnabled());
}

// QLineEdit has an undo of its own on Ctrl+Z that would take back just its own typing. In each of
// these boxes the key must undo the whole page edit instead.
TEST_F(CatalogueTest, UndoKeyInAnEditBoxUndoesThePageEdit)
{
    addPages(QStringLiteral("('Alpha', 'first', '/web/a.htm', 0), ('Beta', 'second', '/web/b.htm', 0)"));
    openWindow();
    // The filter switch is off, so the text changes nothing in the list; it is there to show that
    // undoing leaves it alone.
    window->eFltr->setText(QStringLiteral("keep"));
    const std::pair<const char*, QWidget*> boxes[] = {{"dbeTitle", window->dbeTitle},
                                                      {"dbeMrknd", window->dbeMrknd},
                                                      {"dbeFilnavn", window->dbeFilnavn},
                                                      {"eFltr", window->eFltr}};
    // Twice round, so that a second edit after an undo is undone as well.
    for (int round = 0; round < 2; ++round)
        for (auto [name, box] : boxes) {
            SCOPED_TRACE(std::string(name) + " round " + std::to_string(round));
            // The edit is made in the title box each time and the key pressed in another, so the
            // undo cannot depend on where the typing was done.
            window->dbeTitle->setFocus();
            QTest::keyClicks(window->dbeTitle, QStringLiteral("x"));
            ASSERT_EQ(window->tblSide->State(), db::dsEdit);
            box->setFocus();
            ASSERT_TRUE(box->hasFocus());
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(window->tblSide->State(), db::dsBrowse);
            EXPECT_EQ(window->tblSide->MasterSource.get(), window->dsSide);
            EXPECT_EQ(window->dbeTitle->text(), QStringLiteral("Alpha"));
            // The filter box is not part of the page: even with the focus in it, its own text is
            // not undone.
            EXPECT_EQ(window->eFltr->text(), QStringLiteral("keep"));
        }
    // Moving to the next page then stores nothing and keeps the list as it was.
    window->DBGrid1->setFocus(Qt::TabFocusReason);
    window->qrySide->Next();
    EXPECT_EQ(pageField("Title"), QStringLiteral("Beta"));
    EXPECT_EQ(stored("SELECT coalesce(Title, '') || '|' || coalesce(Comment, '') FROM SIDE ORDER BY Title"), (QStringList{"Alpha|first", "Beta|second"}));
}

// The same cut, copy and paste as through the menu, but with the keys, and ended with an undo
// instead of a save.
TEST_F(CatalogueTest, ClipboardKeysInAnEditBoxRunTheEditMenu)
{
    addPages(QStringLiteral("('Alpha', 'first', '/web/a.htm', 0)"));
    openWindow();
    window->dbeTitle->setFocus();
    window->dbeTitle->setSelection(0, 3);
    QTest::keyClick(window->dbeTitle, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Alp"));
    EXPECT_EQ(window->tblSide->State(), db::dsBrowse);
    QTest::keyClick(window->dbeTitle, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(window->dbeTitle->text(), QStringLiteral("ha"));
    EXPECT_EQ(window->tblSide->State(), db::dsEdit);
    // Going from one edit box to another does not settle the row, so the cut title and the pasted
    // comment belong to the same edit.
    window->dbeMrknd->setFocus();
    window->dbeMrknd->setCursorPosition(0);
    QTest::keyClick(window->dbeMrknd, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->dbeMrknd->text(), QStringLiteral("Alpfirst"));
    // And the undo key drops the lot.
    QTest::keyClick(window->dbeMrknd, Qt::Key_Z, Qt::ControlModifier);
    // One undo takes back the changes in both boxes, as it drops the row's edit and not a single
    // step of typing.
    EXPECT_EQ(window->dbeTitle->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(window->dbeMrknd->text(), QStringLiteral("first"));
    EXPECT_EQ(stored("SELECT Title || '|' || Comment FROM SIDE"), QStringList{"Alpha|first"});
}

// ---- size ----

TEST_F(CatalogueTest, ResizingPlacesTheControlsFromTheRightEdge)
{
    addPages(QStringLiteral("('Alpha', 'first', '/web/a.htm', 0)"));
    openWindow();
    struct Case {
        int width, height;
        int expectWidth; // the window, after the minimum applies
    };
    // 300 by 200 is too small: the width stops at 535.
    for (const Case k : {Case{535, 420, 535}, Case{800, 600, 800}, Case{300, 200, 535}}) {
        SCOPED_TRACE(k.width);
        window->resize(k.width, k.height);
        // The controls are placed while events are handled, so these have to run before the
        // positions are read.
        QCoreApplication::processEvents();
        ASSERT_EQ(window->width(), k.expectWidth);
        EXPECT_GE(window->height() + 29, 350);
        // At the smallest width of 535 this is 545, which puts sbAbout at 508 and makes the title
        // box 235 wide.
        const int W = window->width() + 10; // the outer width, with the window's frame
        EXPECT_EQ(window->sbAbout->x(), W - 37);
        EXPECT_EQ(window->GroupBox1->x(), W - 221);
        EXPECT_EQ(window->GroupBox2->x(), W - 129);
        EXPECT_EQ(window->sbFileBox->x(), W - 270);
        EXPECT_EQ(window->dbeTitle->width(), W - 310);
        EXPECT_EQ(window->dbeMrknd->width(), W - 310);
        EXPECT_EQ(window->dbeFilnavn->width(), W - 338);
        EXPECT_EQ(window->DBGrid1->size(), window->Panel2->size() - QSize(18, 18));
        // Whole division, so part of a column is dropped: 39 columns stand for a panel from 533 to
        // 544 wide.
        const int columns = (window->Panel2->width() - 65) / 12;
        EXPECT_EQ(window->qrySide->FieldByName(QStringLiteral("Title"))->DisplayWidth(), columns);
        EXPECT_EQ(window->qrySide->FieldByName(QStringLiteral("Comment"))->DisplayWidth(), columns);
        if (k.expectWidth == 535) {
            EXPECT_EQ(columns, 39);
        }
    }
    // The list shows the titles and comments only.
    QAbstractItemModel* m = window->DBGrid1->model();
    // The query has more fields than these two, such as the page's Id, and they must not appear as
    // columns.
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Title"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Comment"));
    // Pages are changed in the edit boxes; typing in the list must not alter them.
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
}

} // namespace
