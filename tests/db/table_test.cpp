// Tables: orders, positions, key lookups, linked tables and the engine's refusals.
#include "db_fixture.h"

#include "db/datasource.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/exceptions.h"

#include <gmock/gmock.h>

using namespace db;
using dbtest::Column;
using dbtest::ErrorOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The tests count on the rows the base fixture starts with: URL ids 1 to 3, which sort by address
// as 2, 3, 1; categories 1 Unsorted, 2 Boats, 3 cars, 4 Planes; and four GRUPPE rows (ID, KatID):
// (1,1), (2,2), (2,3), (3,3). Changing those rows shifts nearly every position and id expected
// below.
class TableTest : public dbtest::DbTest {
protected:
    // The table comes back closed, so a test can still set ReadOnly, IndexFieldNames or a master
    // link before it calls Open. Without an index name the table keeps its primary key order.
    std::unique_ptr<TTable> table(const char* name, const char* index = nullptr)
    {
        auto t = std::make_unique<TTable>();
        t->DatabaseName = QStringLiteral("Link");
        t->TableName = QString::fromLatin1(name);
        if (index)
            t->IndexName = QString::fromLatin1(index);
        return t;
    }
    // Adds n URLs with ids from first on, named u<id>, in one transaction.
    void addUrls(int first, int n)
    {
        // The recursion starts at first and stops at first + n - 1, so (10, 200) gives ids 10 to
        // 209. The starting SELECT has no condition, so even n = 0 would insert one row. The two
        // arg calls fill only %1 and %2 and leave %05d to SQLite's printf, whose zero padding
        // makes the addresses sort in id order.
        exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM s WHERE i < %2) "
                            "INSERT INTO URL (ID, Url, Navn) SELECT i, printf('http://u%05d/', i), 'u' || i FROM s")
                 .arg(first)
                 .arg(first + n - 1));
    }
};

} // namespace

TEST_F(TableTest, OrdersByThePrimaryKeyANamedIndexOrIndexFields)
{
    auto url = table("url.db");
    url->Open();
    EXPECT_THAT(Column(*url, QStringLiteral("ID")), ElementsAre("1", "2", "3"));
    url->IndexName = QStringLiteral("UrlIndex");
    EXPECT_THAT(Column(*url, QStringLiteral("ID")), ElementsAre("2", "3", "1"));
    // Choosing the order by fields on an open table drops the index name, so the two settings
    // never compete, and the rows are in id order again.
    url->IndexFieldNames = QStringLiteral("ID");
    EXPECT_TRUE(url->IndexName.get().isEmpty());
    EXPECT_THAT(Column(*url, QStringLiteral("ID")), ElementsAre("1", "2", "3"));
    // Both refused assignments must leave the open table in its former order, which the
    // IndexFields check after them confirms.
    EXPECT_THROW(url->IndexName = QStringLiteral("NoSuchIndex"), vcl::EDatabaseError);
    EXPECT_THROW(url->IndexFieldNames = QStringLiteral("Merknad"), vcl::EDatabaseError);
    EXPECT_EQ(url->IndexFields(), QStringList{QStringLiteral("ID")});

    // Category names sort without regard to case; blank names come first.
    exec(QStringLiteral("INSERT INTO KATEGORI (Kategori) VALUES (NULL), ('apples'), (NULL)"));
    // The insert above hands out KatID 5 and 7 to the blank names and 6 to apples.
    auto kat = table("Kategori.DB", "idxKategori");
    kat->Open();
    EXPECT_THAT(Column(*kat, QStringLiteral("Kategori")),
                ElementsAre("", "", "apples", "Boats", "cars", "Planes", "Unsorted"));
    // And backwards the same, through the blanks.
    QStringList back;
    kat->Last();
    // Bof turns true only when Prior fails on the first row, so that row is still collected before
    // the loop ends.
    while (!kat->Bof()) {
        back.prepend(kat->FieldByName(QStringLiteral("KatID"))->AsString());
        kat->Prior();
    }
    // Rows 5 and 7 share the same blank key. Walking back has to break that tie by KatID just as
    // walking forward does, or one of them would be skipped or visited twice.
    EXPECT_THAT(back, ElementsAre("5", "7", "6", "2", "3", "4", "1"));
}

TEST_F(TableTest, WalksBothWaysWithItsFlagsAndPositions)
{
    // With ids 1 to 3 and 10 to 209 there are 203 rows, and from the fourth row on the id is the
    // position plus 6. The expectations below follow from this: position 151 holds id 157,
    // position 100 holds id 106.
    addUrls(10, 200);
    auto url = table("URL");
    url->Open();
    EXPECT_TRUE(url->Bof());
    EXPECT_FALSE(url->Eof());
    EXPECT_EQ(url->RecNo(), 1);
    EXPECT_EQ(url->MoveBy(150), 150);
    EXPECT_EQ(url->RecNo(), 151);
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 157);
    // MoveBy returns the steps really taken, not those asked for: from row 151 only 52 are left to
    // row 203. Going back, -500 is cut to -202 in the same way.
    EXPECT_EQ(url->MoveBy(1000), 52);
    EXPECT_TRUE(url->Eof());
    // Next at the end is harmless: the cursor stays on the last row and its number does not run
    // past the count.
    url->Next();
    EXPECT_EQ(url->RecNo(), 203);
    EXPECT_EQ(url->RecordCount(), 203);
    EXPECT_EQ(url->MoveBy(-500), -202);
    EXPECT_TRUE(url->Bof());
    url->SetRecNo(100);
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 106);
    url->Last();
    EXPECT_TRUE(url->Eof());
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 209);
    // The position of a row found by key is worked out when asked for.
    ASSERT_TRUE(url->FindKey({57}));
    EXPECT_EQ(url->RecNo(), 57 - 6);

    // Rows by position without moving the cursor.
    EXPECT_EQ(url->ValueAt(1, 0).toInt(), 1);
    // ValueAt counts rows from 1 and fields from 0, so this is the Url of the 200th row, id 206.
    EXPECT_EQ(url->ValueAt(200, 1).toString(), QLatin1String("http://u00206/"));
    EXPECT_EQ(url->ValueAt(130, 0).toInt(), 136);
    // The neighbours on both sides of row 130 are read in turn, so a lookup that continues from
    // the row read last is tried in both directions.
    EXPECT_EQ(url->ValueAt(131, 0).toInt(), 137);
    EXPECT_EQ(url->ValueAt(129, 0).toInt(), 135);
    // A row number past the end gives an invalid value instead of an error, and the cursor is
    // still on id 57 after all these reads.
    EXPECT_FALSE(url->ValueAt(204, 0).isValid());
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 57);
}

TEST_F(TableTest, LastThenPriorReachesEveryRowDownToTheFirst)
{
    addUrls(10, 200); // 203 rows: ids 1 to 3, then 10 to 209
    auto url = table("URL");
    url->Open();
    url->Last();
    EXPECT_EQ(url->RecNo(), 203);
    QList<int> ids;
    int expectedRecNo = 203;
    // The number is compared on every step, so a position that drifts while the cursor walks back
    // from the end shows at the row where it happens, not only in the final list.
    while (!url->Bof()) {
        EXPECT_EQ(url->RecNo(), expectedRecNo);
        ids.prepend(url->FieldByName(QStringLiteral("ID"))->AsInteger());
        url->Prior();
        // Bof comes only when a step back finds no row before the first.
        if (url->Bof())
            EXPECT_EQ(expectedRecNo, 1);
        else
            --expectedRecNo;
    }
    // The step that set Bof did not leave the first row, so its number and fields can still be
    // read.
    EXPECT_EQ(url->RecNo(), 1);
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    QList<int> all{1, 2, 3};
    for (int id = 10; id <= 209; ++id)
        all << id;
    EXPECT_EQ(ids, all);
}

TEST_F(TableTest, FindKeySettlesAPendingEditAndStaysPutWhenNothingIsFound)
{
    auto url = table("URL.DB", "UrlIndex");
    url->Open();
    // In UrlIndex order the table opens on id 2, so this edit belongs to a different row from the
    // one searched for next. FindKey has to post it before it moves.
    url->Edit();
    url->FieldByName(QStringLiteral("Navn"))->SetAsString(QStringLiteral("renamed"));
    EXPECT_TRUE(url->FindKey({QStringLiteral("http://b.example/")}));
    EXPECT_EQ(url->State(), dsBrowse);
    EXPECT_EQ(value(QStringLiteral("SELECT Navn FROM URL WHERE ID = 2")).toString(), QLatin1String("renamed"));
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);

    EXPECT_FALSE(url->FindKey({QStringLiteral("http://B.example/")})); // addresses are exact
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    // The failed search must not disturb the place in the order either: after id 3 the next
    // address is that of id 1.
    url->Next();
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);

    auto kat = table("KATEGORI", "idxKategori");
    kat->Open();
    EXPECT_TRUE(kat->FindKey({QStringLiteral("CARS")})); // names are not
    EXPECT_EQ(kat->FieldByName(QStringLiteral("KatID"))->AsInteger(), 3);
    // An empty key is the nameless row's key.
    EXPECT_FALSE(kat->FindKey({QString()}));
    exec(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (9, NULL)"));
    kat->Refresh();
    // A null variant, a null string and an empty string all have to find the row whose name is
    // stored as NULL.
    for (const QVariant& blank : {QVariant(), QVariant(QString()), QVariant(QStringLiteral(""))}) {
        kat->First();
        EXPECT_TRUE(kat->FindKey({blank}));
        EXPECT_EQ(kat->FieldByName(QStringLiteral("KatID"))->AsInteger(), 9);
    }
    auto gruppe = table("Gruppe.DB");
    gruppe->IndexFieldNames = QStringLiteral("KatID");
    gruppe->Open();
    // Two rows have KatID 3, those of ID 2 and ID 3. FindKey stops on the first of them.
    EXPECT_TRUE(gruppe->FindKey({3}));
    EXPECT_EQ(gruppe->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_FALSE(gruppe->FindKey({4}));
    // Text that cannot be a number is an error for an integer key, not merely a key that is not
    // found.
    EXPECT_THROW(gruppe->FindKey({QStringLiteral("three")}), vcl::EDatabaseError);
}

TEST_F(TableTest, BookmarksReturnToTheirRow)
{
    auto url = table("URL", "UrlIndex");
    url->Open();
    url->Next();
    // By address the rows run 2, 3, 1, so the mark is on id 3 and Last then moves to id 1. After
    // the return, Next must reach id 1 again, which shows that the bookmark restores the place in
    // the order and not just the field values.
    TBookmark mark = url->GetBookmark();
    url->Last();
    EXPECT_TRUE(url->BookmarkValid(mark));
    url->GotoBookmark(mark);
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    url->Next();
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    exec(QStringLiteral("DELETE FROM URL WHERE ID = 3"));
    EXPECT_FALSE(url->BookmarkValid(mark));
    // The jump to a deleted row throws and leaves the cursor where it was, on id 1.
    EXPECT_THROW(url->GotoBookmark(mark), vcl::EDatabaseError);
    url->FreeBookmark(mark);
    EXPECT_TRUE(mark.IsNull());
    url->GotoBookmark(mark); // a released bookmark goes nowhere
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
}

TEST_F(TableTest, APostedRowIsCurrentWithItsAssignedKey)
{
    auto kat = table("KATEGORI.DB", "idxKategori");
    kat->Open();
    kat->Append();
    kat->FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Bikes"));
    kat->Post();
    // The key is assigned by the database during Post, so the table has to read it back. Bikes
    // also sorts before Boats, so the appended row becomes the first one.
    EXPECT_EQ(kat->FieldByName(QStringLiteral("KatID"))->AsInteger(), 5);
    kat->Next();
    EXPECT_EQ(kat->FieldByName(QStringLiteral("Kategori"))->AsString(), QLatin1String("Boats"));
    kat->Prior();
    kat->Prior();
    EXPECT_TRUE(kat->Bof());
    EXPECT_EQ(kat->FieldByName(QStringLiteral("Kategori"))->AsString(), QLatin1String("Bikes"));
    EXPECT_EQ(kat->RecNo(), 1);

    // An edit that moves the row in the order keeps the cursor on it.
    kat->FindKey({QStringLiteral("Bikes")});
    kat->Edit();
    kat->FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Zeppelins"));
    kat->Post();
    // Renamed, the row goes from first to last of five, and the cursor follows it by key rather
    // than staying at position 1.
    EXPECT_EQ(kat->RecNo(), 5);
    kat->Next();
    EXPECT_TRUE(kat->Eof());

    // Deleting moves on to the next row, or back from the last.
    kat->Delete();
    // Zeppelins was the last row, so its deletion falls back to Unsorted. Boats, deleted next from
    // the top, gives way to cars after it.
    EXPECT_EQ(kat->FieldByName(QStringLiteral("Kategori"))->AsString(), QLatin1String("Unsorted"));
    kat->First();
    kat->Delete();
    EXPECT_EQ(kat->FieldByName(QStringLiteral("Kategori"))->AsString(), QLatin1String("cars"));
    EXPECT_EQ(kat->RecordCount(), 3);
    kat->Append();
    kat->FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Hmm"));
    kat->Post();
    EXPECT_EQ(kat->FieldByName(QStringLiteral("KatID"))->AsInteger(), 6); // 5 is not given out again
}

TEST_F(TableTest, ALinkedTableFollowsItsMasterUntilTheLinkIsCleared)
{
    auto url = table("URL.DB");
    url->Open();
    TDataSource dsUrl;
    dsUrl.SetDataSet(url.get());
    auto gruppe = table("GRUPPE.DB");
    // The index field is the detail's side of the link and MasterFields the master's side: rows
    // are shown where GRUPPE.ID equals the ID of the current URL row.
    gruppe->IndexFieldNames = QStringLiteral("ID");
    gruppe->MasterSource = &dsUrl;
    gruppe->MasterFields = QStringLiteral("ID");
    gruppe->Open();
    EXPECT_THAT(Column(*gruppe, QStringLiteral("KatID")), ElementsAre("1"));
    url->Next();
    EXPECT_THAT(Column(*gruppe, QStringLiteral("KatID")), ElementsAre("2", "3"));
    EXPECT_EQ(gruppe->RecordCount(), 2);

    // A new row belongs to the master's row; a pending one is stored when the master moves.
    gruppe->Append();
    // Append fills the linked field from the master's current row, so only KatID has to be set for
    // a complete membership.
    EXPECT_EQ(gruppe->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    gruppe->FieldByName(QStringLiteral("KatID"))->SetAsInteger(4);
    url->Next();
    // Moving the master posts the pending (2,4) before the detail changes its range, so ID 2 now
    // has the three rows 2, 3 and 4.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = 2")).toInt(), 3);
    EXPECT_THAT(Column(*gruppe, QStringLiteral("KatID")), ElementsAre("3"));

    // A new master row has no details; setting its key brings them.
    url->Append();
    EXPECT_TRUE(gruppe->IsEmpty());
    // The detail follows the master's field as it is set, before the new master row is posted.
    // Cancel then drops that row, so no second row with id 2 is ever stored.
    url->FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
    EXPECT_EQ(gruppe->RecordCount(), 3);
    url->Cancel();

    // Cleared, the link keeps the current row and the table holds every row again.
    url->First();
    gruppe->First();
    gruppe->MasterSource = nullptr;
    EXPECT_EQ(gruppe->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    url->Last();
    EXPECT_EQ(gruppe->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    // All memberships are counted again: the four from the start and the one added above.
    EXPECT_EQ(gruppe->RecordCount(), 5);
    gruppe->MasterSource = &dsUrl;
    EXPECT_THAT(Column(*gruppe, QStringLiteral("KatID")), ElementsAre("3"));

    // A disabled source leaves the detail where it is; enabling it brings the detail along.
    dsUrl.SetEnabled(false);
    url->First();
    EXPECT_EQ(gruppe->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    dsUrl.SetEnabled(true);
    EXPECT_EQ(gruppe->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);

    // A source that goes away takes the link with it.
    auto dsOther = std::make_unique<TDataSource>();
    dsOther->SetDataSet(url.get());
    gruppe->MasterSource = dsOther.get();
    dsOther.reset();
    // The table must not keep a pointer to the destroyed source. Reopened, it has no link left to
    // apply and holds all five rows.
    EXPECT_EQ(gruppe->MasterSource.get(), nullptr);
    gruppe->Close();
    gruppe->Open();
    EXPECT_EQ(gruppe->RecordCount(), 5);
}

TEST_F(TableTest, ALinkedTableFollowsAMasterThatRunsAgainOrChangesWhileItsControlsAreOff)
{
    // The master is a query that runs again when the category moves (its controls off meanwhile).
    auto kat = table("KATEGORI.DB");
    kat->Open();
    TDataSource dsKat;
    dsKat.SetDataSet(kat.get());
    TQuery urls;
    urls.DatabaseName = QStringLiteral("Link");
    // The :KatID parameter takes its value from the category row, which makes a chain of three:
    // category 1 gives URLs from id 1 on, category 2 those from id 2 on, and the memberships
    // follow the first URL of the result.
    urls.SQL = QStringList{QStringLiteral("Select * from \"URL.DB\" where ID >= :KatID order by ID")};
    urls.DataSource = &dsKat;
    urls.Open();
    TDataSource dsUrl;
    dsUrl.SetDataSet(&urls);
    auto gruppe = table("GRUPPE.DB");
    gruppe->IndexFieldNames = QStringLiteral("ID");
    gruppe->MasterSource = &dsUrl;
    gruppe->MasterFields = QStringLiteral("ID");
    gruppe->Open();
    EXPECT_THAT(Column(*gruppe, QStringLiteral("KatID")), ElementsAre("1"));
    kat->Next();
    // This has to hold before the detail is looked at: if the query had not run again, the next
    // check would say nothing about the link.
    ASSERT_EQ(urls.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_THAT(Column(*gruppe, QStringLiteral("KatID")), ElementsAre("2", "3"));

    // The same for a master closed and opened again between DisableControls and EnableControls.
    urls.DataSource = nullptr;
    urls.ParamByName(QStringLiteral("KatID"))->SetAsInteger(3);
    urls.DisableControls();
    urls.Close();
    urls.Open();
    // The detail has to catch up here at the latest. If it missed the reopening it would still
    // show the members of id 2.
    urls.EnableControls();
    ASSERT_EQ(urls.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_THAT(Column(*gruppe, QStringLiteral("KatID")), ElementsAre("3"));
}

TEST_F(TableTest, AMissingTableIsNamed)
{
    auto none = table("NOSUCH.DB");
    // The message repeats the name as the program gave it, extension and letter case included,
    // whether the table never existed or was dropped.
    EXPECT_EQ(ErrorOf([&] { none->Open(); }), QStringLiteral("Table does not exist: NOSUCH.DB"));
    exec(QStringLiteral("DROP TABLE HTMLKAT"));
    auto kat = table("HtmlKat.DB");
    EXPECT_EQ(ErrorOf([&] { kat->Open(); }), QStringLiteral("Table does not exist: HtmlKat.DB"));
    EXPECT_FALSE(kat->Active());
}

TEST_F(TableTest, ATableLockedByAnotherProgramRefusesToStore)
{
    auto url = table("URL.DB");
    url->Open();
    // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it until the ROLLBACK below, so
    // the Post in between cannot get it.
    exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO URL (ID, Url, Navn) VALUES (50, 'x', 'y')"));
    url->Edit();
    url->FieldByName(QStringLiteral("Navn"))->SetAsString(QStringLiteral("mine"));
    EXPECT_THAT(ErrorOf([&] { url->Post(); }).toStdString(), HasSubstr("Table is locked: URL.DB"));
    // A refused Post leaves the row in edit state with its text, so the user can try again or
    // cancel.
    EXPECT_EQ(url->State(), dsEdit);
    // Reading goes on meanwhile.
    url->Cancel();
    // Last ends on id 3 and not on 50, because the other side's insert is not committed and stays
    // invisible to this table.
    url->Last();
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    exec(QStringLiteral("ROLLBACK"));
    url->Edit();
    url->FieldByName(QStringLiteral("Navn"))->SetAsString(QStringLiteral("mine"));
    url->Post();
    EXPECT_EQ(value(QStringLiteral("SELECT Navn FROM URL WHERE ID = 3")).toString(), QLatin1String("mine"));
}

TEST_F(TableTest, ReadOnlyTablesRefuseChanges)
{
    auto kat = table("KATEGORI");
    kat->ReadOnly = true;
    kat->Open();
    // Edit, Append and Delete are called through member pointers, so each way into a change is
    // refused by itself and none of them leaves the table in an edit or insert state.
    for (auto change : {&TDataSet::Edit, &TDataSet::Append, &TDataSet::Delete})
        EXPECT_THAT(ErrorOf([&] { ((*kat).*change)(); }).toStdString(), HasSubstr("read-only"));
    EXPECT_EQ(kat->State(), dsBrowse);
}

TEST_F(TableTest, RefreshReadsChangesOfOthersAndStaysOnTheRow)
{
    auto url = table("URL.DB");
    url->Open();
    url->Next();
    exec(QStringLiteral("UPDATE URL SET Navn = 'outside' WHERE ID = 2; DELETE FROM URL WHERE ID = 1"));
    url->Refresh();
    EXPECT_EQ(url->FieldByName(QStringLiteral("Navn"))->AsString(), QLatin1String("outside"));
    // The cursor stayed on id 2, but with id 1 gone that row is now the first, so the number is
    // worked out anew.
    EXPECT_EQ(url->RecNo(), 1);
    exec(QStringLiteral("DELETE FROM URL WHERE ID = 2"));
    url->Refresh();
    // When the current row itself has been deleted, Refresh settles on the row that follows it.
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    // An edit starts from the stored row, not from what was read before.
    exec(QStringLiteral("UPDATE URL SET Merknad = 'fresh' WHERE ID = 3"));
    url->Edit();
    EXPECT_EQ(url->FieldByName(QStringLiteral("Merknad"))->AsString(), QLatin1String("fresh"));
    url->Cancel();
}

TEST_F(TableTest, AGridLearnsWhenTheRowsChangeAndSeesTheRowBeingEdited)
{
    auto url = table("URL.DB", "UrlIndex");
    url->Open();
    quint64 seen = url->ChangeCount();
    // Each call compares with the count seen by the previous call and then remembers the new one,
    // so every check below covers only the steps since the last check.
    auto changed = [&] {
        const bool c = url->ChangeCount() != seen;
        seen = url->ChangeCount();
        return c;
    };
    url->Next();
    url->FindKey({QStringLiteral("http://c.example/")});
    url->Edit();
    // Moving the cursor and starting an edit leave the set of rows as it was, so they must not
    // count as a change; a grid would otherwise reload on every step.
    EXPECT_FALSE(changed());
    url->FieldByName(QStringLiteral("Navn"))->SetAsString(QStringLiteral("typed"));
    // Row 3 in address order is id 1, the one being edited, and field 2 is Navn. Its value comes
    // from the unposted edit, while row 2 still shows what is stored.
    EXPECT_EQ(url->ValueAt(3, 2).toString(), QLatin1String("typed"));
    EXPECT_EQ(url->ValueAt(2, 2).toString(), QLatin1String("Beta"));
    url->Post();
    EXPECT_TRUE(changed());
    url->Delete();
    EXPECT_TRUE(changed());
    url->Refresh();
    // Refresh counts as a change even though nothing was altered since the deletion.
    EXPECT_TRUE(changed());
    EXPECT_EQ(url->ValueAt(2, 2).toString(), QLatin1String("Beta"));
    EXPECT_FALSE(url->ValueAt(3, 2).isValid());
}
