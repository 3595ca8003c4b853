/*
 * Runs a combo box that pairs each shown text with a hidden value, first on its own and then
 * filled from database rows. The plain tests build a local combo and compare its Items and Values
 * lists, its selection and its signals. The database tests share a fixture that opens a database,
 * clears one table and leaves a table object closed, so each begins with known rows. A fill needs
 * SetSourceDataSet first, which takes the index of the value field and then that of the text
 * field.
 */
#include "components/bcombo.h"

#include "db/database.h"
#include "db/datasource.h"
#include "db/query.h"
#include "db/table.h"
#include "support/program_folder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using components::TBCombo;

// The database, the table and the queries of these tests find each other by the shared name
// "Link", so that name must be the same in all of them.
class BComboDbTest : public support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        database.DatabaseName = QStringLiteral("Link");
        // The plus binds tighter than the shift, so one joined string is added to Params. It must
        // be there before Open is called.
        database.Params << QStringLiteral("PATH=") + folder.Dir() + QStringLiteral("system");
        database.Open();
        // Old rows would spoil the exact lists and the counts of 3 and 0 that the tests expect.
        database.Execute(QStringLiteral("DELETE FROM KATEGORI"));
        table.DatabaseName = QStringLiteral("Link");
        table.TableName = QStringLiteral("Kategori.DB");
        // The fill from the table relies on this index for its alphabetical order; the rows are
        // inserted as News, Art, Music.
        table.IndexName = QStringLiteral("idxKategori");
    }
    // Only the name is inserted, so the tests don't know the KatID values beforehand and look them
    // up with keyOf.
    void addCategories(const QStringList& names)
    {
        for (const QString& n : names)
            database.Execute(QStringLiteral("INSERT INTO KATEGORI (Kategori) VALUES ('%1')").arg(n));
    }
    // Reads the first row of the result as text, the form in which the combo holds its values. The
    // name should occur once in the table, or the key is not definite.
    QString keyOf(const QString& name)
    {
        db::TQuery q;
        q.DatabaseName = QStringLiteral("Link");
        q.SQL << QStringLiteral("SELECT KatID FROM KATEGORI WHERE Kategori = '%1'").arg(name);
        q.Open();
        return q.Fields(0)->AsString();
    }

    db::TDatabase database;
    db::TTable table;
    TBCombo combo;
};

TEST(BComboTest, StartsAsAnEmptyPickOnlyList)
{
    TBCombo combo;
    EXPECT_FALSE(combo.isEditable());
    EXPECT_TRUE(combo.Values.isEmpty());
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.SourceDataSet(), nullptr);
    EXPECT_FALSE(combo.FillFromDataSet());
}

TEST(BComboTest, ListOperationsKeepTheListsParallel)
{
    TBCombo combo;
    EXPECT_EQ(combo.AddValueItem(QStringLiteral("7"), QStringLiteral("Seven")), 0);
    EXPECT_EQ(combo.AddValueItem(QStringLiteral("3"), QStringLiteral("Three")), 1);
    // The order added, not sorted.
    combo.InsertValueItem(1, QStringLiteral("5"), QStringLiteral("Five"));
    // The values go from 7, 3 to 7, 5, 3 with the insert at 1, and to 0, 7, 5, 3 with this one at
    // 0.
    combo.InsertValueItem(0, QStringLiteral("0"), QStringLiteral("All"));
    EXPECT_EQ(combo.Items(), (QStringList{"All", "Seven", "Five", "Three"}));
    EXPECT_EQ(combo.Values, (QStringList{"0", "7", "5", "3"}));
    // Adding chose nothing for the user.
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.SelectedValue(), QString());

    combo.SetItemIndex(2);
    EXPECT_EQ(combo.SelectedValue(), QStringLiteral("5"));
    // An entry put before the selection keeps the same entry selected.
    combo.InsertValueItem(0, QStringLiteral("9"), QStringLiteral("Nine"));
    // Five has moved from index 2 to 3, so a selection kept by number alone would now show Seven.
    EXPECT_EQ(combo.currentText(), QStringLiteral("Five"));
    EXPECT_EQ(combo.SelectedValue(), QStringLiteral("5"));

    combo.ClearValueItems();
    EXPECT_TRUE(combo.Values.isEmpty());
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST(BComboTest, ProgramChangesSendNoChange)
{
    TBCombo combo;
    // The spy is attached before the first entry is added, so a signal from any of the four calls
    // below would be counted.
    QSignalSpy spy(&combo, &TBCombo::Change);
    combo.AddValueItem(QStringLiteral("1"), QStringLiteral("One"));
    combo.AddValueItem(QStringLiteral("2"), QStringLiteral("Two"));
    combo.SetItemIndex(1);
    combo.ClearValueItems();
    EXPECT_EQ(spy.count(), 0);
}

TEST(BComboTest, UserPickSendsChange)
{
    TBCombo combo;
    combo.AddValueItem(QStringLiteral("1"), QStringLiteral("One"));
    combo.AddValueItem(QStringLiteral("2"), QStringLiteral("Two"));
    QString seen;
    // The value is read inside the handler, which shows that the selection is already up to date
    // when Change arrives.
    QObject::connect(&combo, &TBCombo::Change, [&] { seen = combo.SelectedValue(); });
    combo.setCurrentIndex(1);
    // Qt sends activated only for a user's choice, and setCurrentIndex doesn't cause it, so the
    // test sends it by hand.
    emit combo.activated(1);
    EXPECT_EQ(seen, QStringLiteral("2"));
}

TEST_F(BComboDbTest, RefusesWhatIsNeitherTableNorQuery)
{
    db::TQuery query;
    ASSERT_TRUE(combo.SetSourceDataSet(&table, 0, 1));
    EXPECT_FALSE(combo.SetSourceDataSet(nullptr, 1, 0));
    // The earlier setting stays.
    EXPECT_EQ(combo.SourceDataSet(), &table);
    EXPECT_EQ(combo.ValueFieldIndex(), 0);
    EXPECT_EQ(combo.TextFieldIndex(), 1);
    // A query without any SQL is accepted, since the data set is only stored here and not yet
    // filled from.
    EXPECT_TRUE(combo.SetSourceDataSet(&query, 1, 0));
    EXPECT_EQ(combo.SourceDataSet(), &query);
    EXPECT_EQ(combo.ValueFieldIndex(), 1);
}

TEST_F(BComboDbTest, FillsFromATableInItsIndexOrderAndClosesIt)
{
    addCategories({"News", "Art", "Music"});
    ASSERT_TRUE(combo.SetSourceDataSet(&table, 0, 1));
    table.Open(); // open before the call: closed after it all the same
    ASSERT_TRUE(combo.FillFromDataSet());
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(combo.Items(), (QStringList{"Art", "Music", "News"}));
    EXPECT_EQ(combo.Values, (QStringList{keyOf("Art"), keyOf("Music"), keyOf("News")}));

    // A second fill gives the same lists, not doubled ones.
    ASSERT_TRUE(combo.FillFromDataSet());
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.Values.size(), 3);

    // The URL picker's filter: "All" with key 0 before the rows.
    combo.InsertValueItem(0, QStringLiteral("0"), QStringLiteral("All"));
    EXPECT_EQ(combo.Items().first(), QStringLiteral("All"));
    EXPECT_EQ(combo.Values.first(), QStringLiteral("0"));
    // With "All" in front the list is All, Art, Music, News, so index 2 is Music and its value
    // must have moved along with it.
    combo.SetItemIndex(2);
    EXPECT_EQ(combo.SelectedValue(), keyOf("Music"));
}

TEST_F(BComboDbTest, EmptyTableGivesEmptyLists)
{
    // This leftover entry shows that a fill with no rows still empties both lists and reports
    // success.
    combo.AddValueItem(QStringLiteral("1"), QStringLiteral("Old"));
    ASSERT_TRUE(combo.SetSourceDataSet(&table, 0, 1));
    EXPECT_TRUE(combo.FillFromDataSet());
    EXPECT_EQ(combo.count(), 0);
    EXPECT_TRUE(combo.Values.isEmpty());
    EXPECT_FALSE(table.Active());
}

TEST_F(BComboDbTest, FillsFromAQueryInItsOrderWithSwappedFields)
{
    addCategories({"News", "Art", "Music"});
    db::TQuery query;
    query.DatabaseName = QStringLiteral("Link");
    query.SQL << QStringLiteral("SELECT Kategori, KatID FROM KATEGORI ORDER BY Kategori DESC");
    // The SELECT puts the name in field 0 and the key in field 1, hence value index 1 and text
    // index 0.
    ASSERT_TRUE(combo.SetSourceDataSet(&query, 1, 0));
    ASSERT_TRUE(combo.FillFromDataSet());
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(combo.Items(), (QStringList{"News", "Music", "Art"}));
    EXPECT_EQ(combo.Values, (QStringList{keyOf("News"), keyOf("Music"), keyOf("Art")}));
}

TEST_F(BComboDbTest, EngineErrorsReachTheCaller)
{
    db::TQuery query;
    query.DatabaseName = QStringLiteral("Link");
    query.SQL << QStringLiteral("SELECT Nothing FROM NOWHERE");
    // The faulty SQL goes unnoticed here; the error comes when the fill runs the query.
    ASSERT_TRUE(combo.SetSourceDataSet(&query, 0, 0));
    EXPECT_ANY_THROW(combo.FillFromDataSet());
    // One row gives the fill a record to read, so the field index 5 below is really used.
    addCategories({"Art"});
    // A field index beyond the data set's fields is an error too, not a silent empty text.
    ASSERT_TRUE(combo.SetSourceDataSet(&table, 0, 5));
    EXPECT_ANY_THROW(combo.FillFromDataSet());
}

} // namespace
