#include "dbctrls/dbgrid.h"
#include "dbctrls_fixture.h"
#include "db/query.h"
#include "db/table.h"
#include "support/raw_sql.h"
#include "support/scripted.h"
#include "vcl/exceptions.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using dbctrls::TDBGrid;
using dbctrls::TDBGridModel;
using dbctrls_test::DbTest;

// Qt's model checker reports through warnings; each one fails the test that caused it.
class ModelChecker {
public:
    // The handler goes in before the tester is built, because the tester already runs checks in
    // its constructor and would otherwise report them to the old handler.
    explicit ModelChecker(QAbstractItemModel* model)
    {
        previous = qInstallMessageHandler(&ModelChecker::handler);
        tester = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    // The tester ends while the handler is still in place; then the earlier handler comes back.
    ~ModelChecker()
    {
        tester.reset();
        qInstallMessageHandler(previous);
    }

private:
    // Static because Qt takes a plain function pointer. Warnings whose category contains
    // "modeltest" fail the running test; other messages pass on to the handler found before. The
    // category pointer may be null, hence the check.
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& msg)
    {
        if (type == QtWarningMsg && QByteArray(context.category ? context.category : "").contains("modeltest"))
            ADD_FAILURE() << msg.toStdString();
        else if (previous)
            previous(type, context, msg);
    }
    // Shared by the class because the static handler has no object to ask. Two checkers must
    // therefore not live at the same time: the second would save this class's own handler as the
    // previous one.
    static inline QtMessageHandler previous = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The page list ordered by title, opened.
void openPageList(db::TQuery& query, db::TDataSource& src)
{
    query.DatabaseName = QStringLiteral("Link");
    query.SQL = QStringList{QStringLiteral("Select * from SIDE order by Title")};
    src.SetDataSet(&query);
    query.Open();
}

bool showGrid(TDBGrid& grid, db::TDataSource& src, int height)
{
    grid.SetDataSource(&src);
    grid.resize(400, height);
    grid.show();
    return QTest::qWaitForWindowExposed(&grid);
}

// A query that records which rows were asked for without moving the cursor.
class CountingQuery : public db::TQuery {
public:
    // Record numbers, counted from 1. The set is sorted, so its first and last elements give the
    // range the grid has read; repeated reads count once.
    std::set<int> asked;

protected:
    QVariant InternalValueAt(int recNo, int fieldIndex) override
    {
        asked.insert(recNo);
        return TQuery::InternalValueAt(recNo, fieldIndex);
    }
};

class DBGridTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        query.DatabaseName = QStringLiteral("Link");
        query.RequestLive = true;
        query.SQL = QStringList{QStringLiteral("Select * from SIDE order by Title")};
        source.SetDataSet(&query);
    }

    // The header texts in column order. Hidden fields have no column, so comparing the list checks
    // visibility, order and labels at once.
    QStringList titles(const TDBGrid& grid) const
    {
        QStringList out;
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            out << grid.model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }

    QString cell(const TDBGrid& grid, int row, int column) const
    {
        return grid.model()->data(grid.model()->index(row, column)).toString();
    }

    // The row's marker comes from the vertical header under a role of the model's own, not from
    // the display text.
    int indicator(const TDBGrid& grid, int row) const
    {
        return grid.model()->headerData(row, Qt::Vertical, TDBGridModel::IndicatorRole).toInt();
    }

    // The category table, open, in its primary order.
    db::TTable& openCategories()
    {
        categories.DatabaseName = QStringLiteral("Link");
        categories.TableName = QStringLiteral("KATEGORI.DB");
        categorySource.SetDataSet(&categories);
        categories.Open();
        return categories;
    }

    db::TQuery query;
    db::TDataSource source;
    db::TTable categories;
    db::TDataSource categorySource;
};

TEST_F(DBGridTest, ModelStaysConsistentThroughTheDataSetsChanges)
{
    addPages(30);
    TDBGrid grid;
    // Attached before the data source, so opening, hiding fields, inserting, deleting and closing
    // run under the checker. Declared after the grid, it is also destroyed first, while the model
    // still exists.
    ModelChecker checker(grid.model());
    grid.SetDataSource(&source);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.model()->columnCount(), 0);

    query.Open();
    EXPECT_EQ(titles(grid), (QStringList{"Id", "Title", "Comment", "File name", "Edit"}));
    EXPECT_EQ(grid.model()->rowCount(), 30);

    // Hidden fields leave the grid; a label renames the column.
    query.FieldByName(QStringLiteral("Id"))->SetVisible(false);
    query.FieldByName(QStringLiteral("File name"))->SetVisible(false);
    query.FieldByName(QStringLiteral("Edit"))->SetVisible(false);
    query.FieldByName(QStringLiteral("Title"))->SetDisplayLabel(QStringLiteral("Page title"));
    EXPECT_EQ(titles(grid), (QStringList{"Page title", "Comment"}));
    EXPECT_EQ(cell(grid, 0, 0), QStringLiteral("Page 001"));
    EXPECT_EQ(cell(grid, 29, 1), QStringLiteral("Comment 001"));

    // The new row counts before it is posted: 30 + 1 = 31, and Post leaves 31. Deleting the first
    // record brings the count back to 30 with "Page 002" on top.
    query.Last();
    query.Insert();
    EXPECT_EQ(grid.model()->rowCount(), 31);
    query.FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Inserted"));
    query.Post();
    EXPECT_EQ(grid.model()->rowCount(), 31);
    query.First();
    query.Delete();
    EXPECT_EQ(grid.model()->rowCount(), 30);
    EXPECT_EQ(cell(grid, 0, 0), QStringLiteral("Page 002"));

    // A data source switched off shows nothing; on again, everything.
    source.SetEnabled(false);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    source.SetEnabled(true);
    EXPECT_EQ(grid.model()->rowCount(), 30);

    query.Close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

TEST_F(DBGridTest, FollowsTheCurrentRowBothWays)
{
    addPages(20);
    query.Open();
    TDBGrid grid;
    grid.SetDataSource(&source);
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(indicator(grid, 0), TDBGridModel::indCurrent);

    query.Next();
    query.Next();
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(indicator(grid, 2), TDBGridModel::indCurrent);
    EXPECT_EQ(indicator(grid, 0), TDBGridModel::indNone);

    // Now the grid leads: row 7 takes the dataset to record 8.
    grid.setCurrentIndex(grid.model()->index(7, 1));
    EXPECT_EQ(query.RecNo(), 8);
    EXPECT_EQ(query.FieldByName(QStringLiteral("Title"))->AsString(), QStringLiteral("Page 008"));

    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(query.RecNo(), 9);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(query.RecNo(), 20);

    // Re-opened, the grid stands on the first row again, with the dataset.
    query.Close();
    query.Open();
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST_F(DBGridTest, AsksOnlyForTheRowsItShows)
{
    addPages(3000);
    CountingQuery counting;
    db::TDataSource src;
    openPageList(counting, src);

    TDBGrid grid;
    ASSERT_TRUE(showGrid(grid, src, 200));
    grid.grab();
    ASSERT_FALSE(counting.asked.empty());
    EXPECT_LT(*counting.asked.rbegin(), 40);
    // The rows are found as the view reaches them; nothing counts the whole result.
    const int found = grid.model()->rowCount();
    EXPECT_LT(found, 100);
    EXPECT_TRUE(grid.model()->canFetchMore(QModelIndex()));
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    EXPECT_GT(grid.model()->rowCount(), found);
    EXPECT_LT(grid.model()->rowCount(), 200);

    // Far down the grid asks for the rows there, not for those in between.
    counting.asked.clear();
    counting.SetRecNo(2500);
    grid.grab();
    EXPECT_EQ(grid.Model()->RecNoOfRow(grid.currentIndex().row()), 2500);
    ASSERT_FALSE(counting.asked.empty());
    EXPECT_GT(*counting.asked.begin(), 2450);
    EXPECT_LT(counting.asked.size(), 40u);

    // Ctrl+End goes to the dataset's last row, and then every row is known.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(counting.RecNo(), 3000);
    EXPECT_EQ(grid.Model()->RowsFound(), 3000);
    EXPECT_FALSE(grid.Model()->MayHaveMore());
    EXPECT_FALSE(grid.model()->canFetchMore(QModelIndex()));
    EXPECT_EQ(grid.Model()->RecNoOfRow(grid.currentIndex().row()), 3000);
    EXPECT_EQ(cell(grid, grid.currentIndex().row(), 1), QStringLiteral("Page 999"));
}

// The dataset's row at the top of the viewport, read from what the grid paints there.
QString topTitle(const TDBGrid& grid)
{
    const QModelIndex top = grid.indexAt(QPoint(2, 2));
    return grid.model()->data(grid.model()->index(top.row(), 1)).toString();
}

TEST_F(DBGridTest, TheModelHoldsAWindowOfRowsThatTheRowScrollBarMovesOverTheWholeDataSet)
{
    addPages(3000);
    db::TQuery pages;
    db::TDataSource src;
    openPageList(pages, src);
    TDBGrid grid;
    ModelChecker checker(grid.model());
    ASSERT_TRUE(showGrid(grid, src, 200));
    const int window = TDBGridModel::kWindow;
    QScrollBar* rows = grid.RowScrollBar();
    const QStringList titles = support::SqlColumn(folder.Database(), QStringLiteral("SELECT Title FROM SIDE ORDER BY Title"));
    ASSERT_EQ(titles.size(), 3000);
    const auto titleOf = [&](int recNo) { return titles.value(recNo - 1); };
    // A list the window holds whole scrolls with the view's own bar.
    EXPECT_FALSE(rows->isVisible());
    EXPECT_TRUE(grid.verticalScrollBar()->isVisible());

    // Walking down row by row: the model and the view's header keep a window of rows, the
    // current row stays marked and in view, and the view's top row moves by one row at most.
    grid.setFocus();
    int resets = 0;
    QObject::connect(grid.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    int top = grid.TopRecNo();
    for (int n = 1; n < 1200; ++n) {
        QTest::keyClick(&grid, Qt::Key_Down);
        ASSERT_EQ(pages.RecNo(), n + 1);
        const int row = grid.currentIndex().row();
        ASSERT_EQ(grid.Model()->RecNoOfRow(row), n + 1);
        ASSERT_EQ(grid.model()->headerData(row, Qt::Vertical, TDBGridModel::IndicatorRole).toInt(),
                  int(TDBGridModel::indCurrent));
        ASSERT_TRUE(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex())));
        ASSERT_LE(grid.model()->rowCount(), window);
        ASSERT_LE(grid.verticalHeader()->count(), window);
        ASSERT_GE(grid.TopRecNo(), top);
        ASSERT_LE(grid.TopRecNo(), top + 1);
        top = grid.TopRecNo();
    }
    EXPECT_GT(grid.Model()->Offset(), 0);
    // The window moves only when the rows come near its end: a few times over 1,200 rows.
    EXPECT_GE(resets, 2);
    EXPECT_LE(resets, 1200 / (window / 4));
    EXPECT_TRUE(rows->isVisible());
    EXPECT_EQ(rows->geometry(), QRect(grid.verticalScrollBar()->mapTo(&grid, QPoint(0, 0)), grid.verticalScrollBar()->size()));
    EXPECT_EQ(rows->value(), grid.TopRecNo() - 1);
    EXPECT_EQ(topTitle(grid), titleOf(grid.TopRecNo()));

    // Up walks back the same way.
    for (int n = 0; n < 400; ++n) {
        QTest::keyClick(&grid, Qt::Key_Up);
        ASSERT_EQ(grid.Model()->RecNoOfRow(grid.currentIndex().row()), 1199 - n);
        ASSERT_LE(grid.model()->rowCount(), window);
    }

    // At the end every row is known: the bar spans the whole dataset.
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    const int page = rows->pageStep();
    EXPECT_EQ(rows->maximum(), 3000 - page);
    EXPECT_EQ(rows->value(), grid.TopRecNo() - 1);

    // The bar shows any row at the top, with the dataset's current row left where it is.
    for (const int recNo : {1, 1500, 2999 - page, 17}) {
        rows->setValue(recNo - 1);
        EXPECT_EQ(grid.TopRecNo(), recNo);
        EXPECT_EQ(topTitle(grid), titleOf(recNo));
        EXPECT_EQ(pages.RecNo(), 3000);
        EXPECT_LE(grid.model()->rowCount(), window);
    }
    // The wheel turns the bar, three rows a notch, also beyond the window's first row.
    const auto turnWheel = [&](int delta) {
        QWheelEvent wheel(QPointF(20, 20), grid.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &wheel);
    };
    turnWheel(-120);
    EXPECT_EQ(grid.TopRecNo(), 17 + QApplication::wheelScrollLines());
    rows->setValue(1499);
    const int first = grid.Model()->Offset() + 1;
    ASSERT_GT(first, 1);
    rows->setValue(first - 1);
    ASSERT_EQ(grid.Model()->Offset() + 1, first);
    turnWheel(120);
    EXPECT_EQ(grid.TopRecNo(), first - QApplication::wheelScrollLines());
    EXPECT_EQ(topTitle(grid), titleOf(first - QApplication::wheelScrollLines()));
    rows->setValue(16);

    // A row picked there moves the dataset to it; a key then goes on from it.
    grid.setCurrentIndex(grid.indexAt(QPoint(2, 2)));
    EXPECT_EQ(pages.RecNo(), grid.TopRecNo());
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(pages.RecNo(), grid.TopRecNo() + 1);

    // Scrolled away from the current row, a key brings the view back to it.
    const int at = pages.RecNo();
    rows->setValue(2500);
    EXPECT_FALSE(grid.currentIndex().isValid());
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(pages.RecNo(), at + 1);
    EXPECT_EQ(grid.Model()->RecNoOfRow(grid.currentIndex().row()), at + 1);
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex())));
}

TEST_F(DBGridTest, RowsInsertedAndDeletedFarDownShowWhereTheyAre)
{
    addPages(3000);
    query.Open();
    TDBGrid grid;
    ModelChecker checker(grid.model());
    ASSERT_TRUE(showGrid(grid, source, 200));
    const QStringList titles = support::SqlColumn(folder.Database(), QStringLiteral("SELECT Title FROM SIDE ORDER BY Title"));
    query.SetRecNo(2000);
    ASSERT_GT(grid.Model()->Offset(), 0);
    const auto currentRow = [&] { return grid.currentIndex().row(); };
    ASSERT_EQ(cell(grid, currentRow(), 1), titles[1999]);

    // The new row shows where the cursor stood, the rows below one further down.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Insert);
    ASSERT_EQ(query.State(), db::dsInsert);
    const int row = currentRow();
    EXPECT_EQ(indicator(grid, row), TDBGridModel::indInserting);
    EXPECT_EQ(cell(grid, row, 1), QString());
    EXPECT_EQ(cell(grid, row + 1, 1), titles[1999]);
    EXPECT_EQ(cell(grid, row - 1, 1), titles[1998]);
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex())));
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(query.State(), db::dsBrowse);
    EXPECT_EQ(query.RecNo(), 2000);
    EXPECT_EQ(cell(grid, currentRow(), 1), titles[1999]);

    // Deleted, the next row takes its place.
    support::Scripted().Reset();
    support::Scripted().PushAnswer(vcl::mrOk);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(query.RecNo(), 2000);
    EXPECT_EQ(grid.Model()->RecNoOfRow(currentRow()), 2000);
    EXPECT_EQ(cell(grid, currentRow(), 1), titles[2000]);
    EXPECT_EQ(cell(grid, currentRow() - 1, 1), titles[1998]);
    EXPECT_LE(grid.model()->rowCount(), TDBGridModel::kWindow);
}

TEST_F(DBGridTest, ACellTypedIntoStaysOpenOverScrollingAndGoesIntoItsRowWhenTheWindowMoves)
{
    addPages(3000);
    query.Open();
    TDBGrid grid;
    ASSERT_TRUE(showGrid(grid, source, 200));
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    query.SetRecNo(2000);
    ASSERT_TRUE(grid.RowScrollBar()->isVisible());
    grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), 1));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, &grid);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Typed"));

    // A few rows: the cell stays open and the row untouched, so Escape still drops the text.
    grid.RowScrollBar()->setValue(grid.RowScrollBar()->value() + 3);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(query.State(), db::dsBrowse);

    // Far away the window moves: the text goes into its row first.
    grid.RowScrollBar()->setValue(10);
    EXPECT_EQ(query.State(), db::dsEdit);
    EXPECT_EQ(query.RecNo(), 2000);
    EXPECT_EQ(query.FieldByName(QStringLiteral("Title"))->AsString(), QStringLiteral("Typed"));
}

TEST_F(DBGridTest, EditableCellsWriteTheirFieldAndReadOnlyGridsRefuse)
{
    addCategories({"Alpha", "Beta", "Gamma"});
    db::TTable& table = openCategories();

    TDBGrid grid;
    grid.SetDataSource(&categorySource);
    QAbstractItemModel* m = grid.model();
    ASSERT_EQ(titles(grid), (QStringList{"KatID", "Kategori"}));
    // The key the table assigns cannot be typed over.
    EXPECT_FALSE(m->flags(m->index(1, 0)) & Qt::ItemIsEditable);
    ASSERT_TRUE(m->flags(m->index(1, 1)) & Qt::ItemIsEditable);

    EXPECT_TRUE(m->setData(m->index(1, 1), QStringLiteral("Beta two")));
    EXPECT_EQ(table.State(), db::dsEdit);
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("Beta two"));
    EXPECT_EQ(indicator(grid, 1), TDBGridModel::indEditing);

    // Moving to another row stores the edit.
    grid.setCurrentIndex(m->index(0, 1));
    EXPECT_EQ(table.State(), db::dsBrowse);
    EXPECT_EQ(table.RecNo(), 1);
    table.SetRecNo(2);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Kategori"))->AsString(), QStringLiteral("Beta two"));

    grid.SetReadOnly(true);
    EXPECT_FALSE(m->flags(m->index(2, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(2, 1), QStringLiteral("No")));
    EXPECT_EQ(table.State(), db::dsBrowse);
    EXPECT_EQ(cell(grid, 2, 1), QStringLiteral("Gamma"));
}

TEST_F(DBGridTest, ACellBeingTypedIntoGoesWithItsRowWhenTheRowIsSettledElsewhere)
{
    addCategories({"Alpha", "Beta"});
    db::TTable& table = openCategories();
    TDBGrid grid;
    grid.SetDataSource(&categorySource);
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    // Typed into a cell: the editor holds the text, the row is still as it was.
    const auto type = [&](int row, const QString& text) {
        grid.setCurrentIndex(grid.model()->index(row, 1));
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, &grid);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    };
    type(1, QStringLiteral("Beta two"));
    table.CheckBrowseMode(); // a button or the window's closing settles the row
    EXPECT_EQ(table.State(), db::dsBrowse);
    const auto names = [&] {
        return support::SqlColumn(folder.Database(), QStringLiteral("SELECT Kategori FROM KATEGORI ORDER BY KatID"));
    };
    EXPECT_EQ(names(), (QStringList{"Alpha", "Beta two"}));
    // The same text is no change: a deletion refused while the cell is open leaves the row
    // browsed, not edited.
    table.BeforeDelete = [](db::TDataSet&) { vcl::Abort(); };
    type(0, QStringLiteral("Alpha"));
    EXPECT_THROW(table.Delete(), vcl::EAbort);
    EXPECT_EQ(table.State(), db::dsBrowse);
    // A navigator's insert button takes no focus: the row typed into is stored, the grid keeps
    // the focus, and what is typed next goes into the new row.
    table.BeforeDelete = nullptr;
    type(1, QStringLiteral("Beta"));
    table.Insert();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &grid);
    grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), 1));
    QTest::keyClicks(&grid, QStringLiteral("G"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("amma"));
    table.CheckBrowseMode();
    EXPECT_EQ(names(), (QStringList{"Alpha", "Beta", "Gamma"}));
}

TEST_F(DBGridTest, KeysInsertCancelAndDeleteWithTheQuestion)
{
    addPages(3);
    query.Open();
    TDBGrid grid;
    grid.SetDataSource(&source);
    grid.show();
    // Now on record 2, so the inserted row appears at grid row 1 and "Page 002" moves down to row
    // 2.
    query.Next();

    QTest::keyClick(&grid, Qt::Key_Insert);
    ASSERT_EQ(query.State(), db::dsInsert);
    // The new row shows where the cursor stood, marked as inserted; the rows below move down.
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(indicator(grid, 1), TDBGridModel::indInserting);
    EXPECT_EQ(cell(grid, 1, 1), QString());
    EXPECT_EQ(cell(grid, 2, 1), QStringLiteral("Page 002"));
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(query.State(), db::dsBrowse);
    EXPECT_EQ(grid.model()->rowCount(), 3);

    struct Case {
        int answer;
        int rowsAfter;
    };
    // The passes build on each other: Cancel keeps the 3 rows, then Ok takes one of them. The
    // answer is queued before the key press because the question is asked and answered inside it,
    // and Reset drops the box recorded by the pass before.
    for (const Case k : {Case{vcl::mrCancel, 3}, Case{vcl::mrOk, 2}}) {
        support::Scripted().Reset();
        support::Scripted().PushAnswer(k.answer);
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(support::Scripted().Boxes.size(), 1);
        EXPECT_EQ(support::Scripted().Boxes[0].Text, QStringLiteral("Delete record?"));
        EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtConfirmation);
        EXPECT_EQ(support::Scripted().Boxes[0].Buttons, vcl::mbOKCancel);
        EXPECT_EQ(query.RecordCount(), k.rowsAfter);
        EXPECT_EQ(grid.model()->rowCount(), k.rowsAfter);
    }

    // A read-only grid leaves the rows alone.
    grid.SetReadOnly(true);
    QTest::keyClick(&grid, Qt::Key_Insert);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(query.State(), db::dsBrowse);
    EXPECT_EQ(query.RecordCount(), 2);
}

TEST_F(DBGridTest, ColumnWidthsComeFromDisplayWidthsAndKeepTheUsersWidth)
{
    addPages(5);
    TDBGrid grid;
    grid.SetDataSource(&source);
    query.Open();
    db::TField* title = query.FieldByName(QStringLiteral("Title"));
    title->SetDisplayWidth(30);
    const int c = 1;
    ASSERT_EQ(grid.model()->headerData(c, Qt::Horizontal).toString(), QStringLiteral("Title"));
    EXPECT_EQ(grid.columnWidth(c), grid.ColumnWidthFor(30, QStringLiteral("Title")));
    EXPECT_GT(grid.ColumnWidthFor(30, QStringLiteral("Title")), grid.ColumnWidthFor(10, QStringLiteral("Title")));

    // A width the user drags survives the list being run again...
    grid.horizontalHeader()->resizeSection(c, 77);
    query.Close();
    query.Open();
    // The same 30 as before is no change, so the dragged 77 pixels stay; 12 differs and replaces
    // them.
    title->SetDisplayWidth(30);
    EXPECT_EQ(grid.columnWidth(c), 77);
    // ...until the program sets another display width.
    title->SetDisplayWidth(12);
    EXPECT_EQ(grid.columnWidth(c), grid.ColumnWidthFor(12, QStringLiteral("Title")));
}

} // namespace

TEST_F(DBGridTest, MovingTheRowRepaintsItsIndicatorsWithoutLayingOutEveryRow)
{
    addPages(200);
    db::TQuery query;
    db::TDataSource src;
    openPageList(query, src);
    TDBGrid grid;
    ASSERT_TRUE(showGrid(grid, src, 300));
    grid.setFocus();

    // A header change would make the view lay out and repaint all its rows; a reset or a
    // change of every row's values would repaint them all too.
    int headerChanges = 0, resets = 0, wideChanges = 0;
    QObject::connect(grid.model(), &QAbstractItemModel::headerDataChanged, [&] { ++headerChanges; });
    QObject::connect(grid.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(grid.model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) { wideChanges += to.row() > from.row(); });
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown}) {
        const int before = query.RecNo();
        QTest::keyClick(&grid, key);
        EXPECT_NE(query.RecNo(), before);
        const int row = grid.currentIndex().row();
        EXPECT_EQ(row, query.RecNo() - 1);
        EXPECT_EQ(grid.model()->headerData(row, Qt::Vertical, TDBGridModel::IndicatorRole).toInt(),
                  int(TDBGridModel::indCurrent));
        EXPECT_EQ(grid.model()->headerData(before - 1, Qt::Vertical, TDBGridModel::IndicatorRole).toInt(),
                  int(TDBGridModel::indNone));
    }
    EXPECT_EQ(headerChanges, 0);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(wideChanges, 0);
}
