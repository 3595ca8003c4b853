// Moving down from an editable grid's last row starts a new row, once.
#include "dbctrls/dbgrid.h"

#include "dbctrls_fixture.h"
#include "db/datasource.h"
#include "db/table.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class GridAppendTest : public dbctrls_test::DbTest {};

TEST_F(GridAppendTest, DownFromTheLastRowAppendsUnlessTheNewRowIsEmpty)
{
    addCategories({QStringLiteral("A"), QStringLiteral("B")});
    db::TTable table;
    table.DatabaseName = QStringLiteral("Link");
    table.TableName = QStringLiteral("KATEGORI.DB");
    db::TDataSource source;
    source.SetDataSet(&table);
    dbctrls::TDBGrid grid;
    grid.SetDataSource(&source);
    table.Open();
    grid.show();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(table.State(), db::dsBrowse);
    EXPECT_EQ(table.RecNo(), 2);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(table.State(), db::dsInsert);
    QTest::keyClick(&grid, Qt::Key_Down); // the new row is still empty: no second one
    EXPECT_EQ(table.State(), db::dsInsert);
    EXPECT_EQ(grid.Model()->rowCount(), 3);

    grid.SetReadOnly(true);
    table.Cancel();
    table.Last();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(table.State(), db::dsBrowse);
}

} // namespace
