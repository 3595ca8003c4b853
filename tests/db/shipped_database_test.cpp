// The database the build ships: every table of the catalogue, and the rows the program relies on.
#include "db/catalogue.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class ShippedDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open_v2(VORNALIS_SHIPPED_DB, &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        // Tests running side by side open this same file; one closing it holds a lock a moment.
        sqlite3_busy_timeout(db, 5000);
    }
    void TearDown() override { sqlite3_close(db); }

    QStringList rows(const QString& sql)
    {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            out << cells.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
        return out;
    }

    sqlite3* db = nullptr;
};

TEST_F(ShippedDatabase, HoldsEveryTableWithItsFields)
{
    for (const db::TableDef& table : db::Catalogue()) {
        SCOPED_TRACE(table.Name.toStdString());
        QStringList expected;
        for (const db::FieldDef& f : table.Fields)
            expected << f.Name;
        EXPECT_EQ(rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table.Name)), expected);
        for (const db::IndexDef& index : table.Indexes)
            EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='%1'")
                               .arg(index.Name)),
                      QStringList{QStringLiteral("1")})
                << index.Name.toStdString();
    }
}

TEST_F(ShippedDatabase, HoldsTheRowsTheProgramNeeds)
{
    // The URL counter: one row, nothing issued.
    EXPECT_EQ(rows(QStringLiteral("SELECT Url FROM COUNT")), QStringList{QStringLiteral("0")});
    // The default category.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM KATEGORI WHERE KatID = 1 AND Kategori <> ''")),
              QStringList{QStringLiteral("1")});
    // Snippet categories 1 to 14, each with snippets.
    QStringList ids;
    for (int i = 1; i <= 14; ++i)
        ids << QString::number(i);
    EXPECT_EQ(rows(QStringLiteral("SELECT KatID FROM HTMLKAT ORDER BY KatID")), ids);
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM HTMLKAT k WHERE NOT EXISTS "
                                  "(SELECT 1 FROM HTML h WHERE h.KatID = k.KatID)")),
              QStringList{QStringLiteral("0")});
    // The separator of every new Quick Links page is a separator.
    EXPECT_EQ(rows(QStringLiteral("SELECT KatID FROM HTML WHERE ID = 53")), QStringList{QStringLiteral("12")});
    // Every snippet fits its fields and has the type the program gives its own.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM HTML WHERE length(Name) > 32 OR length(Html) > 255 "
                                  "OR Name = '' OR Html = '' OR Type <> 1 OR length(\"Html\") IS NULL")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM HTMLKAT WHERE length(Kategori) > 32")),
              QStringList{QStringLiteral("0")});
    // Nothing else: no pages, URLs or memberships.
    for (const char* table : {"SIDE", "URL", "GRUPPE", "DATA", "TEMPLATE", "CAT2TMPT"})
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))),
                  QStringList{QStringLiteral("0")})
            << table;
}

} // namespace
