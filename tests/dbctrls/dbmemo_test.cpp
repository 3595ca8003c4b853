/*
 * Tests of a multi-line text control bound to a text field of the current row. Typed, pasted and
 * inserted text puts the row in edit and is stored when the row is posted; Cancel shows the stored
 * text again. Line ends follow one rule: lines are joined with CR LF in Text() and in the
 * database, whichever way they came in. The fixture replaces the rows of DATA with two known ones
 * before its table is opened, and stored values are read through a second table.
 */
#include "dbctrls/dbmemo.h"
#include "dbctrls_fixture.h"
#include "db/field.h"
#include "db/table.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

using dbctrls::TDBMemo;

class DBMemoTest : public dbctrls_test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database.Execute(QStringLiteral("DELETE FROM DATA"));
        database.Execute(QStringLiteral("INSERT INTO DATA (ID, Data) VALUES (1, 'one' || char(13,10) || 'two'), (2, 'second')"));
        table.DatabaseName = QStringLiteral("Link");
        table.TableName = QStringLiteral("DATA.DB");
        source.SetDataSet(&table);
        memo.SetDataSource(&source);
        memo.SetDataField(QStringLiteral("Data"));
    }
    QString stored(int id)
    {
        db::TTable t;
        t.DatabaseName = QStringLiteral("Link");
        t.TableName = QStringLiteral("DATA.DB");
        t.Open();
        return t.FindKey({id}) ? t.FieldByName(QStringLiteral("Data"))->AsString() : QStringLiteral("<none>");
    }

    db::TTable table;
    db::TDataSource source;
    TDBMemo memo;
};

TEST_F(DBMemoTest, ShowsTheRowsLinesAndFollowsTheRow)
{
    EXPECT_TRUE(memo.isReadOnly());
    table.Open();
    EXPECT_FALSE(memo.isReadOnly());
    // CR LF counts as one break, so there are two blocks, not three.
    EXPECT_EQ(memo.document()->blockCount(), 2);
    EXPECT_EQ(memo.Text(), QStringLiteral("one\r\ntwo"));
    table.Next();
    EXPECT_EQ(memo.Text(), QStringLiteral("second"));
    table.Close();
    EXPECT_EQ(memo.toPlainText(), QString());
}

TEST_F(DBMemoTest, TypingEditsTheRowAndPostStoresCrLfLines)
{
    table.Open();
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, QStringLiteral("!"));
    EXPECT_EQ(table.State(), db::dsEdit);
    EXPECT_TRUE(memo.Modified());
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, QStringLiteral("three"));
    table.Post();
    EXPECT_EQ(stored(1), QStringLiteral("one\r\ntwo!\r\nthree"));
    EXPECT_FALSE(memo.Modified());
}

TEST_F(DBMemoTest, CancelShowsTheStoredTextAgain)
{
    table.Open();
    memo.selectAll();
    QTest::keyClicks(&memo, QStringLiteral("gone"));
    ASSERT_EQ(table.State(), db::dsEdit);
    table.Cancel();
    EXPECT_EQ(memo.Text(), QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(stored(1), QStringLiteral("one\r\ntwo"));
}

TEST_F(DBMemoTest, InsertTextEditsTheRowAndReplacesTheSelection)
{
    table.Open();
    QTextCursor c = memo.textCursor();
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor); // "one"
    memo.setTextCursor(c);
    ASSERT_TRUE(memo.InsertText(QStringLiteral("<<A>>\r\n")));
    EXPECT_EQ(table.State(), db::dsEdit);
    table.Post();
    // The insert brings its own CR LF and the one after "one" stays, which leaves an empty line
    // between.
    EXPECT_EQ(stored(1), QStringLiteral("<<A>>\r\n\r\ntwo"));
    // At the caret when nothing is selected.
    memo.moveCursor(QTextCursor::End);
    // Post ended the first edit, so this insert has to start another.
    memo.InsertText(QStringLiteral("<br>"));
    table.Post();
    EXPECT_EQ(stored(1), QStringLiteral("<<A>>\r\n\r\ntwo<br>"));
}

TEST_F(DBMemoTest, PastedLinesAreStoredWithCrLf)
{
    table.Open();
    // One CR LF and one bare LF go in; both must be stored as CR LF.
    QApplication::clipboard()->setText(QStringLiteral("a\r\nb\nc"));
    memo.moveCursor(QTextCursor::End);
    memo.paste();
    EXPECT_EQ(table.State(), db::dsEdit);
    table.Post();
    EXPECT_EQ(stored(1), QStringLiteral("one\r\ntwoa\r\nb\r\nc"));
}

TEST_F(DBMemoTest, ReadOnlyMemoNeitherEditsNorInserts)
{
    table.Open();
    memo.SetReadOnly(true);
    EXPECT_TRUE(memo.isReadOnly());
    EXPECT_FALSE(memo.InsertText(QStringLiteral("x")));
    QTest::keyClicks(&memo, QStringLiteral("y"));
    EXPECT_EQ(table.State(), db::dsBrowse);
    EXPECT_EQ(memo.Text(), QStringLiteral("one\r\ntwo"));
}

TEST_F(DBMemoTest, TabTypesATab)
{
    table.Open();
    memo.moveCursor(QTextCursor::End);
    memo.setFocus();
    // In a text control Tab can also move the focus on; here it has to reach the text.
    QTest::keyClick(&memo, Qt::Key_Tab);
    table.Post();
    EXPECT_EQ(stored(1), QStringLiteral("one\r\ntwo\t"));
}

} // namespace
