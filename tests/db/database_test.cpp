#include "db_fixture.h"

#include "db/database.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/exceptions.h"

#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <QFileInfo>

using namespace db;
using dbtest::ErrorOf;
using ::testing::HasSubstr;

namespace {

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
        TDatabase d;
        d.DatabaseName = QStringLiteral("Link");
        d.Params << QStringLiteral("PATH=") + path;
        d.Open();
        EXPECT_TRUE(d.Connected());
        EXPECT_EQ(d.FileName(), dir.path() + QStringLiteral("/link.sqlite"));
        EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("LINK")), &d);
        d.Close();
        EXPECT_FALSE(d.Connected());
    }
    EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("Link")), nullptr);
}

TEST(Database, NeverCreatesAMissingFileOrFolder)
{
    QTemporaryDir dir;
    const QString missingFolder = dir.path() + QStringLiteral("/system");
    EXPECT_THAT(open(QStringLiteral("PATH=") + missingFolder), HasSubstr(missingFolder.toStdString()));
    EXPECT_FALSE(QFileInfo::exists(missingFolder));

    QDir(dir.path()).mkdir(QStringLiteral("system"));
    EXPECT_THAT(open(QStringLiteral("PATH=") + missingFolder),
                HasSubstr((missingFolder + QStringLiteral("/link.sqlite")).toStdString()));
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
        return [statements](const QString& file) { dbtest::RawConnection(file).exec(QString::fromUtf8(statements)); };
    };
    auto bytes = [](const char* content) {
        return [content](const QString& file) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
    };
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
        const QByteArray before = f.readAll();
        f.close();

        TDatabase d;
        d.DatabaseName = QStringLiteral("Link");
        d.Params << QStringLiteral("PATH=") + dir.path();
        EXPECT_EQ(ErrorOf([&] { d.Open(); }), file + QStringLiteral(" is not a Vornalis database: ") + QLatin1String(k.why));
        EXPECT_FALSE(d.Connected());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"link.sqlite"});
    }
}

class Transactions : public dbtest::DbTest {};

TEST_F(Transactions, RunInWalModeAndCommitOrRollBack)
{
    dbtest::RawConnection fresh(file());
    EXPECT_EQ(fresh.value(QStringLiteral("PRAGMA journal_mode")).toString(), QLatin1String("wal"));

    TTable t;
    t.DatabaseName = QStringLiteral("Link");
    t.TableName = QStringLiteral("KATEGORI.DB");
    t.Open();

    database->StartTransaction();
    EXPECT_TRUE(database->InTransaction());
    EXPECT_THROW(database->StartTransaction(), vcl::EDatabaseError);
    t.Append();
    t.FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Trains"));
    t.Post();
    database->Rollback();
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(count(QStringLiteral("KATEGORI")), 4);

    database->StartTransaction();
    t.Append();
    t.FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Trains"));
    t.Post();
    // Another program sees nothing before the commit.
    EXPECT_EQ(count(QStringLiteral("KATEGORI")), 4);
    database->Commit();
    EXPECT_EQ(count(QStringLiteral("KATEGORI")), 5);
    EXPECT_THROW(database->Commit(), vcl::EDatabaseError);
}

TEST_F(Transactions, ClosingTheDatabaseClosesItsDataSetsWithTheirEvents)
{
    TTable t;
    t.DatabaseName = QStringLiteral("Link");
    t.TableName = QStringLiteral("SIDE.DB");
    t.Open();
    t.Edit();
    t.FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Stored on close"));
    t.BeforeClose = [](TDataSet& ds) { ds.CheckBrowseMode(); };
    TQuery q;
    q.DatabaseName = QStringLiteral("Link");
    q.SQL << QStringLiteral("select * from side");
    q.Prepare();
    database->Close();
    EXPECT_FALSE(t.Active());
    EXPECT_FALSE(q.Prepared());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SIDE WHERE Title = 'Stored on close'")).toInt(), 1);
    // A dataset opens its database again by itself.
    t.Open();
    EXPECT_TRUE(database->Connected());
}
