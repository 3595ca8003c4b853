/*
 * Exercises reading and writing a TConfig through an ini file, and removing one entry from its FTP
 * history. Every test runs on a fresh fixture with its own temporary directory, so the ini file
 * does not exist until the test writes it. Data goes in either as raw text or as a filled record
 * passed to WriteConfig, and is checked either in the record after ReadConfig or in the file's
 * text. The history is a list of name=value lines: a Count, then numbered File and Remote pairs.
 */
#include "app/config.h"
#include "vcl/exceptions.h"
#include "win/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ConfigTest : public ::testing::Test {
protected:
    // Removed with its contents when the fixture is destroyed, which googletest does after each
    // test, so no ini file carries over to the next.
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(QStringLiteral("Vornalis.ini")); }

    QString fileText() const
    {
        QFile f(ini());
        // Opened without the Text flag, so line ends arrive exactly as stored. A file that cannot
        // be opened yields an empty string.
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(f.readAll());
    }
    void writeFile(const QByteArray& text) const
    {
        // WriteOnly truncates, so a second call in the same test replaces the earlier text
        // completely. A failed ASSERT returns from this helper only, which is why it has to return
        // void.
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Config with a history of n entries "c:/web/p<i>.htm" -> "/remote/p<i>".
    app::TConfig withHistory(int n) const
    {
        // Count comes first, then each File is followed by its Remote; tests that compare whole
        // lists depend on this order. For n = 1 the lines are Count=1, File1=c:/web/p1.htm and
        // Remote1=/remote/p1, since arg() replaces both %1 marks with the same number.
        app::TConfig c;
        c.FtpHistory = std::make_unique<vcl::TStringList>();
        c.FtpHistory->Add(QStringLiteral("Count=%1").arg(n));
        for (int i = 1; i <= n; ++i) {
            c.FtpHistory->Add(QStringLiteral("File%1=c:/web/p%1.htm").arg(i));
            c.FtpHistory->Add(QStringLiteral("Remote%1=/remote/p%1").arg(i));
        }
        return c;
    }
};

TEST_F(ConfigTest, MissingFileGivesDefaults)
{
    app::TConfig c;
    // Name and Trail are set to something other than their defaults, so the checks fail if
    // ReadConfig leaves fields alone when the file is missing.
    c.Name = QStringLiteral("stale");
    c.Trail = false;
    app::ReadConfig(c, ini());
    EXPECT_TRUE(c.Name.isEmpty());
    EXPECT_TRUE(c.email.isEmpty());
    EXPECT_TRUE(c.Browser.isEmpty());
    EXPECT_EQ(c.Alias, QStringLiteral("Vornalis"));
    EXPECT_TRUE(c.Trail);
    EXPECT_FALSE(c.SaveOnGenerate);
    ASSERT_TRUE(c.FtpHistory);
    EXPECT_EQ(c.FtpHistory->Count(), 0);
}

TEST_F(ConfigTest, FreshFileHasEveryKeyInOrder)
{
    app::TConfig c;
    // Reading first fills the record with the defaults that the write then has to put out, such as
    // Alias=Vornalis and Trail=1.
    app::ReadConfig(c, ini());
    app::WriteConfig(c, ini());
    const QString expected = QStringLiteral(
        "[Configuration]\r\nName=\r\nEmail=\r\nBrowser=\r\nFtp=\r\nWorkDir=\r\nRemoteDir=\r\nBackGround=\r\n"
        "BGColor=\r\nAlias=Vornalis\r\nTrail=1\r\nSaveOnGenerate=0\r\n\r\n[FTP_History]\r\nCount=0\r\n");
    // Both texts are reduced to plain newlines, so the comparison does not depend on the line ends
    // the writer uses.
    QString text = fileText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString want = expected;
    want.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Blank lines between sections are the profile writer's business; compare the lines that carry data.
    auto lines = [](const QString& s) {
        QStringList out;
        for (const QString& l : s.split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                out << l;
        return out;
    };
    EXPECT_EQ(lines(text), lines(want));
    ASSERT_TRUE(c.FtpHistory);
    EXPECT_EQ(c.FtpHistory->Values(QStringLiteral("Count")), QStringLiteral("0"));
}

TEST_F(ConfigTest, RoundTripKeepsEveryValue)
{
    app::TConfig c = withHistory(2);
    c.Name = QStringLiteral("Kari Nordmann");
    c.email = QStringLiteral("kari@example.org");
    c.Browser = QStringLiteral("/usr/bin/firefox");
    c.Ftp = QStringLiteral("/opt/ws_ftp.exe");
    c.WorkDir = QStringLiteral("/home/kari/web");
    c.RemoteDir = QStringLiteral("/public_html/");
    // Trail, Alias and SaveOnGenerate all differ from their defaults here; a key that was lost on
    // the way would come back as the default and be noticed.
    c.Trail = false;
    c.BackGround = QStringLiteral("paper.gif");
    c.BGColor = QStringLiteral("#FFFFE0");
    c.Alias = QStringLiteral("Other");
    c.SaveOnGenerate = true;
    app::WriteConfig(c, ini());

    app::TConfig r;
    app::ReadConfig(r, ini());
    EXPECT_EQ(r.Name, c.Name);
    EXPECT_EQ(r.email, c.email);
    EXPECT_EQ(r.Browser, c.Browser);
    EXPECT_EQ(r.Ftp, c.Ftp);
    EXPECT_EQ(r.WorkDir, c.WorkDir);
    EXPECT_EQ(r.RemoteDir, c.RemoteDir);
    EXPECT_EQ(r.Trail, false);
    EXPECT_EQ(r.BackGround, c.BackGround);
    EXPECT_EQ(r.BGColor, c.BGColor);
    EXPECT_EQ(r.Alias, c.Alias);
    EXPECT_EQ(r.SaveOnGenerate, true);
    EXPECT_EQ(*r.FtpHistory, (QStringList{QStringLiteral("Count=2"), QStringLiteral("File1=c:/web/p1.htm"),
                                          QStringLiteral("Remote1=/remote/p1"), QStringLiteral("File2=c:/web/p2.htm"),
                                          QStringLiteral("Remote2=/remote/p2")}));
    // The record written is the record read back.
    EXPECT_EQ(*c.FtpHistory, *r.FtpHistory);
}

TEST_F(ConfigTest, HistoryWritesOnlyCountedEntriesAndDropsEmptyValues)
{
    // Count=1 covers File1 and Remote1 only. The second pair and Other are surplus, and Remote1
    // has no value.
    writeFile("[FTP_History]\r\nCount=1\r\nFile1=a.htm\r\nRemote1=\r\nFile2=b.htm\r\nRemote2=/b\r\nOther=x\r\n");
    app::TConfig c;
    app::ReadConfig(c, ini());
    // Reading drops the line with the empty value but keeps File2, although it lies beyond Count.
    // The cut to the counted entries happens only on writing.
    EXPECT_EQ(c.FtpHistory->IndexOfName(QStringLiteral("Remote1")), -1);
    EXPECT_EQ(c.FtpHistory->Values(QStringLiteral("File2")), QStringLiteral("b.htm"));
    app::WriteConfig(c, ini());
    const QString text = fileText();
    EXPECT_TRUE(text.contains(QStringLiteral("File1=a.htm")));
    // The writer puts out a Remote key for a counted entry even though the record holds no such
    // line.
    EXPECT_TRUE(text.contains(QStringLiteral("Remote1=")));
    EXPECT_FALSE(text.contains(QStringLiteral("File2")));
    EXPECT_FALSE(text.contains(QStringLiteral("Other")));
}

TEST_F(ConfigTest, KeysAreFoundWithoutRegardToCase)
{
    // Section and key names differ in case from those WriteConfig uses. Trail defaults to true, so
    // false shows that 0x0 was read as zero; 7 shows that a nonzero number other than 1 counts as
    // true.
    writeFile("[configuration]\r\nEMAIL=a@b.c\r\nFTP=/x/ws_ftp.exe\r\ntrail=0x0\r\nSaveOnGenerate=7\r\n");
    app::TConfig c;
    app::ReadConfig(c, ini());
    EXPECT_EQ(c.email, QStringLiteral("a@b.c"));
    EXPECT_EQ(c.Ftp, QStringLiteral("/x/ws_ftp.exe"));
    EXPECT_FALSE(c.Trail);
    EXPECT_TRUE(c.SaveOnGenerate);
}

TEST_F(ConfigTest, RemoveHistoryEntry)
{
    struct Case {
        int entries;
        QString page;
        QStringList expected;  // history after removal
    };
    // The last entry takes the place of the removed one instead of the rest moving up: taking p1
    // out of p1, p2, p3 puts p3 in slot 1, leaves p2 in slot 2 and lowers Count to 2. A page that
    // is not in the history changes nothing.
    const Case cases[] = {
        {1, QStringLiteral("c:/web/p1.htm"), {QStringLiteral("Count=0")}},
        // The stored entry is lower case; the page's name is lowered before comparing.
        {1, QStringLiteral("C:/Web/P1.HTM"), {QStringLiteral("Count=0")}},
        {3, QStringLiteral("c:/web/p1.htm"),
         {QStringLiteral("Count=2"), QStringLiteral("File1=c:/web/p3.htm"), QStringLiteral("Remote1=/remote/p3"),
          QStringLiteral("File2=c:/web/p2.htm"), QStringLiteral("Remote2=/remote/p2")}},
        {2, QStringLiteral("c:/web/p2.htm"),
         {QStringLiteral("Count=1"), QStringLiteral("File1=c:/web/p1.htm"), QStringLiteral("Remote1=/remote/p1")}},
        {2, QStringLiteral("c:/web/other.htm"),
         {QStringLiteral("Count=2"), QStringLiteral("File1=c:/web/p1.htm"), QStringLiteral("Remote1=/remote/p1"),
          QStringLiteral("File2=c:/web/p2.htm"), QStringLiteral("Remote2=/remote/p2")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.page.toStdString() + " of " + std::to_string(k.entries));
        // Removal also writes the ini file, so the one left by the previous case is deleted first.
        QFile::remove(ini());
        app::TConfig c = withHistory(k.entries);
        app::RemoveFtpHistoryEntry(c, ini(), k.page);
        EXPECT_EQ(*c.FtpHistory, k.expected);
    }
}

TEST_F(ConfigTest, RemovingMatchesThePageFileAsTheFileSystemNamesIt)
{
    // A folder whose path is in lower case, so that one page's path is the other's in lower case.
    const QString web = QStringLiteral("%1/vornalis-case-%2/web").arg(QDir::tempPath()).arg(QCoreApplication::applicationPid());
    // The test needs a path that lowering does not change; a temporary directory with capitals in
    // its name would spoil the comparisons below.
    ASSERT_EQ(web, web.toLower());
    ASSERT_TRUE(QDir().mkpath(web));
    // Deletes the folder above web on every way out of the test, including the early return of a
    // failed ASSERT. It lies outside the fixture's directory, which would not remove it.
    struct Cleanup {
        QString dir;
        ~Cleanup() { QDir(dir).removeRecursively(); }
    } cleanup{QFileInfo(web).path()};
    // On a case-sensitive file system page.htm and PAGE.HTM are two separate files. No old.htm is
    // created, so an entry with that name can only stand for Old.HTM.
    for (const char* name : {"page.htm", "PAGE.HTM", "Old.HTM"}) {
        QFile f(web + u'/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString small = web + QStringLiteral("/page.htm"), big = web + QStringLiteral("/PAGE.HTM");
    // In the first case both entries equal the page once lowered, so the exact match, File2, must
    // win and File1 must stay. In the second, page.htm exists as a file of its own, so its entry
    // must not be taken for PAGE.HTM.
    const struct {
        const char* what;
        QStringList history;
        QString page;
        QStringList after;
    } cases[] = {
        {"the exact entry goes, not the one of the other file",
         {"Count=2", "File1=" + small, "Remote1=/r/small", "File2=" + big, "Remote2=/r/big"}, big,
         {"Count=1", "File1=" + small, "Remote1=/r/small"}},
        {"the other file's entry is not this page's", {"Count=1", "File1=" + small, "Remote1=/r/small"}, big,
         {"Count=1", "File1=" + small, "Remote1=/r/small"}},
        {"an entry in lower case of a page that has no exact one goes",
         {"Count=1", "File1=" + web + "/old.htm", "Remote1=/r/old"}, web + QStringLiteral("/Old.HTM"), {"Count=0"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        QFile::remove(ini());
        app::TConfig c;
        c.FtpHistory = std::make_unique<vcl::TStringList>();
        for (const QString& line : k.history)
            c.FtpHistory->Add(line);
        app::RemoveFtpHistoryEntry(c, ini(), k.page);
        EXPECT_EQ(*c.FtpHistory, k.after);
    }
}

TEST_F(ConfigTest, CountThatIsNotANumberMeansNoEntries)
{
    writeFile("[FTP_History]\r\nCount=many\r\nFile1=a.htm\r\nRemote1=/a\r\n");
    app::TConfig c;
    app::ReadConfig(c, ini());
    // Text that is not a number counts as zero, so the write below leaves File1 out.
    EXPECT_EQ(app::HistoryCount(*c.FtpHistory), 0);
    app::WriteConfig(c, ini());
    EXPECT_FALSE(fileText().contains(QStringLiteral("File1")));
}

TEST_F(ConfigTest, CountBeyondTheEntriesIsBoundedByThem)
{
    // A hand-edited Count far above the entries: writing and removing stay quick and keep the entry.
    writeFile("[FTP_History]\r\nCount=2000000000\r\nFile1=a.htm\r\nRemote1=/a\r\n");
    app::TConfig c;
    app::ReadConfig(c, ini());
    // The list holds three lines, so the count used for looping is at most 3 instead of two
    // billion.
    ASSERT_LE(app::HistoryCount(*c.FtpHistory), c.FtpHistory->Count());
    app::WriteConfig(c, ini());
    EXPECT_EQ(c.FtpHistory->Values(QStringLiteral("Remote1")), QStringLiteral("/a"));
    app::RemoveFtpHistoryEntry(c, ini(), QStringLiteral("a.htm"));
    EXPECT_TRUE(c.FtpHistory->Values(QStringLiteral("File1")).isEmpty());

    writeFile("[FTP_History]\r\nCount=-3\r\n");
    // Reading into the same record replaces the earlier history, and a negative Count gives zero.
    app::ReadConfig(c, ini());
    EXPECT_EQ(app::HistoryCount(*c.FtpHistory), 0);
}

TEST_F(ConfigTest, UnwritableFileRaisesAndKeepsTheRecord)
{
    // The parent folder is never created, so the file cannot be opened for writing.
    const QString blocked = dir.filePath(QStringLiteral("no-such-folder/Vornalis.ini"));
    app::TConfig c = withHistory(1);
    c.Name = QStringLiteral("kept");
    try {
        app::WriteConfig(c, blocked);
        FAIL() << "no error raised";
    } catch (const vcl::EIniFileException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to write to ") + blocked);
    }
    ASSERT_TRUE(c.FtpHistory);
    EXPECT_EQ(c.FtpHistory->Values(QStringLiteral("File1")), QStringLiteral("c:/web/p1.htm"));
    EXPECT_EQ(c.Name, QStringLiteral("kept"));

    // Removing an entry that cannot be written keeps it in the record too.
    const vcl::TStringList before = *c.FtpHistory;
    // Lowered, this page equals the stored c:/web/p1.htm, so there is a real entry to remove when
    // the write fails.
    EXPECT_THROW(app::RemoveFtpHistoryEntry(c, blocked, QStringLiteral("C:/WEB/P1.HTM")), vcl::EIniFileException);
    ASSERT_TRUE(c.FtpHistory);
    EXPECT_EQ(*c.FtpHistory, before);
}

} // namespace
