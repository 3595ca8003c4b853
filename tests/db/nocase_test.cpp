// Names compared without regard to case, for every letter: the fold rule itself, and the same
// rule in the lookups, orders and comparisons of the database, in a file that the sqlite3
// program still reads and checks as sound.
#include "db_fixture.h"

#include "db/catalogue.h"
#include "db/nocase.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/exceptions.h"

#include <gmock/gmock.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace db;
using dbtest::Column;
using dbtest::ErrorOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The comparison functions promise a sign, not a size, so results are reduced before they are
// compared. With groups 2 and 5 the expected value is sign(2 - 5) = sign(-3) = -1, which any
// negative result then matches.
int sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// The sqlite3 program on the file: what it prints, or a failure of the test.
QString sqlite3Program(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    // waitForFinished gives false both when the program could not start and when it runs longer
    // than 20 seconds. ADD_FAILURE does not end the test: the caller goes on with a null string,
    // so its own comparison may fail as well.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "sqlite3 did not run";
        return QString();
    }
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Text on the error channel counts as a failure even when the exit code is 0. The output is
    // still returned, so the caller's expectation shows what was printed.
    if (p.exitCode() != 0 || !err.isEmpty())
        ADD_FAILURE() << "sqlite3 " << sql.toStdString() << ": " << err.toStdString();
    // The program ends its output with a newline. Trimming it lets callers compare with a bare
    // value such as "ok" or "2".
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool haveSqlite3Program()
{
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

// The database "Link" on the folder.
std::unique_ptr<TDatabase> openLink(const QString& folder, int busyTimeout = 2000)
{
    // If Open throws, the unique_ptr destroys the half-opened database and the exception goes on
    // to the caller. The upgrade test relies on this when it expects a "locked" error.
    auto d = std::make_unique<TDatabase>();
    d->DatabaseName = QStringLiteral("Link");
    d->Params << QStringLiteral("PATH=") + folder;
    d->BusyTimeout = busyTimeout;
    d->Open();
    return d;
}

// The categories in name order, open.
std::unique_ptr<TTable> openCategories()
{
    // The table refers to its database by the name "Link" alone, so a database of that name has to
    // be open before this is called. The index name decides the row order and which column FindKey
    // searches.
    auto t = std::make_unique<TTable>();
    t->DatabaseName = QStringLiteral("Link");
    t->TableName = QStringLiteral("KATEGORI.DB");
    t->IndexName = QStringLiteral("idxKategori");
    t->Open();
    return t;
}

} // namespace

TEST(NoCase, FoldsEveryLetterOneForOne)
{
    // The cases cover what a simple rule gets wrong. The final sigma "ς" folds to the same letter
    // as "Σ" and "σ"; the punctuation next to A-Z and a-z in ASCII stays as it is; a full-width
    // letter folds although it is far from ASCII; and the bicycle, two units in UTF-16 but four
    // bytes in UTF-8, comes through whole.
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"ALPHA alpha Alpha", "alpha alpha alpha"},
        {"Ærø ærø ÆRØ", "ærø ærø ærø"},
        {"ΣΑΣ ς", "σασ σ"},
        {"Straße ẞ", "straße ß"}, // one letter stays one letter
        {"[A-Z]_@`{}", "[a-z]_@`{}"},
        {"Ｚ 🚲", "ｚ 🚲"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // One table is put through the UTF-16 and the UTF-8 version, so the two cannot drift apart
        // without a failure here.
        EXPECT_EQ(FoldCase(text), QString::fromUtf8(c.folded)) << c.text;
        EXPECT_EQ(FoldCaseUtf8(c.text), QByteArray(c.folded)) << c.text;
    }
}

TEST(NoCase, OrdersByTheFoldedLettersCodePointByCodePoint)
{
    // In order; names of one group are equal.
    const std::vector<std::vector<const char*>> groups = {
        {""},
        {"_x"},
        {"alpha", "ALPHA", "Alpha"},
        {"alphabet"},
        {"Beta"},
        {"zulu", "Zulu"},
        {"Ålesund"},
        {"Ærø", "ærø", "ÆRØ"},
        {"Øst"},
        {"Ｚeta", "ｚETA"},
        {"🚲"}, // above U+FFFF: after every letter of the first plane, as its code point says
    };
    // The groups are flattened to pairs of name and group number, so the expected order of two
    // names is the sign of the difference of their numbers, and 0 means equal.
    std::vector<std::pair<QByteArray, int>> names;
    for (int g = 0; g < int(groups.size()); ++g)
        for (const char* n : groups[size_t(g)])
            names.emplace_back(QByteArray(n), g);
    // Both loops run over the whole list, so a pair is compared in both directions and a name also
    // with itself. This checks that swapping the arguments swaps the sign.
    for (const auto& [a, ga] : names)
        for (const auto& [b, gb] : names) {
            // Two places show which rule is in force. "_x" stands before "alpha" because "_"
            // (0x5F) is below "a" (0x61); folding to capitals would turn that round, as "A" is
            // 0x41. The bicycle is stored in UTF-16 as units from 0xD83D, below the 0xFF5A of the
            // folded full-width z, so comparing unit by unit would put it too early.
            EXPECT_EQ(sign(CompareNoCase(QString::fromUtf8(a), QString::fromUtf8(b))), sign(ga - gb)) << a.constData()
                                                                                                       << " / " << b.constData();
            EXPECT_EQ(sign(CompareNoCaseUtf8(a, b)), sign(ga - gb)) << a.constData() << " / " << b.constData();
        }
}

TEST(NoCase, AsciiNamesCompareAsSqlitesOwnNocase)
{
    // Pages of ASCII names keep their order: the rule is SQLite's NOCASE there.
    sqlite3* plain = nullptr;
    // A bare connection in memory is used, so that NOCASE here is the collation built into SQLite.
    ASSERT_EQ(sqlite3_open(":memory:", &plain), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // SQLite's comparisons give 0 or 1, so the difference is 1 for greater, 0 for equal and -1 for
    // less, the same three values that sign() gives.
    ASSERT_EQ(sqlite3_prepare_v2(plain, "SELECT (?1 > ?2 COLLATE NOCASE) - (?1 < ?2 COLLATE NOCASE)", -1, &st, nullptr),
              SQLITE_OK);
    // Many of these names differ at a character that lies between "Z" and "a" or just outside the
    // letters. There the direction of folding decides the order: "a_b" comes before "aB" because
    // "B" is compared as "b" (0x62), above "_" (0x5F).
    const char* names[] = {"", "a", "A", "ab", "aB", "a b", "a_b", "a[b", "a@b", "a`b", "a{b", "Z", "z", "Zz",
                           "0", "9a", "^", "~", "links", "Links ", "LINKS!"};
    for (const char* a : names)
        for (const char* b : names) {
            // SQLITE_STATIC tells SQLite not to copy the text. That holds here because the names
            // are string literals, which outlive the statement.
            sqlite3_bind_text(st, 1, a, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, b, -1, SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
            EXPECT_EQ(sign(CompareNoCaseUtf8(a, b)), sqlite3_column_int(st, 0)) << a << " / " << b;
            // A statement that has been stepped must be reset before new values can be bound;
            // without this the next bind would be refused and the old pair compared again.
            sqlite3_reset(st);
        }
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized statement.
    sqlite3_finalize(st);
    sqlite3_close(plain);
}

namespace {

class NoCaseDbTest : public dbtest::DbTest {
protected:
    // The key is left unset, so the table numbers the new rows itself. After the four categories
    // already there, the first name added gets KatID 5, which the expected row "5|Ærø" further
    // down depends on.
    void addCategories(TTable& kat, const QStringList& names)
    {
        for (const QString& n : names) {
            kat.Append();
            kat.FieldByName(QStringLiteral("Kategori"))->SetAsString(n);
            kat.Post();
        }
    }
    QStringList rows(const QString& sql, const QString& param = QString())
    {
        TQuery q;
        q.DatabaseName = QStringLiteral("Link");
        q.SQL = QStringList{sql};
        // A null string means that the statement has no parameter. An empty string that is not
        // null would still be set as the value of :p.
        if (!param.isNull())
            q.ParamByName(QStringLiteral("p"))->SetAsString(param);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            QStringList cols;
            for (int i = 0; i < q.FieldCount(); ++i)
                cols << q.Fields(i)->AsString();
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace

TEST_F(NoCaseDbTest, LookupsOrdersAndComparisonsIgnoreTheCaseOfEveryLetter)
{
    auto kat = openCategories();
    addCategories(*kat, {QStringLiteral("Ærø"), QStringLiteral("Øst"), QStringLiteral("alpha"), QStringLiteral("Zulu"),
                         QStringLiteral("Ålesund")});
    // The four categories of the fixture are mixed with the five added ones. The last three follow
    // the code points of their folded first letters: å (0xE5), æ (0xE6), ø (0xF8).
    const QStringList ordered{"alpha", "Boats", "cars", "Planes", "Unsorted", "Zulu", "Ålesund", "Ærø", "Øst"};
    EXPECT_EQ(Column(*kat, QStringLiteral("Kategori")), ordered);
    QStringList back;
    // Walking from the end and putting each name in front gives the list in forward order again,
    // so one expected list serves both directions.
    for (kat->Last(); !kat->Bof(); kat->Prior())
        back.prepend(kat->FieldByName(QStringLiteral("Kategori"))->AsString());
    EXPECT_EQ(back, ordered);

    for (const char* key : {"ærø", "ÆRØ", "Ærø"}) {
        // Going back to the first row makes the check after the search mean something; otherwise
        // the second and third key would start on the row that the first one found.
        kat->First();
        EXPECT_TRUE(kat->FindKey({QString::fromUtf8(key)})) << key;
        EXPECT_EQ(kat->FieldByName(QStringLiteral("Kategori"))->AsString(), QStringLiteral("Ærø"));
    }
    // Only case is ignored: ö and ø are different letters, so the key does not match.
    EXPECT_FALSE(kat->FindKey({QStringLiteral("ærö")}));

    // The program's SQL: the order, "*" without the fold column, equality and LIKE.
    QStringList names;
    // section with a start and no end takes everything after the first "|". A fold column let
    // through by "*" would therefore show up as "Ærø|ærø" and break the comparison.
    for (const QString& r : rows(QStringLiteral("Select * from \"Kategori.DB\" Order by Kategori")))
        names << r.section(u'|', 1);
    EXPECT_EQ(names, ordered);
    EXPECT_EQ(rows(QStringLiteral("select * from KATEGORI where Kategori = :p"), QStringLiteral("ÆRØ")),
              QStringList{"5|Ærø"});
    // SQLite's built-in LIKE ignores case for ASCII letters only and would not match "Ø" with "ø",
    // so this row is found only if the database brings its own rule.
    EXPECT_EQ(rows(QStringLiteral("select Kategori from KATEGORI where Kategori like :p"), QStringLiteral("%RØ")),
              QStringList{"Ærø"});
    EXPECT_EQ(rows(QStringLiteral("select K.Kategori from KATEGORI K, GRUPPE G where G.KatID = K.KatID and G.ID = 2 "
                                  "order by K.Kategori desc")),
              (QStringList{"cars", "Boats"}));
}

TEST_F(NoCaseDbTest, TheSqlite3ProgramReadsAndChecksTheFileWithNamesOfEveryLetter)
{
    if (!haveSqlite3Program())
        GTEST_SKIP() << "no sqlite3 program";
    auto kat = openCategories();
    // "Ærø" and "ærø" are the same name under the fold rule, yet both rows are accepted: the
    // category index orders equal names and does not forbid them.
    addCategories(*kat, {QStringLiteral("Ærø"), QStringLiteral("ærø"), QStringLiteral("Æb"), QStringLiteral("æa")});
    exec(QStringLiteral("INSERT INTO URL (ID, Url, Navn) VALUES (7, 'http://x/', 'Øst'), (8, 'http://y/', 'ØST'), "
                        "(9, 'http://z/', 'østen');"
                        "INSERT INTO SIDE (Title, Comment) VALUES ('Ærø', 'ÆRØ'), ('æa', 'Æb')"));
    database->Close();
    // The sqlite3 program is a separate process without the fold function of this library. The
    // check passing shows that the fold columns and their indexes do not keep it from reading the
    // file.
    EXPECT_EQ(sqlite3Program(file(), QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    // "Øst" and "ØST" have the same fold, so ID decides between them (7 before 8); "østen" is
    // longer and comes last. The condition ID > 6 keeps the fixture's own URLs out.
    EXPECT_EQ(sqlite3Program(file(), QStringLiteral("select group_concat(Navn, ',') from (select Navn from URL "
                                                    "where ID > 6 order by Navn_fold, ID)")),
              QStringLiteral("Øst,ØST,østen"));
    EXPECT_EQ(sqlite3Program(file(), QStringLiteral("select count(*) from KATEGORI where Kategori_fold = 'ærø'")),
              QStringLiteral("2"));
}

// A file of an earlier build: its names are indexed by SQLite's own NOCASE and it has no fold
// columns. Opening it makes its tables anew with every row, key and key counter; while another
// program holds it, it is refused and left as it is.
TEST(NoCaseUpgrade, AnEarlierFileGetsItsFoldColumnsWhenOpened)
{
    if (!haveSqlite3Program())
        GTEST_SKIP() << "no sqlite3 program";
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/link.sqlite");
    // The rows are chosen for what the upgrade could lose. Category 5 is inserted and deleted, so
    // the AUTOINCREMENT counter stands at 5 while the highest key left is 4. "ÆRØ" and "ærø" are
    // equal under the new rule but not under NOCASE, and one URL has a NULL remark. The file is
    // left in WAL mode.
    const QString earlier = QStringLiteral(
        R"(CREATE TABLE "SIDE" ("Id" INTEGER PRIMARY KEY AUTOINCREMENT, "Title" TEXT COLLATE NOCASE, "Comment" TEXT COLLATE NOCASE, "File name" TEXT, "Edit" INTEGER CHECK ("Edit" BETWEEN -32768 AND 32767));
CREATE INDEX "SIDE_Title" ON "SIDE" ("Title", "Id", "Comment", "File name", "Edit");
CREATE INDEX "SIDE_Comment" ON "SIDE" ("Comment", "Id", "Title", "File name", "Edit");
CREATE TABLE "URL" ("ID" INTEGER PRIMARY KEY, "Url" TEXT NOT NULL, "Navn" TEXT NOT NULL COLLATE NOCASE, "Merknad" TEXT);
CREATE INDEX "UrlIndex" ON "URL" ("Url", "ID", "Navn", "Merknad");
CREATE INDEX "URL_Navn" ON "URL" ("Navn", "ID", "Url", "Merknad");
CREATE TABLE "KATEGORI" ("KatID" INTEGER PRIMARY KEY AUTOINCREMENT, "Kategori" TEXT COLLATE NOCASE);
CREATE INDEX "idxKategori" ON "KATEGORI" ("Kategori", "KatID");
CREATE TABLE "GRUPPE" ("ID" INTEGER NOT NULL CHECK ("ID" BETWEEN -2147483648 AND 2147483647), "KatID" INTEGER NOT NULL CHECK ("KatID" BETWEEN -2147483648 AND 2147483647), "Status" INTEGER CHECK ("Status" BETWEEN -32768 AND 32767));
CREATE INDEX "GRUPPE_ID" ON "GRUPPE" ("ID");
CREATE INDEX "GRUPPE_KatID" ON "GRUPPE" ("KatID", "ID");
CREATE TABLE "COUNT" ("Url" INTEGER CHECK ("Url" BETWEEN -2147483648 AND 2147483647));
CREATE TABLE "DATA" ("ID" INTEGER PRIMARY KEY, "Data" TEXT);
CREATE TABLE "TEMPLATE" ("ID" INTEGER PRIMARY KEY CHECK ("ID" BETWEEN -32768 AND 32767), "Index" INTEGER CHECK ("Index" BETWEEN -32768 AND 32767), "ListeType" INTEGER CHECK ("ListeType" BETWEEN -32768 AND 32767), "Head" INTEGER CHECK ("Head" BETWEEN -32768 AND 32767), "Skille" INTEGER CHECK ("Skille" BETWEEN -32768 AND 32767), "Mail" INTEGER CHECK ("Mail" IN (0, 1)), "Heading" TEXT, "ListeInd" INTEGER CHECK ("ListeInd" IN (0, 1)));
CREATE TABLE "CAT2TMPT" ("TmpltID" INTEGER CHECK ("TmpltID" BETWEEN -32768 AND 32767), "CatID" INTEGER CHECK ("CatID" BETWEEN -32768 AND 32767));
CREATE INDEX "CAT2TMPT_TmpltID" ON "CAT2TMPT" ("TmpltID");
CREATE TABLE "HTML" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "KatID" INTEGER NOT NULL CHECK ("KatID" BETWEEN -2147483648 AND 2147483647), "Name" TEXT NOT NULL COLLATE NOCASE, "Html" TEXT NOT NULL, "Type" INTEGER CHECK ("Type" BETWEEN -32768 AND 32767));
CREATE INDEX "HTML_KatID" ON "HTML" ("KatID", "ID", "Name", "Html", "Type");
CREATE TABLE "HTMLKAT" ("KatID" INTEGER PRIMARY KEY, "Kategori" TEXT COLLATE NOCASE);
ANALYZE;
INSERT INTO KATEGORI (KatID, Kategori) VALUES (1, 'Unsorted'), (2, 'ÆRØ'), (3, 'alpha'), (4, 'Øst'), (5, 'gone');
DELETE FROM KATEGORI WHERE KatID = 5;
INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (1, 'http://a/', 'ærø', 'x'), (2, 'http://b/', 'Beta', NULL), (3, 'http://c/', 'ÆRØ', 'y');
INSERT INTO SIDE (Title, Comment, "File name", Edit) VALUES ('Øst', 'one', 'a.htm', 1), ('alpha', 'Two', 'b.htm', 2);
INSERT INTO GRUPPE VALUES (1, 2, 0), (3, 2, 0);
PRAGMA journal_mode=WAL;)");
    sqlite3Program(file, earlier);
    // The columns are named one by one, so added fold columns do not change the text. Joining with
    // NULL gives NULL, and group_concat leaves NULLs out, so without ifnull the URL with no remark
    // would drop out of the comparison unnoticed.
    const QString everyRow = QStringLiteral(
        "select group_concat(r, ';') from (select KatID || ',' || Kategori as r from KATEGORI union all "
        "select ID || ',' || Url || ',' || Navn || ',' || ifnull(Merknad, '-') from URL union all "
        "select Id || ',' || Title || ',' || Comment || ',' || \"File name\" || ',' || Edit from SIDE)");
    const QString before = sqlite3Program(file, everyRow);
    // Without this, a script that had failed would give an empty text before and after, and the
    // final comparison would pass on nothing.
    ASSERT_FALSE(before.isEmpty());

    {
        dbtest::RawConnection other(file);
        // BEGIN IMMEDIATE takes the write lock at once, without a change to the file. The upgrade
        // has to write, so opening must fail; the timeout of 50 ms keeps the wait short.
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        EXPECT_THAT(ErrorOf([&] { openLink(dir.path(), 50); }).toStdString(), HasSubstr("locked"));
        other.exec(QStringLiteral("ROLLBACK"));
    }
    EXPECT_EQ(sqlite3Program(file, QStringLiteral("select count(*) from pragma_table_xinfo('URL') where name = 'Navn_fold'")),
              QStringLiteral("0"));

    auto database = openLink(dir.path());
    auto kat = openCategories();
    EXPECT_THAT(Column(*kat, QStringLiteral("Kategori")), ElementsAre("alpha", "Unsorted", "ÆRØ", "Øst"));
    EXPECT_TRUE(kat->FindKey({QStringLiteral("ærø")}));
    EXPECT_EQ(kat->FieldByName(QStringLiteral("KatID"))->AsInteger(), 2);
    // The counter goes on after the deleted newest key.
    kat->Append();
    kat->FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("new"));
    kat->Post();
    // The new key is 6, one above the counter's 5. Had the counter been lost when the table was
    // made anew, the highest key 4 would have led to 5, the key of the deleted row.
    EXPECT_EQ(kat->FieldByName(QStringLiteral("KatID"))->AsInteger(), 6);
    // The trial row is removed again so that the rows can be compared with the text taken before
    // the upgrade.
    kat->Delete();
    database->Close();

    EXPECT_EQ(sqlite3Program(file, everyRow), before);
    EXPECT_EQ(sqlite3Program(file, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    // An upgraded file must end up with the same index definitions as the catalogue gives,
    // compared as text, so old NOCASE indexes left in place would be noticed.
    for (const TableDef& t : Catalogue())
        for (const IndexDef& i : t.Indexes)
            EXPECT_EQ(sqlite3Program(file, QStringLiteral("select sql from sqlite_master where name = '%1'").arg(i.Name)),
                      IndexSql(t, i));
    // "Beta" folds below the two others. "ærø" and "ÆRØ" are equal, so their IDs 1 and 3 decide,
    // which gives 2,1,3.
    EXPECT_EQ(sqlite3Program(file, QStringLiteral("select group_concat(ID) from (select ID from URL order by Navn_fold, ID)")),
              QStringLiteral("2,1,3"));
    // The first figure of such an entry is a row count. The table holds three rows, so these
    // statistics were given to the index and not measured from this file.
    EXPECT_EQ(sqlite3Program(file, QStringLiteral("select stat from sqlite_stat1 where idx = 'URL_Navn'")),
              QStringLiteral("200000 2 1 1 1 1"));
}

// Fold columns computed by another version of the rule (here: a rule that folds nothing) are
// computed again when the file is opened.
TEST(NoCaseUpgrade, FoldsOfAnotherRuleVersionAreComputedAgain)
{
    QTemporaryDir dir;
    dbtest::CreateDatabase(dir.path());
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() + QStringLiteral("/link.sqlite")).toUtf8().constData(), &other), SQLITE_OK);
        auto same = [](sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_value(ctx, argv[0]); };
        // It is registered under the library's own function name, so the inserts below compute the
        // fold columns through it. SQLite accepts only functions marked deterministic in generated
        // columns and indexes.
        sqlite3_create_function_v2(other, FoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, same, nullptr,
                                   nullptr, nullptr);
        ASSERT_EQ(sqlite3_exec(other,
                               "INSERT INTO KATEGORI (KatID, Kategori) VALUES (1, 'ÆRØ'), (2, 'Øst');"
                               "PRAGMA user_version = 1",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The connection is closed before the library opens the file, so no lock or differing
        // function is left over from it.
        sqlite3_close(other);
    }
    auto database = openLink(dir.path());
    auto kat = openCategories();
    EXPECT_TRUE(kat->FindKey({QStringLiteral("ærø")}));
    EXPECT_EQ(kat->FieldByName(QStringLiteral("KatID"))->AsInteger(), 1);
    kat->Close();
    database->Close();
    dbtest::RawConnection raw(dir.path() + QStringLiteral("/link.sqlite"));
    // The version number and the fold texts are read past the library. Both must have changed: new
    // folds under the old number would be computed again at the next opening, and a new number
    // over old folds would hide them.
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), FoldRuleVersion());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT group_concat(Kategori_fold, ',') FROM KATEGORI")).toString(),
              QStringLiteral("ærø,øst"));
}
