// An import killed part-way (kill -9 of a real child process) leaves a sound database: every
// record stored before the stop is whole, in file order, and the URL ID counter matches them.
#include "links/url_import.h"

#include "db/database.h"
#include "support/program_folder.h"
#include "support/raw_sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

const char* const FolderVar = "VORNALIS_KILL_FOLDER";
constexpr int Lines = 60000;
constexpr int KillAfter = 3000; // committed records seen before the kill

// The child's side: imports the file of the parent's folder until it is killed.
void ImportTheParentsFile(const QString& dir)
{
    db::TDatabase database;
    database.DatabaseName = QStringLiteral("Link");
    database.Params << QStringLiteral("PATH=") + dir + QStringLiteral("system");
    database.Open();
    links::TUrlImport import({"Url", "Navn", "Merknad", "Kategori", "Status"}, u'\t');
    import.ImportUrls(dir + QStringLiteral("links.txt"));
}

TEST(ImportKillTest, AKilledImportKeepsWholeRecordsAndAConsistentCounter)
{
    // The child is this test again, in a process of its own, told the folder by the environment.
    if (const QString dir = qEnvironmentVariable(FolderVar); !dir.isEmpty()) {
        ImportTheParentsFile(dir);
        return;
    }
    support::ProgramFolder folder;
    const QString db = folder.Database();
    support::ExecSql(db, QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (2, 'A'), (3, 'B')"));
    {
        QFile f(folder.File(QStringLiteral("links.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray all;
        for (int i = 1; i <= Lines; ++i)
            all += QStringLiteral("http://k.example/%1\tName %1\tDesc %1\tA,B\t%2,1\r\n").arg(i).arg(i % 100).toUtf8();
        f.write(all);
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(FolderVar), folder.Dir());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(self->test_suite_name()), QLatin1String(self->name()))});
    ASSERT_TRUE(child.waitForStarted());

    QElapsedTimer clock;
    clock.start();
    int seen = 0;
    while (clock.elapsed() < 30000 && child.state() == QProcess::Running) {
        seen = support::SqlText(db, QStringLiteral("SELECT count(*) FROM URL")).toInt();
        if (seen >= KillAfter)
            break;
        QThread::msleep(5);
    }
    ASSERT_EQ(child.state(), QProcess::Running) << "the import ended before it could be stopped";
    ASSERT_GE(seen, KillAfter);
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(support::SqlText(db, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    const int n = support::SqlText(db, QStringLiteral("SELECT count(*) FROM URL")).toInt();
    EXPECT_GE(n, seen);
    EXPECT_LT(n, Lines);
    // The records are the file's first n lines, IDs 1..n, and the counter stands at n.
    EXPECT_EQ(support::SqlText(db, QStringLiteral("SELECT Url FROM COUNT")).toInt(), n);
    EXPECT_EQ(support::SqlText(db,
                               QStringLiteral("SELECT count(*) FROM URL WHERE ID BETWEEN 1 AND %1"
                                              " AND Url = 'http://k.example/' || ID AND Navn = 'Name ' || ID"
                                              " AND Merknad = 'Desc ' || ID").arg(n))
                  .toInt(),
              n);
    // Each with both memberships and nothing else.
    EXPECT_EQ(support::SqlText(db, QStringLiteral("SELECT count(*) FROM GRUPPE")).toInt(), 2 * n);
    EXPECT_EQ(support::SqlText(db, QStringLiteral("SELECT count(*) FROM GRUPPE G JOIN URL U ON U.ID = G.ID WHERE"
                                                  " (G.KatID = 2 AND G.Status = U.ID % 100) OR (G.KatID = 3 AND G.Status = 1)"))
                  .toInt(),
              2 * n);
}

} // namespace
