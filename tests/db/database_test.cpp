/*
 * Checks how a TDatabase opens, refuses and closes its SQLite file, and how transactions and
 * single statements behave on it. The plain tests make a file in a temporary folder and pass that
 * folder in a PATH= line of Params; the tests on the Transactions fixture work on its open
 * database. Datasets reach their database through the name in DatabaseName, which must be set
 * before they open. RawConnection plays another program: it bypasses TDatabase, sees what has been
 * committed and can hold the write lock.
 */
#include "db_fixture.h"

#include "db/database.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/exceptions.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <QFileInfo>

using namespace db;
using dbtest::ErrorOf;
using ::testing::HasSubstr;

namespace {

// Tries to open a database with the given Params line and returns the error text. The object is
// local, so nothing of the attempt is left for the next call.
std::string open(const QString& pathLine)
{
    TDatabase d;
    d.DatabaseName = QStringLiteral("Other");
    d.Params << pathLine;
    return ErrorOf([&] { d.Open(); }).toStdString();
}

} // namespace

TEST(Database, OpensTheFileInTheFolderWithOrWithoutTrailingSlash)
{
    QTemporaryDir dir;
    dbtest::CreateDatabase(dir.path());
    for (const QString& path : {dir.path(), dir.path() + QLatin1Char('/')}) {
        // Made anew in each pass, so the second path is not helped by what the first one left in
        // the object.
        TDatabase d;
        d.DatabaseName = QStringLiteral("Link");
        d.Params << QStringLiteral("PATH=") + path;
        d.Open();
        EXPECT_TRUE(d.Connected());
        EXPECT_EQ(d.FileName(), dir.path() + QStringLiteral("/link.sqlite"));
        // The lookup ignores case and gives the object itself, not a copy.
        EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("LINK")), &d);
        d.Close();
        EXPECT_FALSE(d.Connected());
    }
    // Both objects are gone by now. The lookup must forget a destroyed database, or it would
    // return a dangling pointer.
    EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("Link")), nullptr);
}

TEST(Database, NeverCreatesAMissingFileOrFolder)
{
    QTemporaryDir dir;
    const QString missingFolder = dir.path() + QStringLiteral("/system");
    // With the folder missing the message names the folder; once the folder exists, the second
    // attempt names the file in it.
    EXPECT_THAT(open(QStringLiteral("PATH=") + missingFolder), HasSubstr(missingFolder.toStdString()));
    EXPECT_FALSE(QFileInfo::exists(missingFolder));

    QDir(dir.path()).mkdir(QStringLiteral("system"));
    EXPECT_THAT(open(QStringLiteral("PATH=") + missingFolder),
                HasSubstr((missingFolder + QStringLiteral("/link.sqlite")).toStdString()));
    // A plain sqlite3_open creates a missing file, so opening has to rule that out.
    EXPECT_FALSE(QFileInfo::exists(missingFolder + QStringLiteral("/link.sqlite")));

    EXPECT_THAT(open(QStringLiteral("NOPATH=x")), HasSubstr("PATH"));
}

TEST(Database, AFileThatIsNotOursIsReportedAndLeftAsItIs)
{
    struct Case {
        const char* what;
        std::function<void(const QString& file)> make;
        const char* why;
    };
    auto sqlite = [](const char* statements) {
        // The connection is a temporary and closes at the end of the statement, before the test
        // reads the file's bytes.
        return [statements](const QString& file) { dbtest::RawConnection(file).exec(QString::fromUtf8(statements)); };
    };
    auto bytes = [](const char* content) {
        return [content](const QString& file) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
    };
    // SQLite itself takes a file of zero bytes for a valid empty database, so this case needs a
    // check of its own. In the last case the table is created as side and SIDE is not listed as
    // missing, so table names match without regard to case.
    const Case cases[] = {
        {"an empty file", bytes(""), "the file is empty"},
        {"a text file", bytes("just some text, long enough to look like a header of something..........."),
         "file is not a database"},
        {"another program's database", sqlite("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"),
         "it has no tables SIDE, URL, KATEGORI, GRUPPE, COUNT, DATA, TEMPLATE, CAT2TMPT, HTML, HTMLKAT"},
        {"the page table alone", sqlite("CREATE TABLE side (Id INTEGER PRIMARY KEY)"),
         "it has no tables URL, KATEGORI, GRUPPE, COUNT, DATA, TEMPLATE, CAT2TMPT, HTML, HTMLKAT"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/link.sqlite");
        k.make(file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The exact bytes are kept, so even a changed header would show after the refused opening.
        const QByteArray before = f.readAll();
        f.close();

        TDatabase d;
        d.DatabaseName = QStringLiteral("Link");
        d.Params << QStringLiteral("PATH=") + dir.path();
        EXPECT_EQ(ErrorOf([&] { d.Open(); }), file + QStringLiteral(" is not a Vornalis database: ") + QLatin1String(k.why));
        EXPECT_FALSE(d.Connected());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        // No journal, WAL or shared-memory file may be left beside the database either.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"link.sqlite"});
    }
}

class Transactions : public dbtest::DbTest {};

TEST_F(Transactions, RunInWalModeAndCommitOrRollBack)
{
    dbtest::RawConnection fresh(file());
    // WAL mode is recorded in the file itself, so a new connection that never asked for it reports
    // it too.
    EXPECT_EQ(fresh.value(QStringLiteral("PRAGMA journal_mode")).toString(), QLatin1String("wal"));

    TTable t;
    t.DatabaseName = QStringLiteral("Link");
    t.TableName = QStringLiteral("KATEGORI.DB");
    t.Open();

    database->StartTransaction();
    EXPECT_TRUE(database->InTransaction());
    // Transactions do not nest. The refused start leaves the running one as it is, and the row
    // below is still stored in it.
    EXPECT_THROW(database->StartTransaction(), vcl::EDatabaseError);
    t.Append();
    t.FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Trains"));
    t.Post();
    database->Rollback();
    EXPECT_FALSE(database->InTransaction());
    // The posted row went with the rollback, which leaves the four categories there were before.
    // The table stays open and is used again below.
    EXPECT_EQ(count(QStringLiteral("KATEGORI")), 4);

    database->StartTransaction();
    t.Append();
    t.FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Trains"));
    t.Post();
    // Another program sees nothing before the commit.
    EXPECT_EQ(count(QStringLiteral("KATEGORI")), 4);
    database->Commit();
    EXPECT_EQ(count(QStringLiteral("KATEGORI")), 5);
    // The transaction has ended, so a second commit has nothing to commit and throws.
    EXPECT_THROW(database->Commit(), vcl::EDatabaseError);
}

// A transaction takes the write lock when it starts: while another program holds it, the start
// is refused and no transaction is left open, instead of failing at the first stored row.
TEST_F(Transactions, StartingWhileAnotherProgramWritesIsRefusedAtOnce)
{
    dbtest::RawConnection other(file());
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // Waits at most 50 milliseconds for the lock, to keep the expected refusal quick.
    sqlite3_busy_timeout(database->Handle(), 50);
    EXPECT_EQ(ErrorOf([&] { database->StartTransaction(); }), QStringLiteral("Database is locked by another program."));
    EXPECT_FALSE(database->InTransaction());
    other.exec(QStringLiteral("ROLLBACK"));
    // The refusal must leave nothing behind: the same object can start a transaction as soon as
    // the lock is free.
    database->StartTransaction();
    EXPECT_TRUE(database->InTransaction());
    database->Rollback();
}

TEST_F(Transactions, ClosingTheDatabaseClosesItsDataSetsWithTheirEvents)
{
    TTable t;
    t.DatabaseName = QStringLiteral("Link");
    t.TableName = QStringLiteral("SIDE.DB");
    t.Open();
    t.Edit();
    t.FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Stored on close"));
    // Closing alone would drop the changed title. The handler runs while the row and the
    // connection are still there, and settling stores the row because it was modified.
    t.BeforeClose = [](TDataSet& ds) { ds.CheckBrowseMode(); };
    TQuery q;
    q.DatabaseName = QStringLiteral("Link");
    q.SQL << QStringLiteral("select * from side");
    // A prepared statement keeps an SQLite connection from closing completely, so the query has to
    // give it up although it was never opened.
    q.Prepare();
    database->Close();
    EXPECT_FALSE(t.Active());
    EXPECT_FALSE(q.Prepared());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SIDE WHERE Title = 'Stored on close'")).toInt(), 1);
    // A dataset opens its database again by itself.
    t.Open();
    EXPECT_TRUE(database->Connected());
}

// A database made by an earlier build, with the category index on KatID alone, gets the index
// that covers the membership lookups when the program opens it; a file that is locked by another
// program opens all the same and gets the index at a later opening.
TEST(Database, OpeningBringsAnEarlierBuildsIndexesUpToDate)
{
    QTemporaryDir dir;
    dbtest::CreateDatabase(dir.path());
    const QString file = dir.path() + QStringLiteral("/link.sqlite");
    const QString indexSql = QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'GRUPPE_KatID'");
    // The expected text is built from the catalogue, and sqlite_master keeps the text an index was
    // created with, so the two can be compared directly.
    const QString current =
        db::IndexSql(*db::FindTable(QStringLiteral("GRUPPE")),
                     *db::FindTable(QStringLiteral("GRUPPE"))->IndexByName(QStringLiteral("GRUPPE_KatID")));
    EXPECT_THAT(current.toStdString(), HasSubstr("(\"KatID\", \"ID\")"));
    {
        dbtest::RawConnection raw(file);
        // In WAL mode a writer does not block readers. That is what lets the database open below
        // while the other connection holds the write lock.
        raw.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // Sets up two kinds of outdated index: one with the wrong columns and one that is missing.
        // ID 7 is inserted before 5, so the order read at the end cannot come from the order of
        // inserting.
        raw.exec(QStringLiteral("DROP INDEX GRUPPE_KatID; CREATE INDEX \"GRUPPE_KatID\" ON \"GRUPPE\" (\"KatID\");"
                                "DROP INDEX UrlIndex;"
                                "INSERT INTO GRUPPE (ID, KatID, Status) VALUES (7, 3, 0), (5, 3, 1), (6, 4, 0)"));
    }
    // The database is destroyed when the lambda returns, so each call is a complete opening and
    // closing.
    auto openAndClose = [&](int busyTimeout) {
        TDatabase d;
        d.DatabaseName = QStringLiteral("Link");
        d.Params << QStringLiteral("PATH=") + dir.path();
        d.BusyTimeout = busyTimeout;
        d.Open();
        EXPECT_TRUE(d.Connected());
    };
    {
        dbtest::RawConnection other(file);
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        openAndClose(50);
        // The old index is still there in full: the locked opening has neither changed nor dropped
        // it.
        EXPECT_EQ(other.value(indexSql).toString(),
                  QStringLiteral("CREATE INDEX \"GRUPPE_KatID\" ON \"GRUPPE\" (\"KatID\")"));
        other.exec(QStringLiteral("ROLLBACK"));
    }
    openAndClose(200);
    dbtest::RawConnection raw(file);
    EXPECT_EQ(raw.value(indexSql).toString(), current);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'UrlIndex'")).toInt(), 1);
    // INDEXED BY makes SQLite fail rather than use another index. Of the three rows, 7 and 5 are
    // in category 3 and come back as 5,7; row 6 is in category 4.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM GRUPPE INDEXED BY GRUPPE_KatID "
                                       "WHERE KatID = 3 ORDER BY KatID, ID)"))
                  .toString(),
              QStringLiteral("5,7"));
}

// A table ordered by a category walks the covering index: members of one category come by URL id.
TEST(Database, ATableOrderedByTheLeadingFieldOfAnIndexFollowsThatIndex)
{
    QTemporaryDir dir;
    dbtest::CreateDatabase(dir.path());
    {
        dbtest::RawConnection raw(dir.path() + QStringLiteral("/link.sqlite"));
        raw.exec(QStringLiteral(
            "INSERT INTO GRUPPE (ID, KatID, Status) VALUES (9, 2, 0), (4, 1, 0), (3, 2, 0), (8, 1, 0), (1, 2, 0)"));
    }
    TDatabase d;
    d.DatabaseName = QStringLiteral("Link");
    d.Params << QStringLiteral("PATH=") + dir.path();
    d.Open();
    TTable t;
    t.DatabaseName = QStringLiteral("Link");
    t.TableName = QStringLiteral("GRUPPE.DB");
    // Names the leading field alone; the order by ID within a category has to come from the
    // index's second column.
    t.IndexFieldNames = QStringLiteral("KatID");
    t.Open();
    QStringList forward, backward;
    for (t.First(); !t.Eof(); t.Next())
        forward << t.FieldByName(QStringLiteral("KatID"))->AsString() + u':' +
                       t.FieldByName(QStringLiteral("ID"))->AsString();
    // Prepending turns the backward walk round, so both walks can be compared with the same list.
    for (t.Last(); !t.Bof(); t.Prior())
        backward.prepend(t.FieldByName(QStringLiteral("KatID"))->AsString() + u':' +
                         t.FieldByName(QStringLiteral("ID"))->AsString());
    const QStringList expected{QStringLiteral("1:4"), QStringLiteral("1:8"), QStringLiteral("2:1"),
                               QStringLiteral("2:3"), QStringLiteral("2:9")};
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);
    // The key covers part of the index, and the search stops at the first match: of 2:1, 2:3 and
    // 2:9 that is ID 1.
    EXPECT_TRUE(t.FindKey({2}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    EXPECT_FALSE(t.FindKey({3}));
}

// Only the first statement of a text would run; the rest is refused before anything runs.
TEST_F(Transactions, ExecuteRunsOneStatementAndRefusesASecond)
{
    // Blanks, a line end and a lone semicolon after the statement do not count as a second one.
    database->Execute(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (90, 'One');  ;\n"));
    EXPECT_EQ(count(QStringLiteral("KATEGORI")), 5);
    EXPECT_EQ(ErrorOf([&] {
                  database->Execute(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (91, 'Two'); "
                                                   "DELETE FROM KATEGORI"));
              }),
              QStringLiteral("Only one SQL statement can be run at a time"));
    // Still five: the first insert, of 91, was held back as well, not just the DELETE.
    EXPECT_EQ(count(QStringLiteral("KATEGORI")), 5);
}
