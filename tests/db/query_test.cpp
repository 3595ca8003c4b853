// Queries: the program's SQL, parameters, forward-only and live results.
#include "db_fixture.h"

#include "db/datasource.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/exceptions.h"

#include <gmock/gmock.h>

#include <functional>

using namespace db;
using dbtest::Column;
using dbtest::ErrorOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class QueryTest : public dbtest::DbTest {
protected:
    // The query is returned closed, so a test can still set RequestLive, UniDirectional or
    // parameters. The object name "qry" is there because error messages begin with it, as in "qry:
    // Parameter 'ID' not found".
    std::unique_ptr<TQuery> query(const QStringList& sql)
    {
        auto q = std::make_unique<TQuery>();
        q->setObjectName(QStringLiteral("qry"));
        q->DatabaseName = QStringLiteral("Link");
        q->SQL = sql;
        return q;
    }
    // Rows are read from the first one wherever the query stands, and it is left at the end. Cells
    // are joined by "|" as display text, so a logical field appears as "True" or "False".
    QStringList rows(TQuery& q)
    {
        QStringList out;
        q.First();
        while (!q.Eof()) {
            QStringList cols;
            for (int i = 0; i < q.FieldCount(); ++i)
                cols << q.Fields(i)->AsString();
            out << cols.join(QLatin1Char('|'));
            q.Next();
        }
        return out;
    }
};

} // namespace

TEST_F(QueryTest, TheProgramsStatementsRunAsWritten)
{
    // The template's Skille value 53 is the ID of an HTML row, which the second statement joins
    // on. Of the four CAT2TMPT rows, the one with category 99 finds no partner and the repeated
    // (1, 2) is merged by DISTINCT, so two rows are expected.
    exec(QStringLiteral("INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd)"
                        " VALUES (1, 2, 2, 3, 53, 0, 'My links', 1);"
                        "INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (1, 4), (1, 2), (1, 99), (1, 2);"));
    // The statements name tables in several ways: quoted with ".DB", bare, and in any mix of
    // capitals, and all have to reach the same tables. Where "*" is used, the expected rows also
    // show that no fold column is given out.
    const struct {
        QStringList sql;
        QVariantList params; // by position
        QStringList expected;
    } cases[] = {
        {{"SELECT D.ID, D.Url, D.Navn, D1.KatID, D2.Kategori",
          "FROM \"URL.DB\" D, \"GRUPPE.DB\" D1, \"KATEGORI.DB\" D2", "WHERE (D1.ID = D.ID)",
          "AND (D1.KatID = :Kat) AND (D2.KatID=D1.KatID)", "ORDER BY D.Navn,D.ID, D.Url, D1.KatID, D2.Kategori"},
         {3},
         {"2|http://a.example/|alpha|3|cars", "3|http://b.example/|Beta|3|cars"}},
        {{"SELECT DISTINCT D.ID, D.\"Index\", D.ListeType, D.Head, D.Skille, D.Mail, D.Heading, D.ListeInd, D1.Html, "
          "D2.Title",
          "FROM \"TEMPLATE.DB\" D, \"HTML.DB\" D1, \"SIDE.DB\" D2", "WHERE",
          "(D.ID=:ID) AND (D1.ID = D.Skille) AND (D2.Id = D.ID)",
          "ORDER BY D.ID, D.\"Index\", D.ListeType, D.Head, D.Skille, D.Mail, D.Heading, D.ListeInd, D1.Html, "
          "D2.Title"},
         {1},
         {"1|2|2|3|53|False|My links|True|<hr>|Links"}},
        {{"SELECT DISTINCT D.TmpltID, D.CatID, D1.KatID, D1.Kategori", "FROM \"CAT2TMPT.DB\" D, \"KATEGORI.DB\" D1",
          "WHERE", "(D.TmpltID=:ID) AND (D1.KatID = D.CatID)", "ORDER BY D1.Kategori,D.TmpltID, D.CatID, D1.KatID"},
         {1},
         {"1|2|2|Boats", "1|4|4|Planes"}},
        {{"SELECT DISTINCT D.ID, D.KatID, D.Status, D1.Kategori", "FROM \"GRUPPE.DB\" D, \"KATEGORI.DB\" D1", "WHERE",
          "(D.ID=:ID) AND (D1.KatID = D.KatID)", "ORDER BY D1.Kategori"},
         {2},
         {"2|2|0|Boats", "2|3|5|cars"}},
        {{"Select * from \"Kategori.DB\"", "Order by Kategori"}, {}, {"2|Boats", "3|cars", "4|Planes", "1|Unsorted"}},
        {{"Select * from SIDE where Comment like :F order by TITLE"},
         {QStringLiteral("%LINK%")},
         {"1|Links|my links|/web/links.htm|2"}},
        {{"Select * from Html where KatID = 12"}, {}, {"53|12|Rule|<hr>|1"}},
        {{"Select * from \"Html.DB\" where KatID = :ID order by Name"}, {1}, {"1|1|Heading 1|<h1></h1>|1"}},
        {{"Select * from cat2tmpt where TmpltID = 1 and cat2tmpt.CatID =4"}, {}, {"1|4"}},
        {{"Select * from HtmlKat order by Kategori"}, {}, {"1|Headings", "12|Separators"}},
    };
    for (const auto& c : cases) {
        auto q = query(c.sql);
        const std::vector<TParam*> params = q->Params();
        // The count is asserted before the loop because the values are assigned by index; a
        // parameter that was missed in the text would otherwise mean reading past the end.
        ASSERT_EQ(int(params.size()), c.params.size()) << c.sql.join(' ').toStdString();
        for (int i = 0; i < c.params.size(); ++i)
            params[i]->SetValue(c.params[i]);
        q->Open();
        EXPECT_EQ(rows(*q), c.expected) << c.sql.join(' ').toStdString();
    }
}

TEST_F(QueryTest, DeleteStatementsRunWithLiteralsOrParameters)
{
    exec(QStringLiteral("INSERT INTO DATA (ID, Data) VALUES (5, 'text'), (6, 'other')"));
    auto del = query({QStringLiteral("Delete from data where ID = 5")});
    del->ExecSQL();
    EXPECT_EQ(del->RowsAffected(), 1);
    EXPECT_EQ(count(QStringLiteral("DATA")), 1);

    // Here the table name stands in single quotes, which in SQL mark a string, and it still has to
    // be taken as a table. The parameter is found as "id" and as "ID", so its name is matched
    // without regard to case.
    auto delGruppe = query({QStringLiteral("delete from 'Gruppe.DB' where ID=:ID")});
    delGruppe->ParamByName(QStringLiteral("id"))->SetAsInteger(2);
    delGruppe->ExecSQL();
    EXPECT_EQ(delGruppe->RowsAffected(), 2);
    // The statement runs again with a new value and needs no closing in between. GRUPPE starts
    // with four rows: two go with ID 2, one goes with ID 3, and one is left.
    delGruppe->ParamByName(QStringLiteral("ID"))->SetAsInteger(3);
    delGruppe->ExecSQL();
    EXPECT_EQ(count(QStringLiteral("GRUPPE")), 1);

    // The statement replaced by one line and run again.
    del->SQL.clear();
    // The text is changed through the list itself and not by assigning a new one, and the next run
    // must still notice it. RowsAffected is then 0, the result of this run, and not the 1 of the
    // first delete.
    del->SQL.append(QStringLiteral("Delete from template where ID = 6"));
    del->ExecSQL();
    EXPECT_EQ(del->RowsAffected(), 0);
    // URL 1 exists already, so the engine refuses the insert, and the refusal must arrive as the
    // message "Key violation.".
    auto insert = query({QStringLiteral("insert into \"URL.DB\" (ID, Url, Navn) values (1, 'x', 'y')")});
    EXPECT_THAT(ErrorOf([&] { insert->ExecSQL(); }).toStdString(), HasSubstr("Key violation."));
}

TEST_F(QueryTest, AParameterFollowsTheSourcesCurrentRow)
{
    auto urls = query({QStringLiteral("Select * from URL order by Navn")});
    TDataSource dsUrl;
    dsUrl.SetDataSet(urls.get());
    auto cats = query({QStringLiteral("SELECT D1.Kategori FROM \"GRUPPE.DB\" D, \"KATEGORI.DB\" D1"),
                       QStringLiteral("WHERE (D.ID=:ID) AND (D1.KatID = D.KatID) ORDER BY D1.Kategori")});
    cats->DataSource = &dsUrl;
    // No value was set for :ID and the closed source has no row to give one, so opening fails and
    // names the parameter.
    EXPECT_THAT(ErrorOf([&] { cats->Open(); }).toStdString(), HasSubstr("ID")); // the source is closed
    urls->Open();
    cats->Open();
    int opens = 0;
    // The counter is attached after the first opening, so it counts only the runs caused by moving
    // the source: two calls of Next, two runs.
    cats->AfterOpen = [&](TDataSet&) { ++opens; };
    EXPECT_THAT(Column(*cats, QStringLiteral("Kategori")), ElementsAre("Boats", "cars")); // alpha, ID 2
    urls->Next();
    EXPECT_THAT(Column(*cats, QStringLiteral("Kategori")), ElementsAre("cars")); // Beta, ID 3
    urls->Next();
    EXPECT_THAT(Column(*cats, QStringLiteral("Kategori")), ElementsAre("Unsorted")); // Gamma, ID 1
    EXPECT_EQ(opens, 2);
    // A value set by the program wins over the source.
    cats->ParamByName(QStringLiteral("ID"))->SetAsInteger(2);
    urls->First();
    EXPECT_THAT(Column(*cats, QStringLiteral("Kategori")), ElementsAre("Boats", "cars"));
    // The last URL is Gamma with ID 1, which has one category. Two records here mean that the
    // value 2 set by the program still holds after the source has moved.
    urls->Last();
    EXPECT_EQ(cats->RecordCount(), 2);
}

TEST_F(QueryTest, AParameterFollowsASourceThatRanAgainWithItsControlsOff)
{
    // A chain: the category moves, the URL list runs again, the memberships follow the new URL.
    auto kat = query({QStringLiteral("Select KatID from KATEGORI order by KatID")});
    TDataSource dsKat;
    dsKat.SetDataSet(kat.get());
    auto urls = query({QStringLiteral("Select * from URL where ID >= :KatID order by ID")});
    urls->DataSource = &dsKat;
    TDataSource dsUrl;
    dsUrl.SetDataSet(urls.get());
    auto cats = query({QStringLiteral("SELECT D.KatID FROM \"GRUPPE.DB\" D WHERE D.ID = :ID ORDER BY D.KatID")});
    cats->DataSource = &dsUrl;
    kat->Open();
    urls->Open();
    cats->Open();
    int opens = 0;
    cats->AfterOpen = [&](TDataSet&) { ++opens; };
    EXPECT_THAT(Column(*cats, QStringLiteral("KatID")), ElementsAre("1"));
    kat->Next();
    ASSERT_EQ(urls->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_THAT(Column(*cats, QStringLiteral("KatID")), ElementsAre("2", "3"));
    // One step of the category causes one run at the end of the chain, although the query in
    // between closes, opens and finds its first row on the way.
    EXPECT_EQ(opens, 1);
    // A layout notice that leaves the URL where it was runs nothing again.
    urls->FieldByName(QStringLiteral("Navn"))->SetDisplayWidth(20);
    EXPECT_EQ(opens, 1);
}

TEST_F(QueryTest, AForwardOnlyQueryKeepsNoRowsAndCannotGoBack)
{
    // This gives 51 memberships, for IDs 10 to 60, all in category 4, so the ID on row n is n + 9.
    exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM s WHERE i < 60) "
                        "INSERT INTO GRUPPE (ID, KatID, Status) SELECT i, 4, 0 FROM s"));
    auto q = query({QStringLiteral("SELECT D.ID FROM \"GRUPPE.DB\" D WHERE D.KatID = :Kat ORDER BY D.ID")});
    q->UniDirectional = true;
    q->ParamByName(QStringLiteral("Kat"))->SetAsInteger(4);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 51); // counted without walking
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 10);
    q->First(); // still on the first row: allowed
    q->Next();
    q->Next();
    EXPECT_EQ(q->RecNo(), 3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 12);
    // Both ways back are refused, First as well now that the query has left its first row. The
    // check of the ID below shows that a refused call leaves the query on its row.
    EXPECT_THAT(ErrorOf([&] { q->Prior(); }).toStdString(), HasSubstr("unidirectional"));
    EXPECT_THAT(ErrorOf([&] { q->First(); }).toStdString(), HasSubstr("unidirectional"));
    EXPECT_THROW(q->GetBookmark(), vcl::EDatabaseError);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 12);
    // The walk has reached row 3, so counting starts there. The Next that meets the end brings no
    // new row and adds 0, which makes the total 51.
    int n = 3;
    while (!q->Eof()) {
        q->Next();
        n += q->Eof() ? 0 : 1;
    }
    EXPECT_EQ(n, 51);
    // At the end the last row stays current, so its fields can still be read.
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 60);
    // Closing and opening is the way back to the first row for a forward-only query, because the
    // statement then runs from its start.
    q->Close();
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 10);
}

TEST_F(QueryTest, ALiveResultWritesItsTableAndKeepsTheRowsInPlace)
{
    auto q = query({QStringLiteral("Select * from SIDE order by TITLE")});
    // RequestLive has to be set before Open, which decides whether the result can be written. This
    // statement qualifies: one table, plain columns, no DISTINCT.
    q->RequestLive = true;
    q->Open();
    ASSERT_TRUE(q->CanModify());
    EXPECT_THAT(Column(*q, QStringLiteral("Title")), ElementsAre("About", "Links"));
    q->First();
    q->Edit();
    q->FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Zebra"));
    q->Post();
    EXPECT_EQ(value(QStringLiteral("SELECT Title FROM SIDE WHERE Id = 2")).toString(), QLatin1String("Zebra"));
    // By its new title the row belongs after "Links", but it stays first: a change is written to
    // the table while the order of the open result is kept.
    EXPECT_THAT(Column(*q, QStringLiteral("Title")), ElementsAre("Zebra", "Links"));

    q->Append();
    q->FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Appended"));
    q->Post();
    // The program gave no Id. The engine assigned 3 and the result took it over, which it needs in
    // order to find the row for later changes.
    EXPECT_EQ(q->FieldByName(QStringLiteral("Id"))->AsInteger(), 3);
    EXPECT_THAT(Column(*q, QStringLiteral("Title")), ElementsAre("Zebra", "Links", "Appended"));
    EXPECT_EQ(q->RecordCount(), 3);

    // A bookmark finds the same page again after the query ran anew.
    q->First();
    q->Next();
    TBookmark mark = q->GetBookmark();
    q->Close();
    q->Open();
    // Only running the query again sorts the rows, so "Appended" now comes first and "Zebra" last.
    EXPECT_THAT(Column(*q, QStringLiteral("Title")), ElementsAre("Appended", "Links", "Zebra"));
    q->GotoBookmark(mark);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Title"))->AsString(), QLatin1String("Links"));
    q->FreeBookmark(mark);

    // After a delete the query stands on the row that followed, here "Zebra", and RecordCount goes
    // down without a new run.
    q->Delete();
    EXPECT_EQ(q->FieldByName(QStringLiteral("Title"))->AsString(), QLatin1String("Zebra"));
    EXPECT_EQ(count(QStringLiteral("SIDE")), 2);
    EXPECT_EQ(q->RecordCount(), 2);
}

TEST_F(QueryTest, ALiveResultKeepsItsRowWhenTheKeyChangesAndNeedsEveryRequiredField)
{
    // The key of URL.DB is the row's own number in the file: a changed key moves the row.
    auto q = query({QStringLiteral("Select * from \"URL.DB\" order by ID")});
    q->RequestLive = true;
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("ID"))->SetAsInteger(10);
    q->Post();
    // The bookmark is taken after the key went from 1 to 10 and has to carry the new key.
    TBookmark mark = q->GetBookmark();
    q->Edit();
    q->FieldByName(QStringLiteral("Navn"))->SetAsString(QStringLiteral("Renamed"));
    q->Post();
    // The second edit must look for the row under ID 10. Had the result kept the old key 1, this
    // update would have found no row.
    EXPECT_EQ(value(QStringLiteral("SELECT Navn FROM URL WHERE ID = 10")).toString(), QLatin1String("Renamed"));
    q->Last();
    EXPECT_TRUE(q->BookmarkValid(mark));
    q->GotoBookmark(mark);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 10);

    // A required field that the result does not show is still required: the key is not made up.
    auto partial = query({QStringLiteral("Select Url, Navn from \"URL.DB\"")});
    partial->RequestLive = true;
    partial->Open();
    partial->Append();
    partial->FieldByName(QStringLiteral("Url"))->SetAsString(QStringLiteral("http://new.example/"));
    partial->FieldByName(QStringLiteral("Navn"))->SetAsString(QStringLiteral("New"));
    // SQLite would accept the insert and number the row itself, since ID is an INTEGER PRIMARY
    // KEY. The check therefore has to come from the dataset, before anything is sent to the
    // engine.
    EXPECT_EQ(ErrorOf([&] { partial->Post(); }), QLatin1String("Field 'ID' must have a value"));
    // A refused Post leaves the query in insert state, with the values typed so far, so the user
    // can complete or cancel the row.
    EXPECT_EQ(partial->State(), dsInsert);
    EXPECT_EQ(count(QStringLiteral("URL")), 3);
}

TEST_F(QueryTest, ResultsThatCannotBeWrittenBackAreReadOnly)
{
    for (const char* sql :
         {"SELECT DISTINCT Kategori FROM KATEGORI",
          "SELECT D.ID, D1.Kategori FROM \"GRUPPE.DB\" D, \"KATEGORI.DB\" D1 WHERE D1.KatID = D.KatID",
          "Select * from SIDE"}) {
        auto q = query({QString::fromUtf8(sql)});
        // Three reasons for a read-only result are covered. The DISTINCT and the join are asked to
        // be live and cannot be; the third could be but is not asked. startsWith heeds case, so
        // "Select" in the last statement leaves RequestLive false.
        q->RequestLive = QByteArray(sql).startsWith("SELECT");
        q->Open();
        EXPECT_FALSE(q->CanModify()) << sql;
        EXPECT_THAT(ErrorOf([&] { q->Edit(); }).toStdString(), HasSubstr("read-only")) << sql;
        EXPECT_TRUE(q->Fields(0)->ReadOnly()) << sql;
    }
}

TEST_F(QueryTest, FieldsTakeTheirTypesFromTheCatalogueOrTheValues)
{
    // Plain columns take type and size from the catalogue, so Kategori has size 50. count(*) and
    // 1.5 belong to no table and are typed by their values. The second Kategori is renamed
    // "Kategori_1", so that each field can be found by name.
    auto q = query({QStringLiteral("SELECT D.\"Index\", D1.Kategori, D1.KatID, count(*) AS N, 1.5 AS F, D1.Kategori"),
                    QStringLiteral("FROM TEMPLATE D, KATEGORI D1 GROUP BY D1.KatID")});
    // There is no join condition, so this one template row pairs with the four categories and the
    // grouping gives four rows.
    exec(QStringLiteral("INSERT INTO TEMPLATE (ID, \"Index\") VALUES (1, 3)"));
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("Index"))->DataType(), ftSmallint);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Kategori"))->DataType(), ftString);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Kategori"))->Size(), 50);
    EXPECT_EQ(q->FieldByName(QStringLiteral("KatID"))->DataType(), ftAutoInc);
    EXPECT_EQ(q->FieldByName(QStringLiteral("N"))->DataType(), ftInteger);
    EXPECT_EQ(q->FieldByName(QStringLiteral("F"))->DataType(), ftFloat);
    EXPECT_EQ(q->Fields(5)->FieldName(), QLatin1String("Kategori_1"));
    EXPECT_EQ(q->RecordCount(), 4);
    // ValueAt counts rows from 1 and columns from 0: this is KatID on the fourth row. Reading it
    // leaves the query on row 1, as the next check shows.
    EXPECT_EQ(q->ValueAt(4, 2).toInt(), 4);
    EXPECT_EQ(q->RecNo(), 1);
}

TEST_F(QueryTest, PreparingAndReplacingTheText)
{
    auto q = query({QStringLiteral("Select * from \"Html.DB\" where KatID = :ID order by Name")});
    q->Prepare();
    EXPECT_TRUE(q->Prepared());
    // Going to 12 and back to 1 shows that a prepared statement takes the new value at each
    // opening and keeps nothing of the one before.
    for (int kat : {1, 12, 1}) {
        q->Close();
        q->ParamByName(QStringLiteral("ID"))->SetAsInteger(kat);
        q->Open();
        EXPECT_EQ(q->FieldByName(QStringLiteral("KatID"))->AsInteger(), kat);
        EXPECT_TRUE(q->Prepared());
    }
    q->Close();
    // A new text makes the prepared statement and the parameters of the old one void; ParamCount
    // drops to 0 without a call to Prepare.
    q->SQL = QStringList{QStringLiteral("Select Name from Html")};
    EXPECT_FALSE(q->Prepared());
    EXPECT_EQ(q->ParamCount(), 0);
    q->Open();
    EXPECT_EQ(q->FieldCount(), 1);
    q->Close();
    q->Prepare();
    q->Unprepare();
    EXPECT_FALSE(q->Prepared());
}

TEST_F(QueryTest, EngineRefusalsAreClearMessages)
{
    // The messages name things as the program wrote them, such as "NOSUCH.DB" with its ending.
    // Some of these texts are caught before the engine runs them, as a second statement or a
    // missing value must be, and a statement that returns no rows is pointed to ExecSQL.
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"Select * from \"NOSUCH.DB\"", "Table does not exist: NOSUCH.DB"},
        {"Select Nosuch from URL", "Invalid SQL statement: no such column: Nosuch"},
        {"Selec * from URL", "Invalid SQL statement: "},
        {"Select * from URL where Url = 'open", "Invalid SQL statement: unterminated string"},
        {"Select * from URL; delete from URL", "only one statement"},
        {"Select * from URL where ID = :ID", "No value for parameter 'ID'"},
        {"Delete from URL", "ExecSQL"},
    };
    for (const auto& c : cases) {
        auto q = query({QString::fromUtf8(c.sql)});
        EXPECT_THAT(ErrorOf([&] { q->Open(); }).toStdString(), HasSubstr(c.message)) << c.sql;
        EXPECT_FALSE(q->Active()) << c.sql;
    }
    // Two of the refused texts contain "delete from URL". All three URLs being there shows that
    // the refusal came before anything was deleted.
    EXPECT_EQ(count(QStringLiteral("URL")), 3);
    auto q = query({QStringLiteral("Select * from URL")});
    EXPECT_EQ(ErrorOf([&] { q->ParamByName(QStringLiteral("ID")); }), QStringLiteral("qry: Parameter 'ID' not found"));
}

// A field's text as UTF-8 is what its QString would give, whether the dataset hands over the
// engine's bytes (a forward-only query) or converts (a query that keeps its rows, a table), also
// for stored bytes that are no valid UTF-8 and for blanks; reading values after it still works.
TEST_F(QueryTest, AFieldsUtf8TextIsItsStringsText)
{
    // CAST from a blob to TEXT stores the bytes without checking them, which is how invalid text
    // gets into the table. The number 12 in the text column Merknad is turned into the text "12"
    // by the column's type.
    exec(QStringLiteral(
        "DELETE FROM URL;"
        "INSERT INTO URL (ID, Url, Navn) VALUES (1, 'http://a.example/', 'plain');"
        "INSERT INTO URL (ID, Url, Navn) VALUES (2, 'http://b.example/', 'Blåbær 🚲');"
        "INSERT INTO URL (ID, Url, Navn) VALUES (3, 'http://c.example/', CAST(X'41C328FF42' AS TEXT));"
        "INSERT INTO URL (ID, Url, Navn) VALUES (4, 'http://d.example/', CAST(X'EFBBBF41EDA08042' AS TEXT));"
        "INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (5, 'http://e.example/', '', NULL);"
        "INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (6, 'http://f.example/', 'x', 12);"
        "INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (7, 'http://g.example/', CAST(X'EFBBBF41' AS TEXT), NULL);"
        "INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (8, CAST(X'41EFBFBF42EFBFBE' AS TEXT), "
        "CAST(X'F48FBFBF43C080' AS TEXT), CAST(X'F5808080' AS TEXT));"));
    const QStringList sql{QStringLiteral("SELECT D.ID, D.Navn, D.Merknad, D.Url FROM \"URL.DB\" D ORDER BY D.ID")};
    // The rows are read from where the dataset stands after opening, with no call to First. With
    // valuesFirst the string is read before and after the bytes, which shows that the two ways of
    // reading do not disturb each other.
    auto check = [](TDataSet& ds, bool valuesFirst) {
        QStringList seen;
        for (; !ds.Eof(); ds.Next()) {
            for (const char* name : {"Navn", "Merknad", "Url"}) {
                TField* f = ds.FieldByName(QLatin1String(name));
                const QString text = valuesFirst ? f->AsString() : QString();
                // The bytes are copied at once, so the later calls of AsString cannot change what
                // is compared.
                const QByteArray bytes = f->AsUtf8().toByteArray();
                // Converting to QString replaces invalid bytes, so the bytes handed over must show
                // the same replacements; passing the stored ones on as they are would fail here.
                EXPECT_EQ(bytes, f->AsString().toUtf8())
                    << name << " of row " << ds.FieldByName(QStringLiteral("ID"))->AsInteger();
                if (valuesFirst) {
                    EXPECT_EQ(text, f->AsString());
                }
            }
            seen << ds.FieldByName(QStringLiteral("Url"))->AsString();
        }
        // The number of rows is returned so that a loop that ended early, and so checked too
        // little, is noticed: eight are expected.
        return seen.size();
    };
    for (bool forwardOnly : {true, false})
        for (bool valuesFirst : {false, true}) {
            auto q = query(sql);
            q->UniDirectional = forwardOnly;
            q->Open();
            EXPECT_EQ(check(*q, valuesFirst), 8) << forwardOnly << valuesFirst;
        }
    TTable table;
    table.DatabaseName = QStringLiteral("Link");
    table.TableName = QStringLiteral("URL.DB");
    table.Open();
    EXPECT_EQ(check(table, false), 8);
    // A forward-only query hands over the engine's bytes: the same for every row it stands on.
    auto q = query(sql);
    q->UniDirectional = true;
    q->Open();
    q->Next();
    // The query is on its second row here. Reading the same field as bytes and then as a string
    // must give that row's text both times.
    EXPECT_EQ(q->FieldByName(QStringLiteral("Navn"))->AsUtf8(), QByteArrayView("Blåbær 🚲"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("Navn"))->AsString(), QStringLiteral("Blåbær 🚲"));
}

namespace {

// URLs 1..n named "name <i>", every seventh one without a remark, in place of the few there were.
void fillUrls(const std::function<void(const QString&)>& exec, int n)
{
    // The function that runs SQL is handed in because the fixture's exec is a protected member,
    // out of reach of a free function. Old rows go first, since their IDs would collide with the
    // new ones.
    exec(QStringLiteral("DELETE FROM URL"));
    // arg replaces "%1" with n. The "%" in "i % 7" is followed by a space and so is no place
    // marker; written as "i%7" it would be taken for one.
    exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                        "INSERT INTO URL (ID, Url, Navn, Merknad) SELECT i, 'http://u' || i, 'name ' || i, "
                        "CASE WHEN i % 7 = 0 THEN NULL ELSE 'remark ' || i END FROM s")
             .arg(n));
}

// The rows as "ID|name|remark", null remarks as "-", walking back from the last row.
QStringList walkBack(TQuery& q)
{
    // Bof turns true when Prior finds nothing above the first row, so that row is still collected.
    // Each row is put in front, which brings the list into ascending order.
    QStringList out;
    q.Last();
    while (!q.Bof()) {
        const TField* remark = q.FieldByName(QStringLiteral("Merknad"));
        out.prepend(q.FieldByName(QStringLiteral("ID"))->AsString() + QLatin1Char('|') +
                    q.FieldByName(QStringLiteral("Navn"))->AsString() + QLatin1Char('|') +
                    (remark->IsNull() ? QStringLiteral("-") : remark->AsString()));
        q.Prior();
    }
    return out;
}

QStringList expectedUrls(int n)
{
    QStringList out;
    // This repeats in C++ the rule by which fillUrls makes the rows: 6 gives "6|name 6|remark 6"
    // and 7 gives "7|name 7|-".
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("%1|name %1|%2").arg(i).arg(i % 7 == 0 ? QStringLiteral("-") : QStringLiteral("remark %1").arg(i));
    return out;
}

} // namespace

TEST_F(QueryTest, ATwoWayQueryHoldsAWindowOfRowsAndGivesTheSameRowsFarAwayAndBack)
{
    // The table is made much larger than the number of rows a query may hold; the limit checked
    // below is kRows / 3 = 2000.
    constexpr int kRows = 6000;
    fillUrls([this](const QString& sql) { exec(sql); }, kRows);
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "read-only");
        auto q = query({QStringLiteral("SELECT D.ID, D.Navn, D.Merknad FROM URL D ORDER BY D.ID")});
        q->RequestLive = live;
        q->Open();
        // Rows read ahead of the current one, one after another.
        for (int recNo = 3000; recNo < 3003; ++recNo)
            EXPECT_EQ(q->ValueAt(recNo, 1).toString(), QStringLiteral("name %1").arg(recNo));
        // Reading rows 3000 to 3002 fetches far ahead but must not move the current row.
        EXPECT_EQ(q->RecNo(), 1);
        const QStringList expected = expectedUrls(kRows);
        // Walked to the end row by row, then back to the start row by row.
        QStringList forward;
        for (; !q->Eof(); q->Next()) {
            const TField* remark = q->FieldByName(QStringLiteral("Merknad"));
            forward << q->FieldByName(QStringLiteral("ID"))->AsString() + QLatin1Char('|') +
                           q->FieldByName(QStringLiteral("Navn"))->AsString() + QLatin1Char('|') +
                           (remark->IsNull() ? QStringLiteral("-") : remark->AsString());
            // The limit is checked on the way and not just at the end, so a query that gathers
            // rows and drops them late is noticed. ASSERT ends the test at the first excess, not
            // after thousands of messages.
            ASSERT_LT(q->RowsHeld(), kRows / 3);
        }
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(walkBack(*q), expected);
        EXPECT_LT(q->RowsHeld(), kRows / 3);
        EXPECT_EQ(q->RecordCount(), kRows);

        // Jumps, bookmarks and rows read without moving, far from the current row.
        q->SetRecNo(5000);
        TBookmark mark = q->GetBookmark();
        // Leaving for the first row means that row 5000 has to be fetched again when the bookmark
        // is used.
        q->First();
        EXPECT_EQ(q->ValueAt(4999, 1).toString(), QLatin1String("name 4999"));
        // A row number past the end gives an invalid QVariant and no error.
        EXPECT_EQ(q->ValueAt(kRows + 1, 1), QVariant());
        EXPECT_TRUE(q->BookmarkValid(mark));
        q->GotoBookmark(mark);
        EXPECT_EQ(q->RecNo(), 5000);
        EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 5000);
        // From row 5000, 4990 steps back lead to row 10. MoveBy returns the steps really taken, so
        // the full distance is expected.
        EXPECT_EQ(q->MoveBy(-4990), -4990);
        EXPECT_EQ(q->FieldByName(QStringLiteral("Navn"))->AsString(), QLatin1String("name 10"));
        EXPECT_EQ(q->ValueAt(5800, 0).toInt(), 5800);
        // From row 10 there are 5990 rows left. The move stops at the last one, returns 5990
        // instead of 6000 and sets Eof.
        EXPECT_EQ(q->MoveBy(kRows), kRows - 10);
        EXPECT_TRUE(q->Eof());
        // Refresh reads the data anew and has to find its way back to the same row, here the last.
        q->Refresh();
        EXPECT_EQ(q->RecNo(), kRows);
        EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), kRows);
        EXPECT_LT(q->RowsHeld(), kRows / 3);
    }
}

TEST_F(QueryTest, ALiveResultKeepsEditsInsertsAndDeletesFarFromWhereItsWindowBegan)
{
    constexpr int kRows = 6000;
    fillUrls([this](const QString& sql) { exec(sql); }, kRows);
    auto q = query({QStringLiteral("SELECT D.ID, D.Url, D.Navn, D.Merknad FROM URL D ORDER BY D.ID")});
    q->RequestLive = true;
    q->Open();
    // This list is the model of the result: every change below is made in both, with row n of the
    // query at index n - 1.
    QStringList expected = expectedUrls(kRows);
    // The field object belongs to the query, not to a row, so this one pointer shows whatever row
    // is current throughout the test.
    TField* name = q->FieldByName(QStringLiteral("Navn"));

    // An early row edited after the walk went past it, and a late one, each walked away from.
    q->Last();
    q->SetRecNo(20);
    q->Edit();
    name->SetAsString(QStringLiteral("early"));
    q->Post();
    expected[19] = QStringLiteral("20|early|remark 20");
    q->SetRecNo(5500);
    q->Edit();
    name->SetAsString(QStringLiteral("late"));
    q->Post();
    expected[5499] = QStringLiteral("5500|late|remark 5500");
    // The walk passes both edited rows after the window has moved away from them, so the new
    // values must survive leaving it.
    EXPECT_EQ(walkBack(*q), expected);

    // A delete and an insert far from the start, after walking to the end and back.
    q->SetRecNo(3000);
    q->Delete();
    expected.removeAt(2999);
    // Row number 3000 is now taken by ID 3001: the rows behind a deleted one move up by one.
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 3001);
    q->SetRecNo(4000);
    q->Insert();
    dbtest::SetUrlRow(*q, 90001, QStringLiteral("http://new"), QStringLiteral("inserted"));
    q->Post();
    // Insert puts the row before the current one, so it becomes row 4000, index 3999. Its ID 90001
    // would sort last, but the order of an open result stays as it is. No remark was set, hence
    // "-".
    expected.insert(3999, QStringLiteral("90001|inserted|-"));
    EXPECT_EQ(q->RecNo(), 4000);
    // One delete and one insert cancel out, so the count is 6000 again in the result and, as
    // checked below, in the table.
    EXPECT_EQ(q->RecordCount(), kRows);
    EXPECT_EQ(walkBack(*q), expected);
    EXPECT_EQ(Column(*q, QStringLiteral("Navn")).size(), kRows);
    // The walks before this have left row 4000 far behind. Jumping back must still find the
    // inserted row there, although the statement's own order would place it at the end.
    q->SetRecNo(4000);
    EXPECT_EQ(name->AsString(), QLatin1String("inserted"));
    EXPECT_EQ(value(QStringLiteral("SELECT Navn FROM URL WHERE ID = 20")).toString(), QLatin1String("early"));
    EXPECT_EQ(count(QStringLiteral("URL")), kRows);
    EXPECT_LT(q->RowsHeld(), kRows / 3);
}
