/*
 * Tests of a single-line edit box bound to one field of a table row. The fixture joins table, data
 * source and box while the table is still closed, so each test opens the table itself and sees the
 * box fill. Keys and pastes go in at the box, and the results are read back from the table's state
 * and field. Text travels in two steps: it waits in the box until the focus leaves or the row is
 * posted, then goes to the field, and posting stores the row.
 */
#include "dbctrls/dbedit.h"
#include "dbctrls_fixture.h"
#include "db/table.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using dbctrls::TDBEdit;

class DBEditTest : public dbctrls_test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addCategories({"Alpha", "Beta"});
        table.DatabaseName = QStringLiteral("Link");
        table.TableName = QStringLiteral("KATEGORI.DB");
        source.SetDataSet(&table);
        edit.SetDataSource(&source);
        edit.SetDataField(QStringLiteral("Kategori"));
    }

    // Moves the table's cursor to the given row, counted from 1, and leaves it there.
    QString stored(int recNo)
    {
        table.SetRecNo(recNo);
        return table.FieldByName(QStringLiteral("Kategori"))->AsString();
    }

    // The order of declaration matters: members are destroyed in reverse, so the box goes before
    // the source it points to, and the source before its table.
    db::TTable table;
    db::TDataSource source;
    TDBEdit edit;
};

TEST_F(DBEditTest, ShowsItsFieldAndTypingEditsTheRow)
{
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(edit.Field(), nullptr);
    table.Open();
    EXPECT_EQ(edit.text(), QStringLiteral("Alpha"));
    table.Next();
    EXPECT_EQ(edit.text(), QStringLiteral("Beta"));

    // Position 4 is the end of "Beta", so the keys append.
    edit.setCursorPosition(4);
    QTest::keyClicks(&edit, QStringLiteral("ch"));
    EXPECT_EQ(table.State(), db::dsEdit);
    EXPECT_EQ(edit.text(), QStringLiteral("Betach"));
    // The field takes the text when the row is stored.
    EXPECT_EQ(table.FieldByName(QStringLiteral("Kategori"))->AsString(), QStringLiteral("Beta"));
    table.Post();
    EXPECT_EQ(stored(2), QStringLiteral("Betach"));

    // Esc gives back the field's value; the row stays in edit, unchanged, and is cancelled.
    QTest::keyClicks(&edit, QStringLiteral("xyz"));
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), QStringLiteral("Betach"));
    EXPECT_FALSE(edit.Modified());
    table.CheckBrowseMode();
    EXPECT_EQ(stored(2), QStringLiteral("Betach"));

    // A paste edits the row as typing does.
    QApplication::clipboard()->setText(QStringLiteral("Gamma"));
    edit.selectAll();
    edit.paste();
    EXPECT_EQ(table.State(), db::dsEdit);
    table.Post();
    EXPECT_EQ(stored(2), QStringLiteral("Gamma"));
}

TEST_F(DBEditTest, LosingTheFocusWritesTheField)
{
    table.Open();
    QWidget window;
    edit.setParent(&window);
    QLineEdit other(&window);
    other.move(0, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("!"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Kategori"))->AsString(), QStringLiteral("Alpha"));
    other.setFocus();
    // Losing the focus fills the field but does not post, so the row is still in edit and Cancel
    // can drop the change.
    EXPECT_EQ(table.FieldByName(QStringLiteral("Kategori"))->AsString(), QStringLiteral("Alpha!"));
    EXPECT_EQ(table.State(), db::dsEdit);
    table.Cancel();
    // The box is a fixture member, so it must leave the window before the window's destructor
    // deletes its children.
    edit.setParent(nullptr);
}

TEST_F(DBEditTest, TextIsCutToTheFieldsWidthInCharacters)
{
    table.Open();
    const QString fifty(50, QLatin1Char('k'));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    struct Case {
        const char* what;
        QString start;
        int cursor;
        QString typed;
        QString expected;
    };
    // The field holds 50 characters. In the second case 48 are taken, so 2 of the 10 digits fit.
    // In the third, 48 + 2 emoji make 50 characters, though 52 UTF-16 units. In the fourth, 49 + 1
    // fill the box and the second emoji is dropped whole.
    const Case cases[] = {
        {"typing at the end of a full box", fifty, 50, QStringLiteral("zz"), fifty},
        {"a paste in the middle keeps both ends", QString(40, QLatin1Char('a')) + QString(8, QLatin1Char('b')), 40,
         QStringLiteral("0123456789"), QString(40, QLatin1Char('a')) + QStringLiteral("01") + QString(8, QLatin1Char('b'))},
        {"a character beyond the UTF-16 count fits", QString(48, QLatin1Char('x')), 48, emoji + emoji,
         QString(48, QLatin1Char('x')) + emoji + emoji},
        {"a character is never split", QString(49, QLatin1Char('x')), 49, emoji + emoji, QString(49, QLatin1Char('x')) + emoji},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        table.Edit();
        table.FieldByName(QStringLiteral("Kategori"))->SetAsString(k.start);
        ASSERT_EQ(edit.text(), k.start);
        QApplication::clipboard()->setText(k.typed);
        edit.setCursorPosition(k.cursor);
        edit.paste();
        EXPECT_EQ(edit.text(), k.expected);
        table.Post();
        EXPECT_EQ(table.FieldByName(QStringLiteral("Kategori"))->AsString(), k.expected);
    }
}

TEST_F(DBEditTest, ARowThatCannotBeEditedKeepsItsText)
{
    table.ReadOnly = true;
    table.Open();
    EXPECT_TRUE(edit.isReadOnly());
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(edit.text(), QStringLiteral("Alpha"));
    EXPECT_EQ(table.State(), db::dsBrowse);
    table.Close();

    // A source that may not start edits refuses the typing too.
    table.ReadOnly = false;
    source.AutoEdit = false;
    table.Open();
    // The box does not report itself read-only here; the key is refused because the source will
    // not start an edit.
    EXPECT_FALSE(edit.isReadOnly());
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(edit.text(), QStringLiteral("Alpha"));
    EXPECT_EQ(table.State(), db::dsBrowse);
}

} // namespace
