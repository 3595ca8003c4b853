#include "db/dialect.h"
#include "vcl/exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace db;

// What "*" stands for in a table that has fold columns: its fields alone.
#define SIDE_FIELDS "\"Id\", \"Title\", \"Comment\", \"File name\", \"Edit\""
#define URL_FIELDS "\"ID\", \"Url\", \"Navn\", \"Merknad\""

TEST(Dialect, TablesNamedAsFilesBecomeTheirTables)
{
    const struct {
        const char* local;
        const char* sqlite;
    } cases[] = {
        {"Select * from SIDE order by TITLE", "Select " SIDE_FIELDS " from \"SIDE\" order by \"Title_fold\""},
        {"SELECT D.ID, D.Navn FROM \"URL.DB\" D, \"GRUPPE.DB\" D1 WHERE (D1.ID = D.ID)",
         "SELECT D.ID, D.Navn FROM \"URL\" D, \"GRUPPE\" D1 WHERE (D1.ID = D.ID)"},
        {"delete from 'Gruppe.DB' where ID=:ID", "delete from \"GRUPPE\" where ID=?1"},
        {"Delete from data where ID = 5", "Delete from \"DATA\" where ID = 5"},
        {"Delete from cat2tmpt where TmpltID = 7", "Delete from \"CAT2TMPT\" where TmpltID = 7"},
        {"Delete from template where ID = 7", "Delete from \"TEMPLATE\" where ID = 7"},
        {"Select * from Html where KatID = 12", "Select * from \"HTML\" where KatID = 12"},
        {"Select * from \"Html.DB\" where KatID = :ID order by Name",
         "Select * from \"HTML\" where KatID = ?1 order by Name"},
        {"FROM \"CAT2TMPT.DB\" D, \"KATEGORI.DB\" D1", "FROM \"CAT2TMPT\" D, \"KATEGORI\" D1"},
        {"Select * from \"Kategori.DB\"\nOrder by Kategori",
         "Select \"KatID\", \"Kategori\" from \"KATEGORI\"\nOrder by \"Kategori_fold\""},
        {"select * from URL.DB", "select " URL_FIELDS " from \"URL\""},
        // Quoted field names stay fields, also behind an alias.
        {"SELECT D.\"Index\", D2.\"File name\" FROM \"TEMPLATE.DB\" D, \"SIDE.DB\" D2",
         "SELECT D.\"Index\", D2.\"File name\" FROM \"TEMPLATE\" D, \"SIDE\" D2"},
        // A field called Html and a text holding a table name are neither of them tables.
        {"SELECT D1.Html FROM \"HTML.DB\" D1 WHERE D1.Name = 'from data'",
         "SELECT D1.Html FROM \"HTML\" D1 WHERE D1.Name = 'from data'"},
        {"select * from cat2tmpt where TmpltID = 5 and cat2tmpt.CatID =3",
         "select * from \"CAT2TMPT\" where TmpltID = 5 and cat2tmpt.CatID =3"},
        // A colon inside a text is no parameter; a repeated parameter is one.
        {"select * from SIDE where Title = 'a:b' or Id = :id or Edit = :ID",
         "select " SIDE_FIELDS " from \"SIDE\" where Title = 'a:b' or Id = ?1 or Edit = ?1"},
        {"select * from \"URL.DB\" where \"URL.DB\".ID = 1",
         "select " URL_FIELDS " from \"URL\" where \"URL\".ID = 1"},
        {"select * from unknown", "select * from unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateSql(QString::fromUtf8(c.local)).Text, QString::fromUtf8(c.sqlite)) << c.local;
}

// A case-free name that an index orders by is ordered by its fold column, the same order, so the
// file walks that index; wherever the column is not plainly a field of the statement's tables,
// the text stays as it is.
TEST(Dialect, OrderingByACaseFreeNameUsesItsFoldColumn)
{
    const struct {
        const char* local;
        const char* sqlite;
    } cases[] = {
        {"SELECT D.ID FROM \"URL.DB\" D, \"GRUPPE.DB\" D1 WHERE (D1.ID = D.ID) ORDER BY D.Navn, D.ID",
         "SELECT D.ID FROM \"URL\" D, \"GRUPPE\" D1 WHERE (D1.ID = D.ID) ORDER BY D.\"Navn_fold\", D.ID"},
        {"SELECT DISTINCT D1.KatID FROM \"CAT2TMPT.DB\" D, \"KATEGORI.DB\" D1 ORDER BY D1.Kategori DESC,D.TmpltID",
         "SELECT DISTINCT D1.KatID FROM \"CAT2TMPT\" D, \"KATEGORI\" D1 ORDER BY D1.\"Kategori_fold\" DESC,D.TmpltID"},
        {"select ID from URL order by Navn limit 5", "select ID from \"URL\" order by \"Navn_fold\" limit 5"},
        {"select Id from \"SIDE.DB\" order by \"SIDE.DB\".Comment",
         "select Id from \"SIDE\" order by \"SIDE\".\"Comment_fold\""},
        // Names without a fold column, expressions, and a field that two tables have.
        {"select Name from Html order by Name", "select Name from \"HTML\" order by Name"},
        {"select ID from URL order by lower(Navn), Url", "select ID from \"URL\" order by lower(Navn), Url"},
        {"select D.KatID from KATEGORI D, HTMLKAT E order by Kategori",
         "select D.KatID from \"KATEGORI\" D, \"HTMLKAT\" E order by Kategori"},
        // Only the statement's own order, and not one a compound must match to its columns.
        {"select count(*) from (select Navn from URL order by Navn)",
         "select count(*) from (select Navn from \"URL\" order by Navn)"},
        {"select Navn from URL union select Kategori from KATEGORI order by Navn",
         "select Navn from \"URL\" union select Kategori from \"KATEGORI\" order by Navn"},
        // "*" of a join names the fields of each table; of a table without fold columns it stays.
        {"select * from URL U, GRUPPE where GRUPPE.ID = U.ID",
         "select U.\"ID\", U.\"Url\", U.\"Navn\", U.\"Merknad\", \"GRUPPE\".\"ID\", \"GRUPPE\".\"KatID\", "
         "\"GRUPPE\".\"Status\" from \"URL\" U, \"GRUPPE\" where GRUPPE.ID = U.ID"},
        {"select * from cat2tmpt", "select * from \"CAT2TMPT\""},
        {"select * from URL join GRUPPE using (ID) order by Navn",
         "select * from \"URL\" join \"GRUPPE\" using (ID) order by \"Navn_fold\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateSql(QString::fromUtf8(c.local)).Text, QString::fromUtf8(c.sqlite)) << c.local;
}

TEST(Dialect, NamedParametersAreNumberedInOrderOfFirstUse)
{
    // Three uses make two parameters: :id is the same as :ID, and the list keeps the spelling met
    // first.
    const TranslatedSql t =
        TranslateSql(QStringLiteral("SELECT * FROM URL WHERE ID = :ID AND Navn LIKE :Pat OR ID = :id"));
    EXPECT_EQ(t.Params, (QStringList{QStringLiteral("ID"), QStringLiteral("Pat")}));
    EXPECT_EQ(t.Verb, QLatin1String("SELECT"));
    EXPECT_EQ(t.FirstTable, QLatin1String("URL"));
}

TEST(Dialect, OnlyPlainSingleTableSelectsCanBeWrittenBack)
{
    // The reference is what a column of the table must be prefixed with: the alias when the select
    // gives one, otherwise the quoted table name. It is left empty, and is not compared, where the
    // select cannot be written back.
    const struct {
        const char* sql;
        bool single;
        const char* ref;
    } cases[] = {
        {"Select * from SIDE order by TITLE", true, "\"SIDE\""},
        {"Select * from \"SIDE.DB\" s where s.Id > 1", true, "s"},
        {"Select * from Html where KatID = 12", true, "\"HTML\""},
        {"Select D.* from \"URL.DB\" as D", true, "D"},
        {"SELECT DISTINCT D.ID FROM \"GRUPPE.DB\" D", false, ""},
        {"SELECT D.ID FROM \"URL.DB\" D, \"GRUPPE.DB\" D1 WHERE D1.ID = D.ID", false, ""},
        {"SELECT count(*) FROM URL", false, ""},
        {"SELECT KatID FROM GRUPPE GROUP BY KatID", false, ""},
        {"SELECT * FROM URL JOIN GRUPPE ON GRUPPE.ID = URL.ID", false, ""},
        {"SELECT * FROM (SELECT * FROM URL)", false, ""},
        {"DELETE FROM URL", false, ""},
        {"SELECT * FROM nosuch", false, ""},
    };
    for (const auto& c : cases) {
        const TranslatedSql t = TranslateSql(QString::fromUtf8(c.sql));
        EXPECT_EQ(t.SingleTable, c.single) << c.sql;
        if (c.single) {
            EXPECT_EQ(t.TableRef, QString::fromUtf8(c.ref)) << c.sql;
            // The row number goes in front of the select list: for the alias s the text begins
            // with "Select s.rowid AS ". Both values go into one arg call, so a percent sign in
            // the first could not be taken for a place marker.
            EXPECT_TRUE(WithRowIdColumn(t).startsWith(
                QStringLiteral("%1 %2.rowid AS ").arg(t.Text.left(t.SelectListPos), QString::fromUtf8(c.ref))))
                << WithRowIdColumn(t).toStdString();
        }
    }
}

TEST(Dialect, AnOpenQuoteIsRefused)
{
    // One case for each thing that can be left open: a text, a quoted name and a block comment.
    for (const char* bad : {"select * from URL where Url = 'x", "select \"Index from TEMPLATE", "select 1 /* open"})
        EXPECT_THROW(TranslateSql(QString::fromUtf8(bad)), vcl::EDatabaseError) << bad;
}
