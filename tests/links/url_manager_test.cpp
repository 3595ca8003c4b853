// The Url Manager driven as a user drives it: the list by filter, the edit panel that follows
// it, New, Undo, the deletes, find, the clipboard, the command enabling and closing.
#include "url_manager_fixture.h"

#include "components/bcombo.h"
#include "components/elastic.h"
#include "links/category_grid.h"
#include "components/valcombo.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "dbctrls/dbedit.h"
#include "dbctrls/dbgrid.h"
#include "support/scripted.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/exceptions.h"
#include "vcl/find_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using links_test::UrlManagerTest;

// Entries in display order, so a test compares contents and sorting in one step; an empty box
// gives an empty list.
QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The list has a row per membership, not per URL: three URLs give four rows, because Alpha stands
// in two categories.
TEST_F(UrlManagerTest, OpensOnAllWithOneRowPerMembership)
{
    open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Url Manager"));
    // Equal names in the database's order.
    EXPECT_EQ(listRows(), (QStringList{QStringLiteral("Alpha/Unsorted"), QStringLiteral("Alpha/Books"),
                                       QStringLiteral("Beta/News"), QStringLiteral("gamma/Books")}));
    EXPECT_EQ(w->ComboFilter->currentText(), QStringLiteral("All"));
    EXPECT_EQ(comboItems(w->ComboFilter), (QStringList{QStringLiteral("All"), QStringLiteral("Books"),
                                                       QStringLiteral("Empty"), QStringLiteral("News"),
                                                       QStringLiteral("Unsorted")}));
    // Values runs parallel to the entries: "All" carries 0 and the others their KatID. Sorted by
    // name that gives Books 2, Empty 4, News 3, Unsorted 1.
    EXPECT_EQ(w->ComboFilter->Values, (QStringList{"0", "2", "4", "3", "1"}));
    // mid(1) drops "All", which is a filter choice and not a category a URL can be put in.
    EXPECT_EQ(w->DBLookupCombo1->Items(), comboItems(w->ComboFilter).mid(1));
    EXPECT_EQ(w->DBLookupCombo1->Values(), (QStringList{"2", "4", "3", "1"}));
    EXPECT_FALSE(w->DBLookupCombo1->isVisible());
    // The edit panel shows the list's first row, with its memberships.
    EXPECT_EQ(w->dbEUrl->text(), QStringLiteral("http://a/"));
    EXPECT_EQ(w->dbEDesc->text(), QStringLiteral("first"));
    EXPECT_EQ(w->dbLID->text(), QStringLiteral("1"));
    // Alpha's two memberships are why its category may be deleted, as the next check expects; with
    // a single one the button is off.
    EXPECT_EQ(w->tblGruppe->RecordCount(), 2);
    EXPECT_TRUE(w->SpeedDelCat->isEnabled());
    EXPECT_FALSE(w->SpeedUndoRec->isEnabled());
    EXPECT_FALSE(w->speedImport->isEnabled()); // no import dialog in the program yet
    EXPECT_FALSE(w->Export1->isEnabled());
    EXPECT_TRUE(w->DBGrid1->hasFocus());
}

TEST_F(UrlManagerTest, TheFilterChoosesTheRowsAndTheCategoryColumn)
{
    // Added before open(), so that the window fills its filter with two entries that read "All":
    // the general one with value 0 and this category with value 5.
    sql(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (5, 'All')"));
    open();
    const struct {
        const char* filter;
        QStringList rows;
        bool categoryShown;
    } cases[] = {
        {"Books", {"Alpha/", "gamma/"}, false},
        {"News", {"Beta/"}, false},
        {"Empty", {}, false},
        // A category named "All" is no filter.
        {"Unsorted", {"Alpha/"}, false},
    };
    for (const auto& c : cases) {
        chooseFilter(QLatin1String(c.filter));
        EXPECT_EQ(listRows(), c.rows) << c.filter;
        // The category column is hidden while one category is chosen, as it would read the same on
        // each row; listRows() then leaves the part after the slash empty.
        EXPECT_EQ(w->qryUrl->FieldByName(QStringLiteral("Kategori"))->Visible(), c.categoryShown) << c.filter;
    }
    // The empty list leaves the panel on the URL it showed.
    chooseFilter(QStringLiteral("Empty"));
    // Alpha comes from the "Unsorted" case that ended the loop. "Empty" has no row to move to, so
    // the panel has nothing new to follow.
    EXPECT_EQ(w->dbEName->text(), QStringLiteral("Alpha"));
    // findText() returns the first match, here the general "All". Starting from it makes the step
    // to the category entry a real change of index.
    w->ComboFilter->setCurrentIndex(w->ComboFilter->findText(QStringLiteral("All"), Qt::MatchExactly));
    // Both entries read "All": the category one is the second.
    const int categoryAll = w->ComboFilter->Values.indexOf(QStringLiteral("5"));
    w->ComboFilter->setCurrentIndex(categoryAll);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user, so the test emits it itself.
    emit w->ComboFilter->activated(categoryAll);
    // Category 5 has no memberships, so filtering by its ID would leave no rows. Four rows show
    // that the entry was taken as the general "All".
    EXPECT_EQ(listRows().size(), 4);
    EXPECT_TRUE(w->qryUrl->FieldByName(QStringLiteral("Kategori"))->Visible());
}

// Moving the list does two things in order: the pending edit of the old URL is stored, then the
// panel loads the new one. Reversed, the typed text would be lost.
TEST_F(UrlManagerTest, TheEditPanelFollowsTheList)
{
    open();
    // gamma is the last row and has one membership, so this also covers the state in which its
    // category can't be deleted.
    w->qryUrl->Last();
    EXPECT_EQ(w->dbEName->text(), QStringLiteral("gamma"));
    EXPECT_EQ(w->tblGruppe->RecordCount(), 1);
    EXPECT_FALSE(w->SpeedDelCat->isEnabled());
    // An edit is stored when the list moves on.
    type(w->dbEName, QStringLiteral("X"));
    EXPECT_EQ(w->tblCurUrl->State(), db::dsEdit);
    EXPECT_TRUE(w->SpeedUndoRec->isEnabled());
    w->qryUrl->First();
    // Read from the database, not from the box, so it proves the move stored the edit; the panel
    // already shows another URL.
    EXPECT_EQ(text(QStringLiteral("SELECT Navn FROM URL WHERE ID = 3")), QStringLiteral("gammaX"));
    EXPECT_EQ(w->dbEName->text(), QStringLiteral("Alpha"));
}

TEST_F(UrlManagerTest, ANewUrlIsStoredByRefreshAndListed)
{
    open();
    QTest::mouseClick(w->speedNew, Qt::LeftButton);
    EXPECT_EQ(w->tblCurUrl->State(), db::dsInsert);
    // The ID is taken from the counter as soon as New is pressed, not when the URL is stored: the
    // counter stood at 3, so this one is 4.
    EXPECT_EQ(w->dbLID->text(), QStringLiteral("4"));
    EXPECT_TRUE(w->dbEUrl->hasFocus());
    EXPECT_FALSE(w->SpeedDel->isEnabled());
    EXPECT_FALSE(w->SpeedDelCat->isEnabled());
    EXPECT_TRUE(w->SpeedUndoRec->isEnabled());
    type(w->dbEUrl, QStringLiteral("http://d/"));
    QTest::mouseClick(w->SpeedRefresh, Qt::LeftButton);
    // No name was typed, so the address is stored as the name.
    EXPECT_EQ(text(QStringLiteral("SELECT Navn FROM URL WHERE ID = 4")), QStringLiteral("http://d/"));
    // A new URL is put in Unsorted (1) with status 0 without the user choosing a category; without
    // a membership the list would have no row for it.
    EXPECT_EQ(text(QStringLiteral("SELECT KatID || '/' || Status FROM GRUPPE WHERE ID = 4")), QStringLiteral("1/0"));
    EXPECT_TRUE(listRows().contains(QStringLiteral("http://d//Unsorted")));
    EXPECT_TRUE(w->SpeedDel->isEnabled());
    EXPECT_FALSE(w->SpeedUndoRec->isEnabled());
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
}

// A new URL touches three places: the counter, its membership and the URL row. When the last is
// refused, Undo has to take back the first two as well.
TEST_F(UrlManagerTest, ANewUrlWithoutAddressStaysPendingAndUndoGivesItsIdBack)
{
    open();
    w->speedNewClick();
    QTest::mouseClick(w->SpeedRefresh, Qt::LeftButton);
    // The membership was stored, the engine refused the URL: its error box, the URL pending.
    ASSERT_EQ(support::Scripted().Boxes.size(), 1);
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtError);
    EXPECT_EQ(w->tblCurUrl->State(), db::dsInsert);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = 4")), 1);
    EXPECT_TRUE(w->SpeedUndoRec->isEnabled());
    QTest::mouseClick(w->SpeedUndoRec, Qt::LeftButton);
    // Undo also removes the membership that was already stored; left behind, it would refer to a
    // URL that doesn't exist.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = 4")), 0);
    // The counter went from 3 to 4 with New and is back at 3, which is why the next New shows 4
    // again.
    EXPECT_EQ(counter(), 3);
    EXPECT_EQ(w->tblCurUrl->State(), db::dsBrowse);
    w->speedNewClick();
    EXPECT_EQ(w->dbLID->text(), QStringLiteral("4"));
}

TEST_F(UrlManagerTest, ADuplicateAddressStartsAFreshUrlWithWhatWasTyped)
{
    open();
    w->speedNewClick();
    type(w->dbEUrl, QStringLiteral("http://b/"));
    type(w->dbEName, QStringLiteral("Again"));
    // The answer is queued before the click, because the box opens and is answered while the click
    // is still being handled.
    support::Scripted().PushAnswer(vcl::mrOk);
    w->SpeedRefresh->click();
    EXPECT_EQ(support::Scripted().Texts(), QStringList{QStringLiteral("Key violation, url already exists.")});
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtInformation);
    EXPECT_EQ(w->tblCurUrl->State(), db::dsInsert);
    EXPECT_EQ(w->dbEUrl->text(), QStringLiteral("http://b/"));
    EXPECT_EQ(w->dbEName->text(), QStringLiteral("Again"));
    EXPECT_EQ(w->dbLID->text(), QStringLiteral("4")); // the refused URL's ID was given back
    EXPECT_TRUE(w->dbEUrl->hasFocus());
    // The refused URL's membership is gone, and the fresh URL has stored none yet, although both
    // carry ID 4.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = 4")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM URL")), 3);
    // The refused URL gave 4 back and the fresh one took it again, so the counter reads 4 while
    // that URL is pending.
    EXPECT_EQ(counter(), 4);
    // Another address completes the fresh URL.
    w->dbEUrl->selectAll();
    type(w->dbEUrl, QStringLiteral("http://e/"));
    w->SpeedRefresh->click();
    EXPECT_EQ(text(QStringLiteral("SELECT Url || ' ' || Navn FROM URL WHERE ID = 4")), QStringLiteral("http://e/ Again"));
}

// Covers answering No, deleting the last row, and deleting the first row, which has none above it.
TEST_F(UrlManagerTest, DeleteRecordAsksAndStandsOnTheRowAbove)
{
    open();
    support::Scripted().PushAnswer(vcl::mrNo);
    w->SpeedDel->click();
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM URL")), 3);

    w->qryUrl->Last(); // gamma
    support::Scripted().PushAnswer(vcl::mrYes);
    w->SpeedDel->click();
    // The boxes of a test pile up, and the question answered with No is the first of them, so the
    // newest is read.
    EXPECT_EQ(support::Scripted().Boxes.last().Text, QStringLiteral("Delete record?"));
    EXPECT_EQ(support::Scripted().Boxes.last().Buttons, vcl::mbYes | vcl::mbNo);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM URL WHERE ID = 3")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = 3")), 0);
    // gamma was row 4; the list now has three rows and stands on row 3, Beta.
    EXPECT_EQ(w->qryUrl->RecNo(), 3);
    EXPECT_EQ(w->dbEName->text(), QStringLiteral("Beta"));

    w->qryUrl->First();
    support::Scripted().PushAnswer(vcl::mrYes);
    w->SpeedDel->click(); // Alpha, both of its rows
    EXPECT_EQ(listRows(), QStringList{QStringLiteral("Beta/News")});
    // Alpha held rows 1 and 2 and both went, so there is no row above: the list stands on the
    // first one left.
    EXPECT_EQ(w->qryUrl->RecNo(), 1);
    // Deleting stored URLs doesn't lower the counter, even though ID 3, the highest, is gone. Only
    // a URL that was never stored gives its ID back.
    EXPECT_EQ(counter(), 3);
}

TEST_F(UrlManagerTest, DeleteRecordInTheMiddleStandsOnTheRowAbove)
{
    open();
    w->qryUrl->MoveBy(2); // Beta, the third of four rows
    ASSERT_EQ(w->dbEName->text(), QStringLiteral("Beta"));
    support::Scripted().PushAnswer(vcl::mrYes);
    w->SpeedDel->click();
    EXPECT_EQ(listRows(), (QStringList{QStringLiteral("Alpha/Unsorted"), QStringLiteral("Alpha/Books"),
                                       QStringLiteral("gamma/Books")}));
    // Beta was row 3, so the list goes to row 2, Alpha/Books, and not to gamma, which moved up
    // into Beta's place.
    EXPECT_EQ(w->qryUrl->RecNo(), 2);
}

TEST_F(UrlManagerTest, DeleteRecordWithoutAnyUrlDoesNothing)
{
    // Memberships go along with the URLs, so the list and the panel both open empty.
    sql(QStringLiteral("DELETE FROM GRUPPE; DELETE FROM URL"));
    open();
    w->SpeedDel->click();
    // The menu entry is a second way to the same command and has to be as quiet as the button.
    w->Deleterecord1->trigger();
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty()); // neither the question nor an error
    EXPECT_EQ(w->tblCurUrl->State(), db::dsBrowse);
}

TEST_F(UrlManagerTest, DeleteCategoryKeepsTheLastMembership)
{
    open(); // Alpha: Books and Unsorted
    // With two memberships one is removed without a question, unlike a whole record.
    w->SpeedDelCat->click();
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = 1")), 1);
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    EXPECT_FALSE(w->SpeedDelCat->isEnabled());
    support::Scripted().PushAnswer(vcl::mrOk);
    // The handler is called directly because a click on the disabled button would do nothing. It
    // has to refuse by itself, not rely on the button's state.
    w->SpeedDelCatClick();
    EXPECT_EQ(support::Scripted().Texts(),
              QStringList{QStringLiteral("Can not delete category. There must be at last one category")});
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = 1")), 1);
}

TEST_F(UrlManagerTest, FindSearchesNamesWithoutRegardToCase)
{
    open();
    // The rows are Alpha, Alpha, Beta, gamma, counted from 1. Searching "alp" upwards from row 4
    // passes Beta and stops at row 2, the nearest match, not at row 1.
    const struct {
        const char* text;
        bool down;
        int start, end;
    } cases[] = {
        {"AMM", true, 1, 4},  // gamma, found in the middle of its name
        {"alpha", true, 1, 2}, // the starting row is never a match
        {"zzz", true, 2, 4},  // nothing: the last row
        {"alp", false, 4, 2},
        {"zzz", false, 3, 1}, // nothing: the first row
    };
    for (const auto& c : cases) {
        w->qryUrl->First();
        w->qryUrl->MoveBy(c.start - 1);
        w->FindDialog1->SetFindText(QLatin1String(c.text));
        // Without frDown the search runs upwards.
        w->FindDialog1->SetOptions(c.down ? vcl::TFindOptions(vcl::frDown) : vcl::TFindOptions());
        w->FindDialog1Find();
        EXPECT_EQ(w->qryUrl->RecNo(), c.end) << c.text << " " << c.down;
        // The source has to be enabled after each search, whether or not it found anything; while
        // disabled it would not carry the list's moves to the panel.
        EXPECT_TRUE(w->dsUrl->Enabled());
        EXPECT_TRUE(w->DBGrid1->hasFocus());
    }
    EXPECT_EQ(w->dbEName->text(), QStringLiteral("Alpha")); // the panel followed the last search
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
}

TEST_F(UrlManagerTest, ClipboardCommandsWorkOnTheThreeBoxesOnly)
{
    open();
    w->Edit1Click();
    EXPECT_TRUE(w->Cut1->isEnabled());
    w->dbEName->setFocus();
    w->dbEName->selectAll();
    w->Cut1Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(w->dbEName->text(), QString());
    // Cutting changes the field like typing does, so the record goes into edit and can be undone.
    EXPECT_EQ(w->tblCurUrl->State(), db::dsEdit);
    w->dbEUrl->setFocus();
    w->dbEUrl->setCursorPosition(0);
    w->Paste1Click();
    EXPECT_EQ(w->dbEUrl->text(), QStringLiteral("Alphahttp://a/"));
    // Another control: nothing happens.
    w->DBGrid1->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("x"));
    w->Paste1Click();
    EXPECT_EQ(w->dbEUrl->text(), QStringLiteral("Alphahttp://a/"));

    // Empty boxes: Cut and Copy are off when the menu opens; Paste is left as it was.
    w->SpeedUndoRecClick();
    w->speedNewClick();
    // Switched off by hand to tell "left alone" from "switched on": had opening the menu set
    // Paste, it would be enabled below.
    w->Paste1->setEnabled(false);
    w->Edit1Click();
    EXPECT_FALSE(w->Cut1->isEnabled());
    EXPECT_FALSE(w->Copy1->isEnabled());
    EXPECT_FALSE(w->Paste1->isEnabled());
}

TEST_F(UrlManagerTest, EditKeysRunTheWindowsCommandsInAnEditBox)
{
    open();
    w->dbEName->setFocus();
    w->dbEName->selectAll();
    QTest::keyClick(w->dbEName, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Alpha"));
    // Moves to the end of "Alpha" and clears the selection; otherwise the paste would replace the
    // name with itself and prove nothing.
    w->dbEName->setCursorPosition(5);
    QTest::keyClick(w->dbEName, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->dbEName->text(), QStringLiteral("AlphaAlpha"));
    EXPECT_EQ(w->tblCurUrl->State(), db::dsEdit);
    // Ctrl+Z is Undo Record: the whole edit goes, not only the last keys.
    QTest::keyClick(w->dbEName, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->tblCurUrl->State(), db::dsBrowse);
    EXPECT_EQ(w->dbEName->text(), QStringLiteral("Alpha"));
    // The menu last opened on empty boxes; the key takes the state of the moment.
    w->speedNewClick();
    // Opening the menu on empty boxes switches Cut off. The Ctrl+X below must work all the same,
    // once there is text selected.
    w->Edit1->popup(QPoint(0, 0));
    w->Edit1->hide();
    type(w->dbEUrl, QStringLiteral("http://x/"));
    w->dbEUrl->selectAll();
    QTest::keyClick(w->dbEUrl, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://x/"));
    EXPECT_EQ(w->dbEUrl->text(), QString());
    QTest::keyClick(w->dbEUrl, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(w->tblCurUrl->State(), db::dsInsert);
}

TEST_F(UrlManagerTest, ClosingStoresAPendingEditOrStaysOpen)
{
    open();
    type(w->dbEName, QStringLiteral("!"));
    w->Exit1->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(text(QStringLiteral("SELECT Navn FROM URL WHERE ID = 1")), QStringLiteral("Alpha!"));
    EXPECT_FALSE(w->tblCurUrl->Active());

    // A second window, since the first was closed. Here the store on closing fails, and the close
    // has to be called off.
    open();
    w->dbEUrl->selectAll();
    type(w->dbEUrl, QStringLiteral("\b"));
    QTest::keyClick(w->dbEUrl, Qt::Key_Backspace);
    w->close();
    // The engine refused the empty address: the error shows and the window stays with the edit.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(support::Scripted().Boxes.size(), 1);
    EXPECT_EQ(w->tblCurUrl->State(), db::dsEdit);
}

TEST_F(UrlManagerTest, EscapeBelongsToTheFieldsEditAndNeverClosesTheWindow)
{
    open();
    QTest::keyClick(w->DBGrid1, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(w->dbEUrl->hasFocus());
    QTest::keyClicks(w->dbEUrl, QStringLiteral("http://new/"));
    // Leaving the box hands its text to the record, so the Escape in the next box can't take the
    // address away.
    QTest::keyClick(w->dbEUrl, Qt::Key_Tab);
    ASSERT_TRUE(w->dbEName->hasFocus());
    QTest::keyClick(w->dbEName, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->tblCurUrl->State(), db::dsInsert);
    // Still three: Escape neither stored the pending URL nor dropped it.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM URL")), 3);
    // A changed box gets the field's value back; the window stays.
    QTest::keyClicks(w->dbEName, QStringLiteral("x"));
    QTest::keyClick(w->dbEName, Qt::Key_Escape);
    // The name's field is still empty, so the box goes back to empty and only the "x" is lost.
    EXPECT_EQ(w->dbEName->text(), QString());
    EXPECT_TRUE(w->isVisible());
    for (QWidget* control : std::initializer_list<QWidget*>{w->DBGrid1, w->DBGrid2, w->ComboFilter}) {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible()) << control->objectName().toStdString();
    }
    EXPECT_EQ(w->dbEUrl->text(), QStringLiteral("http://new/"));
    // The window closes through its command, which stores the new URL.
    w->Exit1->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(text(QStringLiteral("SELECT Navn FROM URL WHERE ID = 4")), QStringLiteral("http://new/"));
}

TEST_F(UrlManagerTest, HelpOpensTheWindowsTopicAndTheContents)
{
    vcl::Application.HelpFile = QStringLiteral(VORNALIS_HELP_FILE);
    open();
    // Key presses for help depend on the active window, so the test waits until this one is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w->dbEName, Qt::Key_F1);
    ASSERT_NE(vcl::Application.HelpWindow(), nullptr);
    EXPECT_EQ(vcl::Application.HelpWindow()->source().fragment(), QStringLiteral("context-60"));
    w->Contents1->trigger();
    EXPECT_EQ(vcl::Application.HelpWindow()->source().fragment(), QStringLiteral("context-1"));
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
}

TEST_F(UrlManagerTest, TheWindowKeepsItsNarrowestWidthAndLinesUpTheFilter)
{
    open();
    // Positions are read only after pending layout work is done; the same holds after each resize
    // below.
    settle();
    // Lined up from the start, not only after the first resize.
    EXPECT_EQ(w->ComboFilter->x() + w->ComboFilter->width(), w->dbEUrl->x() + w->dbEUrl->width());
    EXPECT_EQ(w->Label5->x() + w->Label5->width() + 5, w->ComboFilter->x());
    w->resize(300, w->height());
    settle();
    // The window was asked for 300 and must not go below 472.
    EXPECT_GE(w->width(), 472);
    w->resize(700, 500);
    settle();
    EXPECT_EQ(w->ComboFilter->x() + w->ComboFilter->width(), w->dbEUrl->x() + w->dbEUrl->width());
    EXPECT_EQ(w->Label5->x() + w->Label5->width() + 5, w->ComboFilter->x());
    // The edit panel keeps its height and its proportions across; the list grows both ways.
    EXPECT_EQ(w->ElasticPanel2->height(), 219);
    // How far the panel has been stretched from a width of 464. At 696 the factor would be 1.5,
    // putting the address box at 81 with a width of 603; the tolerance of 2 allows for rounding to
    // whole pixels.
    const double across = w->ElasticPanel2->width() / 464.0;
    EXPECT_NEAR(w->dbEUrl->width(), 402 * across, 2);
    EXPECT_NEAR(w->dbEUrl->x(), 54 * across, 2);
    EXPECT_EQ(w->dbEUrl->height(), 21);
    EXPECT_NEAR(w->DBGrid1->width(), w->ElasticPanel1->width(), 2);
    EXPECT_NEAR(w->DBGrid1->height(), w->ElasticPanel1->height(), 2);
    EXPECT_GT(w->DBGrid1->height(), 167);
    // Column widths are in characters and follow the grid's width in pixels: a grid of 680 gives
    // 680 / 11 = 61.8, so 62.
    EXPECT_EQ(w->qryUrl->FieldByName(QStringLiteral("Navn"))->DisplayWidth(),
              int(std::nearbyint(w->DBGrid1->width() / 11.0)));
    EXPECT_EQ(w->tblGruppe->FieldByName(QStringLiteral("KatID"))->DisplayWidth(),
              int(std::nearbyint(w->DBGrid2->width() / 9.5)));
}

// A size worked out by scaling the previous one can't recover from 0, so the list has to grow back
// from something other than its last height.
TEST_F(UrlManagerTest, TheListComesBackAfterTheLowestHeight)
{
    open();
    w->resize(w->width(), 0);
    settle();
    EXPECT_EQ(w->ElasticPanel1->height(), 0); // the list has no room at all
    EXPECT_GE(w->Panel1->y(), w->MainMenu1->height()); // the tool bar stays below the menu
    w->resize(w->width(), 600);
    settle();
    EXPECT_GT(w->ElasticPanel1->height(), 167);
    EXPECT_NEAR(w->DBGrid1->height(), w->ElasticPanel1->height(), 2);
    EXPECT_NEAR(w->DBGrid1->width(), w->ElasticPanel1->width(), 2);
}

TEST_F(UrlManagerTest, KeysMoveTheFocusAndDropANewMembership)
{
    open();
    w->DBGrid2->setFocus();
    w->tblGruppe->Append();
    EXPECT_EQ(w->tblGruppe->State(), db::dsInsert);
    // Leaving the grid backwards cancels the membership that was only begun; the count of 2 below
    // shows that nothing was stored.
    QTest::keyClick(w->DBGrid2, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w->tblGruppe->State(), db::dsBrowse);
    EXPECT_EQ(w->tblGruppe->RecordCount(), 2);
    w->DBGrid2->setFocus();
    QTest::keyClick(w->DBGrid2, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(w->DBGrid1->hasFocus());
    QTest::keyClick(w->DBGrid1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(w->ComboFilter->hasFocus());
}

} // namespace

namespace {

// The import and export dialogs through their hooks, as the dialogs will plug in.
class UrlManagerDialogsTest : public UrlManagerTest {
protected:
    // The hooks are shared by the whole program, so they are reset after each test. Otherwise
    // later windows would open with import enabled and call a lambda whose captured locals no
    // longer exist.
    ~UrlManagerDialogsTest() override { links::UrlManagerDialogs() = links::TUrlManagerDialogs(); }
};

TEST_F(UrlManagerDialogsTest, ImportClosesTheDataSetsAndOpensThemAgainWhereTheListStood)
{
    bool closedMeanwhile = false;
    links::UrlManagerDialogs().ShowImport = [&](links::TfrmUrl& w) {
        // The import writes to the tables itself, so all four data sets must be closed by the time
        // the dialog runs.
        closedMeanwhile = !w.qryUrl->Active() && !w.tblCurUrl->Active() && !w.tblGruppe->Active() && !w.tblKat->Active();
        sql(QStringLiteral("INSERT INTO URL (ID, Url, Navn) VALUES (9, 'http://i/', 'Aardvark');"
                           "INSERT INTO GRUPPE (ID, KatID, Status) VALUES (9, 3, 0)"));
        // A failing import is the harder case: the message has to be shown and the data sets
        // opened again all the same.
        throw vcl::EInOutError(QStringLiteral("Cannot open file"));
    };
    links::UrlManagerDialogs().ShowExport = [](links::TfrmUrl&) {};
    open();
    EXPECT_TRUE(w->speedImport->isEnabled());
    EXPECT_TRUE(w->Import1->isEnabled());
    EXPECT_TRUE(w->Export1->isEnabled());
    w->qryUrl->MoveBy(2); // row 3
    w->speedNewClick();   // pending: dropped by the import, its ID not given back
    w->speedImport->click();
    EXPECT_TRUE(closedMeanwhile);
    EXPECT_EQ(support::Scripted().Texts(), QStringList{QStringLiteral("Cannot open file")});
    // The same statement again, on the remembered row: the imported URL now stands first.
    EXPECT_EQ(w->qryUrl->RecNo(), 3);
    EXPECT_EQ(listRows().first(), QStringLiteral("Aardvark/News"));
    EXPECT_TRUE(w->tblKat->Active());
    EXPECT_EQ(w->tblCurUrl->State(), db::dsBrowse);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM URL WHERE ID = 4")), 0);
    // The filter keeps its entries until the lists are filled again.
    w->speedNewClick();
    // ID 4 went to the URL the import dropped and was not given back, so the next one is 5.
    EXPECT_EQ(w->dbLID->text(), QStringLiteral("5"));
}

TEST_F(UrlManagerDialogsTest, PlacementIsKeptInItsSection)
{
    open();
    w->move(40, 50);
    w->resize(600, 500);
    w->close();
    // The first window is destroyed before the file is read, so the width checked at the end can
    // only come from what was saved.
    w.reset();
    const QString ini = folder.IniFile();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("[frmUrl]")));
    open();
    EXPECT_EQ(w->width(), 600);
}

} // namespace
