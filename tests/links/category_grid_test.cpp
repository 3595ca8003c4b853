// The Url Manager's category grid: the drop-down that floats over the focused KatID cell, the
// keys it takes over from the grid, and the choice stored in the membership row.
#include "url_manager_fixture.h"

#include "components/valcombo.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "links/category_grid.h"
#include "support/raw_sql.h"
#include "support/scripted.h"
#include "win/beep.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using CategoryGridTest = links_test::UrlManagerTest;

// Puts the focus in the grid on the KatID cell of the current membership.
void enterKatId(links::TfrmUrl& w)
{
    w.DBGrid2->setFocus(Qt::TabFocusReason);
    const QModelIndex cell = w.DBGrid2->model()->index(w.DBGrid2->currentIndex().row() < 0 ? 0 : w.DBGrid2->currentIndex().row(), 0);
    w.DBGrid2->setCurrentIndex(cell);
    w.DBGrid2->repaint();
    QApplication::processEvents();
}

TEST_F(CategoryGridTest, TheDropDownFloatsOverTheFocusedKatIdCell)
{
    open();
    ASSERT_TRUE(w->DBGrid2->IsLookupColumn(0));
    EXPECT_FALSE(w->DBGrid2->IsLookupColumn(1)); // Status
    enterKatId(*w);
    ASSERT_TRUE(w->DBLookupCombo1->isVisible());
    const QRect cell = w->DBGrid2->CurrentCellRect();
    EXPECT_EQ(w->DBLookupCombo1->pos(), w->DBGrid2->pos() + cell.topLeft());
    EXPECT_EQ(w->DBLookupCombo1->width(), cell.width());
    EXPECT_EQ(w->DBLookupCombo1->currentText(), QStringLiteral("Unsorted"));
    // Leaving the column hides it.
    w->DBGrid2->setCurrentIndex(w->DBGrid2->model()->index(0, 1));
    EXPECT_FALSE(w->DBLookupCombo1->isVisible());
    // The cells show the names of their categories.
    EXPECT_EQ(w->DBGrid2->CategoryName(2), QStringLiteral("Books"));
    EXPECT_EQ(w->DBGrid2->CategoryName(99), QString());
}

TEST_F(CategoryGridTest, AChoiceInTheDropDownIsStoredInTheMembership)
{
    open(); // Alpha: Unsorted, Books
    enterKatId(*w);
    w->DBLookupCombo1->setFocus();
    QTest::keyClick(w->DBLookupCombo1, Qt::Key_Up); // Unsorted -> News
    EXPECT_EQ(w->tblGruppe->State(), db::dsEdit);
    EXPECT_TRUE(w->SpeedUndoRec->isEnabled());
    w->DBGrid1->setFocus(); // leaving writes the choice; moving the list stores it
    w->qryUrl->Last();
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = 1 AND KatID = 3")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = 1 AND KatID = 1")), 0);
}

TEST_F(CategoryGridTest, TypedCharactersGoToTheDropDownAndTabMovesOn)
{
    open();
    enterKatId(*w);
    const int beeps = win::MessageBeepCount();
    QTest::keyClick(w->DBGrid2, Qt::Key_N);
    EXPECT_TRUE(w->DBLookupCombo1->hasFocus());
    EXPECT_TRUE(w->FComboEntered);
    // The letter chooses the category by its name; the membership is to store its KatID.
    EXPECT_EQ(win::MessageBeepCount(), beeps);
    EXPECT_EQ(w->DBLookupCombo1->currentText(), QStringLiteral("News"));
    EXPECT_EQ(w->tblGruppe->State(), db::dsEdit);

    // Tab leaves the drop-down for the grid, which is sent one more Tab: the Status column.
    QTest::keyPress(w->DBLookupCombo1, Qt::Key_Tab);
    EXPECT_TRUE(w->DBGrid2->hasFocus());
    QTest::keyRelease(w->DBGrid2, Qt::Key_Tab);
    EXPECT_FALSE(w->FComboEntered);
    EXPECT_EQ(w->DBGrid2->currentIndex().column(), 1);
    EXPECT_FALSE(w->DBLookupCombo1->isVisible());
    w->qryUrl->Last(); // moving the list stores the membership
    EXPECT_EQ(support::SqlColumn(folder.Database(), QStringLiteral("SELECT KatID FROM GRUPPE WHERE ID = 1 ORDER BY KatID")),
              (QStringList{"2", "3"}));
}

TEST_F(CategoryGridTest, AddingAMembershipInTheGrid)
{
    open();
    w->qryUrl->Last(); // gamma: Books only
    enterKatId(*w);
    w->tblGruppe->Append();
    EXPECT_EQ(w->tblGruppe->FieldByName(QStringLiteral("KatID"))->AsInteger(), 1);
    EXPECT_EQ(w->tblGruppe->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_EQ(w->DBLookupCombo1->currentText(), QStringLiteral("Unsorted"));
    w->tblGruppe->Post();
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = 3")), 2);
    EXPECT_TRUE(w->SpeedDelCat->isEnabled()); // now more than one
}

TEST_F(CategoryGridTest, EscapeGivesTheCategoryBackAndThenCancelsTheRow)
{
    // The drop-down is the KatID cell's editor: the first Escape gives the stored category back
    // and hands the keys back to the grid, a further one cancels the membership row's edit.
    struct Case {
        const char* name;
        bool newRow;   // a membership inserted in the grid, else Alpha's first one edited
        bool fromList; // the category chosen in the open list, else by typing its first letter
    };
    for (const Case k : {Case{"edited, typed", false, false}, Case{"edited, from the list", false, true},
                         Case{"new, typed", true, false}, Case{"new, from the list", true, true}}) {
        SCOPED_TRACE(k.name);
        open(); // Alpha: Unsorted, Books
        enterKatId(*w);
        if (k.newRow)
            QTest::keyClick(w->DBGrid2, Qt::Key_Insert);
        const int rows = w->DBGrid2->model()->rowCount();
        if (k.fromList) {
            QTest::mouseClick(w->DBLookupCombo1, Qt::LeftButton);
            ASSERT_TRUE(w->DBLookupCombo1->view()->isVisible());
            QTest::keyClick(w->DBLookupCombo1->view(), Qt::Key_Up); // Unsorted -> News
            QTest::keyClick(w->DBLookupCombo1->view(), Qt::Key_Return);
        } else {
            QTest::keyClick(w->DBGrid2, Qt::Key_N);
        }
        ASSERT_TRUE(w->DBLookupCombo1->hasFocus());
        ASSERT_EQ(w->DBLookupCombo1->currentText(), QStringLiteral("News"));
        const db::TDataSetState editing = k.newRow ? db::dsInsert : db::dsEdit;
        ASSERT_EQ(w->tblGruppe->State(), editing);

        QTest::keyClick(w->DBLookupCombo1, Qt::Key_Escape);
        EXPECT_EQ(w->DBLookupCombo1->currentText(), QStringLiteral("Unsorted"));
        EXPECT_EQ(w->tblGruppe->FieldByName(QStringLiteral("KatID"))->AsInteger(), 1);
        EXPECT_EQ(w->tblGruppe->State(), editing);
        EXPECT_TRUE(w->DBGrid2->hasFocus());
        EXPECT_TRUE(w->DBLookupCombo1->isVisible());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(w->tblGruppe->State(), db::dsBrowse);
        EXPECT_EQ(w->DBGrid2->model()->rowCount(), k.newRow ? rows - 1 : rows);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(support::SqlColumn(folder.Database(), QStringLiteral("SELECT KatID FROM GRUPPE WHERE ID = 1 ORDER BY KatID")),
                  (QStringList{"1", "2"}));
        // The grid has the keys again: Tab moves one column on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(w->DBGrid2->currentIndex().column(), 1);
        w.reset();
    }
}

// gamma's only membership deleted in the grid: the grid is left without a row.
void emptyGamma(links::TfrmUrl& w)
{
    w.qryUrl->Last(); // gamma: Books only
    enterKatId(w);
    QTest::keyClick(w.DBGrid2, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(w.DBGrid2->model()->rowCount(), 0);
}

TEST_F(CategoryGridTest, WithoutARowThereIsNoCellAndNoDropDown)
{
    // The drop-down belongs to the current KatID cell: when the grid's rows are rebuilt without
    // one, it goes, however the last row went.
    struct Case {
        const char* name;
        std::function<void(links::TfrmUrl&)> loseTheRow; // starts with a new row in the focused grid
    };
    const Case cases[] = {
        {"Escape in the grid", [](links::TfrmUrl& w) { QTest::keyClick(w.DBGrid2, Qt::Key_Escape); }},
        {"Escape twice in the drop-down",
         [](links::TfrmUrl& w) {
             QTest::keyClick(w.DBGrid2, Qt::Key_N);
             QTest::keyClick(w.DBLookupCombo1, Qt::Key_Escape);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }},
        {"Shift+Tab in the grid", [](links::TfrmUrl& w) { QTest::keyClick(w.DBGrid2, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"Shift+Tab in the drop-down",
         [](links::TfrmUrl& w) {
             QTest::keyClick(w.DBGrid2, Qt::Key_N);
             QTest::keyClick(w.DBLookupCombo1, Qt::Key_Backtab, Qt::ShiftModifier);
         }},
        {"Undo", [](links::TfrmUrl& w) { w.SpeedUndoRec->click(); }},
        {"Delete in the grid",
         [](links::TfrmUrl& w) {
             w.tblGruppe->Post();
             enterKatId(w);
             QTest::keyClick(w.DBGrid2, Qt::Key_Delete, Qt::ControlModifier);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sql(QStringLiteral("DELETE FROM GRUPPE WHERE ID = 3; INSERT INTO GRUPPE (ID, KatID, Status) VALUES (3, 2, 0)"));
        open();
        emptyGamma(*w);
        EXPECT_FALSE(w->DBLookupCombo1->isVisible());
        QTest::keyClick(w->DBGrid2, Qt::Key_Insert); // a new membership
        ASSERT_EQ(w->tblGruppe->State(), db::dsInsert);
        ASSERT_TRUE(w->DBLookupCombo1->isVisible());
        ASSERT_EQ(w->DBLookupCombo1->currentText(), QStringLiteral("Unsorted"));

        k.loseTheRow(*w);
        settle();
        EXPECT_EQ(w->tblGruppe->State(), db::dsBrowse);
        EXPECT_EQ(w->DBGrid2->model()->rowCount(), 0);
        EXPECT_FALSE(w->DBLookupCombo1->isVisible());
        EXPECT_TRUE(w->isVisible());
        w.reset();
    }
}

TEST_F(CategoryGridTest, ANewMembershipOverAnEmptyGridShowsUnsorted)
{
    // The grid without a row shows no drop-down: a new membership is started in the grid, by
    // Insert, by Down or by New; the drop-down then stands over the new row's KatID cell.
    struct Case {
        const char* name;
        std::function<void(links::TfrmUrl&)> start;
    };
    const Case cases[] = {
        {"Insert", [](links::TfrmUrl& w) { QTest::keyClick(w.DBGrid2, Qt::Key_Insert); }},
        {"Down", [](links::TfrmUrl& w) { QTest::keyClick(w.DBGrid2, Qt::Key_Down); }},
        // The drop-down's own start of the edit, as a click on it opens its list; its notice
        // brings the new row's category.
        {"the drop-down's list",
         [](links::TfrmUrl& w) {
             w.DBLookupCombo1->showPopup();
             EXPECT_TRUE(w.DBLookupCombo1->view()->isVisible());
             EXPECT_EQ(w.DBLookupCombo1->currentText(), QStringLiteral("Unsorted"));
             w.DBLookupCombo1->hidePopup();
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sql(QStringLiteral("DELETE FROM GRUPPE WHERE ID = 3; INSERT INTO GRUPPE (ID, KatID, Status) VALUES (3, 2, 0)"));
        open();
        emptyGamma(*w);
        k.start(*w);
        settle();
        ASSERT_EQ(w->tblGruppe->State(), db::dsInsert);
        EXPECT_EQ(w->tblGruppe->FieldByName(QStringLiteral("KatID"))->AsInteger(), 1);
        EXPECT_EQ(w->DBLookupCombo1->currentText(), QStringLiteral("Unsorted"));
        EXPECT_EQ(w->DBGrid2->model()->rowCount(), 1);
        w->DBGrid2->setFocus();
        w->DBGrid2->repaint();
        EXPECT_TRUE(w->DBLookupCombo1->isVisible());
        // Leaving stores it: gamma is in Unsorted now.
        w->qryUrl->First();
        EXPECT_EQ(number(QStringLiteral("SELECT KatID FROM GRUPPE WHERE ID = 3")), 1);
        w.reset();
    }
}

// What the import did, as the list shows it once the dialog is closed.
struct ImportCase {
    const char* name;
    const char* statements;
};
void PrintTo(const ImportCase& k, std::ostream* out) { *out << k.name; }

class CategoryGridAfterImport : public links_test::UrlManagerTest, public ::testing::WithParamInterface<ImportCase> {
protected:
    ~CategoryGridAfterImport() override { links::UrlManagerDialogs() = links::TUrlManagerDialogs(); }
};

TEST_P(CategoryGridAfterImport, AnEmptyGridShowsNoDropDown)
{
    links::UrlManagerDialogs().ShowImport = [this](links::TfrmUrl&) { sql(QString::fromLatin1(GetParam().statements)); };
    open();
    enterKatId(*w);
    // A new membership being chosen in the drop-down: the import drops it.
    QTest::keyClick(w->DBGrid2, Qt::Key_Insert);
    QTest::keyClick(w->DBGrid2, Qt::Key_B);
    ASSERT_TRUE(w->DBLookupCombo1->hasFocus());
    ASSERT_EQ(w->DBLookupCombo1->currentText(), QStringLiteral("Books"));
    w->speedImport->click();
    settle();
    EXPECT_EQ(support::Scripted().Texts(), QStringList()); // the closed row takes no choice
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM GRUPPE")), 0);
    EXPECT_TRUE(listRows().isEmpty());
    EXPECT_EQ(w->DBGrid2->model()->rowCount(), 0);
    EXPECT_FALSE(w->DBLookupCombo1->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Imports, CategoryGridAfterImport,
                         ::testing::Values(ImportCase{"UrlWithoutMemberships", "DELETE FROM GRUPPE"},
                                           ImportCase{"EmptyList", "DELETE FROM GRUPPE; DELETE FROM URL"}),
                         [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

} // namespace
