// The data-aware check box and radio group on TEMPLATE.DB's Boolean and small-integer fields.
#include "dbctrls/dbcheckbox.h"
#include "dbctrls/dbradiogroup.h"
#include "dbctrls_fixture.h"
#include "db/field.h"
#include "db/table.h"

#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using dbctrls::TDBCheckBox;
using dbctrls::TDBRadioGroup;

// Binds a check box to Mail and a radio group to Head through one data source, and checks both
// directions: the table's row sets what the controls show, and a click puts the table into edit
// state and writes the field. Two rows are stored, one with values that the controls can show and
// one with a NULL Head and Mail off. The controls are bound while the table is closed, so it is
// the opening that fills them.
class DBChoiceTest : public dbctrls_test::DbTest {
protected:
    void SetUp() override
    {
        // Has to come first: it opens the database that the statements below run on.
        DbTest::SetUp();
        database.Execute(QStringLiteral("DELETE FROM TEMPLATE"));
        database.Execute(QStringLiteral("INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd) "
                                        "VALUES (1, 3, 2, 3, 53, 1, 'A', 0), (2, 3, 7, NULL, 53, 0, 'B', 1)"));
        table.DatabaseName = QStringLiteral("Link");
        table.TableName = QStringLiteral("TEMPLATE.DB");
        source.SetDataSet(&table);
        check.SetDataSource(&source);
        check.SetDataField(QStringLiteral("Mail"));
        // The second list holds the stored values in the order of the captions, so Head = 3 is
        // button 1.
        radio.SetItems({"Heading 2", "Heading 3", "Heading 4"}, {"2", "3", "4"});
        radio.SetDataSource(&source);
        radio.SetDataField(QStringLiteral("Head"));
        table.Open();
    }
    QString field(const char* name) { return table.FieldByName(QLatin1String(name))->AsString(); }

    // Members are destroyed in reverse order, so the controls go before the source and the table
    // they are bound to.
    db::TTable table;
    db::TDataSource source;
    TDBCheckBox check;
    TDBRadioGroup radio;
};

TEST_F(DBChoiceTest, ShowTheRowsValues)
{
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(radio.ItemIndex(), 1);
    table.Next();
    EXPECT_FALSE(check.isChecked());
    // A value that no button stores checks none.
    EXPECT_EQ(radio.ItemIndex(), -1);
}

TEST_F(DBChoiceTest, CheckBoxClickEditsTheRowAndWritesTheField)
{
    check.click();
    EXPECT_EQ(table.State(), db::dsEdit);
    EXPECT_FALSE(check.isChecked());
    EXPECT_FALSE(table.FieldByName(QStringLiteral("Mail"))->AsBoolean());
    check.click();
    EXPECT_TRUE(table.FieldByName(QStringLiteral("Mail"))->AsBoolean());
    // Cancel drops the edit, and the box must return to the stored Mail = 1 by itself.
    table.Cancel();
    EXPECT_TRUE(check.isChecked());
}

TEST_F(DBChoiceTest, CheckBoxOnATextFieldUsesItsValues)
{
    TDBCheckBox text;
    text.ValueChecked = QStringLiteral("A");
    text.ValueUnchecked = QStringLiteral("Off");
    text.SetDataSource(&source);
    text.SetDataField(QStringLiteral("Heading"));
    EXPECT_TRUE(text.isChecked()); // "A"
    // Unchecking writes ValueUnchecked, so the text "A" becomes "Off" in the row being edited.
    text.click();
    EXPECT_EQ(field("Heading"), QStringLiteral("Off"));
    EXPECT_FALSE(text.isChecked());
}

TEST_F(DBChoiceTest, RadioClickWritesTheButtonsValue)
{
    QTest::mouseClick(radio.Button(2), Qt::LeftButton);
    EXPECT_EQ(table.State(), db::dsEdit);
    EXPECT_EQ(field("Head"), QStringLiteral("4"));
    EXPECT_EQ(radio.ItemIndex(), 2);
    // The row's old value, 3, was button 1; it has to give way to the clicked one.
    EXPECT_FALSE(radio.Button(1)->isChecked());
    table.Post();
    // Reads the row again after Post, so the 4 comes from the table and not from the edit buffer.
    table.First();
    EXPECT_EQ(field("Head"), QStringLiteral("4"));
}

TEST_F(DBChoiceTest, ReadOnlyTableKeepsTheShownValues)
{
    table.Close();
    table.ReadOnly = true;
    table.Open();
    // A click toggles a check box on its own; when the table refuses the edit, the control has to
    // put the old state back.
    check.click();
    QTest::mouseClick(radio.Button(0), Qt::LeftButton);
    EXPECT_EQ(table.State(), db::dsBrowse);
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(radio.ItemIndex(), 1);
}

TEST_F(DBChoiceTest, NoDataSourceShowsNothing)
{
    // The source stays attached; closing its table is enough to clear both controls.
    table.Close();
    EXPECT_FALSE(check.isChecked());
    EXPECT_EQ(radio.ItemIndex(), -1);
}

} // namespace
