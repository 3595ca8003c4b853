/*
 * Checks the table definitions held in memory and then the database of the fixture. The Catalogue
 * tests look up tables, fields and indexes by name and need no database. The Schema test runs SQL
 * against the real tables, in part straight on the sqlite3 handle, to see that the engine keeps
 * the rules even when the db layer is passed by.
 */
#include "db_fixture.h"

#include "db/catalogue.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

using namespace db;
using ::testing::ElementsAre;

class Schema : public dbtest::DbTest {};

TEST(Catalogue, TableNamesResolveInEveryWrittenForm)
{
    // The lookup ignores case, blanks around the name and one ".DB" at the end: " data " gives
    // DATA and "url.db" gives URL.
    const struct {
        const char* written;
        const char* table;
    } cases[] = {
        {"URL.DB", "URL"},           {"url.db", "URL"},  {"Gruppe.DB", "GRUPPE"},  {"cat2tmpt", "CAT2TMPT"},
        {"cat2tmpt.db", "CAT2TMPT"}, {"Html", "HTML"},   {"HtmlKat", "HTMLKAT"},   {"Kategori.DB", "KATEGORI"},
        {"SIDE.DB", "SIDE"},         {" data ", "DATA"}, {"template", "TEMPLATE"}, {"COUNT.DB", "COUNT"},
    };
    for (const auto& c : cases) {
        const TableDef* t = FindTable(QString::fromLatin1(c.written));
        ASSERT_NE(t, nullptr) << c.written;
        EXPECT_EQ(t->Name, QLatin1String(c.table)) << c.written;
    }
    // Only one ".DB" is taken off, so "URL.DB.DB" leaves "URL.DB", which is no table. Other
    // endings such as ".px" stay part of the name.
    for (const char* none : {"URLS.DB", "", "URL.DB.DB", "Html.px"})
        EXPECT_EQ(FindTable(QString::fromLatin1(none)), nullptr) << none;
}

TEST(Catalogue, FieldsInDeclaredOrderWithTheirTypes)
{
    const TableDef* side = FindTable(QStringLiteral("SIDE"));
    ASSERT_NE(side, nullptr);
    QStringList names;
    for (const FieldDef& f : side->Fields)
        names << f.Name;
    // ElementsAre compares the order too, so moving a field in the definition fails here.
    EXPECT_THAT(names, ElementsAre("Id", "Title", "Comment", "File name", "Edit"));
    // Field names are found without regard to case: "id" finds "Id".
    EXPECT_EQ(side->Field(QStringLiteral("id"))->DataType, ftAutoInc);
    EXPECT_EQ(side->Field(QStringLiteral("Title"))->Size, 255);
    EXPECT_EQ(side->Field(QStringLiteral("Edit"))->DataType, ftSmallint);

    const TableDef* tmpl = FindTable(QStringLiteral("TEMPLATE.DB"));
    names.clear();
    for (const FieldDef& f : tmpl->Fields)
        names << f.Name;
    EXPECT_THAT(names, ElementsAre("ID", "Index", "ListeType", "Head", "Skille", "Mail", "Heading", "ListeInd"));
    EXPECT_EQ(tmpl->Field(QStringLiteral("Mail"))->DataType, ftBoolean);

    // The keys the tables assign themselves.
    QStringList autoInc;
    // AutoIncField() gives a position in Fields, or a negative number for a table without such a
    // key. The names gather in the order of the catalogue.
    for (const TableDef& t : Catalogue())
        if (t.AutoIncField() >= 0)
            autoInc << t.Name + QLatin1Char('.') + t.Fields[t.AutoIncField()].Name;
    EXPECT_THAT(autoInc, ElementsAre("SIDE.Id", "KATEGORI.KatID", "HTML.ID"));

    const TableDef* url = FindTable(QStringLiteral("URL"));
    EXPECT_TRUE(url->Field(QStringLiteral("Url"))->Required);
    EXPECT_FALSE(url->Field(QStringLiteral("Merknad"))->Required);
    // Index names ignore case as well; the database calls this one "UrlIndex".
    EXPECT_EQ(url->IndexByName(QStringLiteral("urlindex"))->Fields, QStringList{QStringLiteral("Url")});
    EXPECT_TRUE(FindTable(QStringLiteral("GRUPPE"))->HasIndexOn({QStringLiteral("KatID")}));
    EXPECT_FALSE(FindTable(QStringLiteral("GRUPPE"))->HasIndexOn({QStringLiteral("Status")}));
}

TEST_F(Schema, HoldsTheTenTablesAndRefusesWhatTheLayerRefuses)
{
    // Names that begin with "sqlite" are left out, because the engine adds tables of its own, such
    // as the one that keeps the auto-increment counters.
    EXPECT_EQ(
        value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"))
            .toInt(),
        10);
    for (const char* index : {"UrlIndex", "idxKategori"})
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = '%1'")
                            .arg(QLatin1String(index)))
                      .toInt(),
                  1)
            << index;
    // The engine itself refuses what the layer refuses, for statements that bypass it.
    sqlite3* h = m_raw->handle();
    // 40000 is above 32767, the largest 16-bit value. An SQLite integer column would take it by
    // itself, so the refusal must come from a rule in the schema.
    EXPECT_NE(sqlite3_exec(h, "INSERT INTO GRUPPE (ID, KatID, Status) VALUES (9, 1, 40000)", nullptr, nullptr, nullptr),
              0);
    EXPECT_NE(sqlite3_exec(h, "INSERT INTO URL (ID, Url, Navn) VALUES (1, 'x', 'y')", nullptr, nullptr, nullptr), 0);
    EXPECT_NE(sqlite3_exec(h, "INSERT INTO HTML (KatID, Name) VALUES (1, 'no html')", nullptr, nullptr, nullptr), 0);
    // Auto-increment keys are never given out twice.
    exec(QStringLiteral("INSERT INTO SIDE (Title) VALUES ('third'); DELETE FROM SIDE WHERE Title = 'third';"
                        "INSERT INTO SIDE (Title) VALUES ('fourth')"));
    // "third" had been given 3. Without AUTOINCREMENT, SQLite would take the highest key left plus
    // one and give out 3 again; 4 shows that the used key is remembered.
    EXPECT_EQ(value(QStringLiteral("SELECT Id FROM SIDE WHERE Title = 'fourth'")).toInt(), 4);
}
