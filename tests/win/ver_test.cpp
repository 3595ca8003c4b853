/*
 * Checks version stamps, the choice of a folder for a file and the installing of files, on real
 * files below a temporary folder. The fixture lays out source, application and system folders
 * there and points XDG_DATA_HOME at it, so that the system folder is found inside. Most install
 * tests check the result flags together with what is left on disk. The last test stands apart from
 * the fixture and covers where the user's ini file lies.
 */
#include "win/ver.h"
#include "win/winini.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace win;

using support::ReadFile;
using support::WriteFile;

// A program file of a version: some bytes, the stamp, some more.
QByteArray program(const QString& version, const QByteArray& body = "code")
{
    // The stamp lies between other bytes, so reading it takes a search. Different bodies let a
    // test tell an old file from a new one.
    return body + QByteArray(100, 'x') + VersionStamp(version) + body;
}

// A temporary folder holding the source folder, the application folder and XDG_DATA_HOME.
class VerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + QStringLiteral("/data")));
    }
    void TearDown() override
    {
        // A null array means the variable was not set before, which differs from set but empty, so
        // it is removed instead of written back.
        if (m_savedData.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_savedData);
    }

    // The folder paths end in "/" because the tests and the expected results append file names
    // directly.
    QString src() const { return root.path() + QStringLiteral("/src/"); }
    QString app() const { return root.path() + QStringLiteral("/app/"); }
    QString system() const { return root.path() + QStringLiteral("/data/vornalis/system/"); }

    // Source and destination share one name. tmp receives the name of the temporary copy, which
    // matters when the result holds VIF_TEMPFILE.
    uint32_t install(uint16_t flags, const QString& name, const QString& destDir, const QString& curDir,
                     QString* tmp = nullptr)
    {
        QString t;
        uint16_t len = 255;
        const uint32_t r = VerInstallFile(flags, name, name, src(), destDir, curDir, t, len);
        if (tmp)
            *tmp = t;
        return r;
    }

    QTemporaryDir root;

private:
    QByteArray m_savedData;
};

TEST_F(VerTest, ReadsTheStampedVersionOfAFile)
{
    WriteFile(src() + "a", program("1.2.3.4"));
    WriteFile(src() + "none", "no stamp here");
    // A stamp cut by the reader's step still counts.
    WriteFile(src() + "big", QByteArray((1 << 20) - 10, 'y') + VersionStamp("7.0.1") + "tail");
    EXPECT_EQ(GetFileVersion(src() + "a"), "1.2.3.4");
    EXPECT_EQ(GetFileVersion(src() + "none"), "");
    // This stamp begins at byte 1048566, ten bytes short of 1 MiB.
    EXPECT_EQ(GetFileVersion(src() + "big"), "7.0.1");
    EXPECT_EQ(GetFileVersion(src() + "missing"), "");
}

TEST(VerCompare, ComparesVersionsPartByPart)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts are compared as numbers, not as text: 90 is below 100 although "90" sorts after "100".
    // Missing parts count as 0, so 1.0 equals 1.0.0.0.
    const Case cases[] = {
        {"1.0", "1.0.0.0", 0}, {"0.90", "0.100", -1}, {"2.0", "1.99.99.99", 1},
        {"1.2.3.4", "1.2.3.5", -1}, {"10.0", "9.0", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST_F(VerTest, FindRecommendsTheFolderAndReportsAnExistingCopy)
{
    struct Case {
        const char* what;
        uint16_t flags;
        bool inApp, inSystem;
        QString cur, dest;
        uint16_t result;
    };
    // A shared file belongs in the system folder, a private one in the application folder.
    // VFF_CURNEDEST says that a copy exists, but not in the recommended folder. When a shared file
    // lies in both, the system copy is the one reported.
    const Case cases[] = {
        {"private, new", 0, false, false, "", app(), 0},
        {"private, present", 0, true, false, app(), app(), 0},
        {"private, only in the system folder", 0, false, true, system(), app(), VFF_CURNEDEST},
        {"shared, new", VFFF_ISSHAREDFILE, false, false, "", system(), 0},
        {"shared, in the application folder", VFFF_ISSHAREDFILE, true, false, app(), system(), VFF_CURNEDEST},
        {"shared, present", VFFF_ISSHAREDFILE, true, true, system(), system(), 0},
    };
    for (const Case& c : cases) {
        // Both folders are cleared, or a copy from the case before would be found again.
        QDir(app()).removeRecursively();
        QDir(system()).removeRecursively();
        QDir().mkpath(app());
        if (c.inApp)
            WriteFile(app() + "f.dll", "x");
        if (c.inSystem)
            WriteFile(system() + "f.dll", "x");
        // Filled beforehand, so that an empty answer shows the call has cleared them.
        QString cur = "junk", dest = "junk";
        uint16_t curLen = 255, destLen = 255;
        EXPECT_EQ(VerFindFile(c.flags, "f.dll", "", app(), cur, curLen, dest, destLen), c.result) << c.what;
        EXPECT_EQ(cur, c.cur) << c.what;
        EXPECT_EQ(dest, c.dest) << c.what;
    }
    // The application folder may come without its "/".
    QString cur, dest;
    uint16_t curLen = 255, destLen = 255;
    VerFindFile(0, "f.dll", "", root.path() + "/app", cur, curLen, dest, destLen);
    EXPECT_EQ(dest, app());
    // A buffer too small is not filled and tells the size needed.
    destLen = 3;
    EXPECT_TRUE(VerFindFile(0, "f.dll", "", app(), cur, curLen, dest, destLen) & VFF_BUFFTOOSMALL);
    EXPECT_EQ(dest, "");
    // The size told is the length of the path, with no extra place for a closing NUL.
    EXPECT_EQ(destLen, app().size());
}

TEST_F(VerTest, FindReportsACopyThatARunningProgramWasStartedFrom)
{
    QDir().mkpath(app());
    // A real program is copied and started, so that a running process has its program file in the
    // application folder.
    ASSERT_TRUE(QFile::copy("/bin/sleep", app() + "busy"));
    QProcess p;
    p.start(app() + "busy", {"30"});
    ASSERT_TRUE(p.waitForStarted());
    QString cur, dest;
    uint16_t curLen = 255, destLen = 255;
    EXPECT_EQ(VerFindFile(0, "busy", "", app(), cur, curLen, dest, destLen), VFF_FILEINUSE);
    QString tmp;
    WriteFile(src() + "busy", program("1.0", "new"));
    // The busy file is not replaced; the new one stays beside it as a temporary copy, and the two
    // flags report both facts.
    EXPECT_EQ(install(0, "busy", app(), app(), &tmp), VIF_FILEINUSE | VIF_TEMPFILE);
    p.kill();
    // The file counts as in use until the process has ended, so this wait has to come before the
    // last check.
    p.waitForFinished();
    EXPECT_EQ(VerFindFile(0, "busy", "", app(), cur, curLen, dest, destLen), 0);
}

TEST_F(VerTest, InstallComparesVersionsUnlessForced)
{
    struct Case {
        const char* what;
        uint16_t flags;
        QString existing, offered;
        bool replaced;
        uint32_t result;
    };
    // Without force, the offered file loses to a higher version, or when neither file has one. An
    // equal version replaces, and so does a file without a version offered over one that has it.
    const Case cases[] = {
        {"newer over older", 0, "1.0", "2.0", true, 0},
        {"same version", 0, "2.0", "2.0", true, 0},
        {"older over newer", 0, "3.0", "2.0", false, VIF_SRCOLD | VIF_TEMPFILE},
        {"older over newer, forced", VIFF_FORCEINSTALL, "3.0", "2.0", true, 0},
        {"no version over a version", 0, "3.0", "", true, 0},
        {"a version over none", 0, "", "1.0", true, 0},
        // Data without a version, such as a database, is kept once installed.
        {"no version over none", 0, "", "", false, VIF_SRCOLD | VIF_TEMPFILE},
        {"no version over none, forced", VIFF_FORCEINSTALL, "", "", true, 0},
    };
    for (const Case& c : cases) {
        // The bodies differ even where the versions are equal, so the content shows which file
        // won.
        const QByteArray had = c.existing.isEmpty() ? QByteArray("plain old") : program(c.existing, "old");
        const QByteArray offered = c.offered.isEmpty() ? QByteArray("plain new") : program(c.offered, "new");
        QDir(app()).removeRecursively();
        WriteFile(app() + "prog", had);
        WriteFile(src() + "prog", offered);
        QString tmp;
        EXPECT_EQ(install(c.flags, "prog", app(), app(), &tmp), c.result) << c.what;
        EXPECT_EQ(ReadFile(app() + "prog"), c.replaced ? offered : had) << c.what;
        if (c.result & VIF_TEMPFILE) {
            EXPECT_EQ(ReadFile(app() + tmp), offered) << c.what << ": the temporary copy stays";
        } else {
            EXPECT_EQ(QDir(app()).entryList(QDir::Files), QStringList{"prog"}) << c.what << ": nothing left over";
        }
    }
}

TEST_F(VerTest, InstallReportsWhatStandsInTheWay)
{
    // A write-protected copy stays until its protection is taken off; root is no exception.
    WriteFile(src() + "ro", program("1.0", "new"));
    WriteFile(app() + "ro", "old");
    QFile::setPermissions(app() + "ro", QFile::ReadOwner | QFile::ReadGroup);
    QString tmp;
    EXPECT_EQ(install(0, "ro", app(), app(), &tmp), VIF_WRITEPROT | VIF_TEMPFILE);
    EXPECT_EQ(ReadFile(app() + "ro"), "old");
    EXPECT_TRUE(QFile::exists(app() + tmp));

    EXPECT_EQ(install(0, "missing", app(), ""), VIF_CANNOTREADSRC);

    // A destination folder below a file cannot be made.
    WriteFile(root.path() + "/blocker", "file");
    WriteFile(src() + "f", "new");
    EXPECT_EQ(install(0, "f", root.path() + "/blocker/sub/", ""), VIF_CANNOTCREATE);
}

TEST_F(VerTest, InstallKeepsThePermissionsAndDeletesAnOldCopyElsewhereUnlessTold)
{
    const QByteArray tool = program("1.0", "new");
    WriteFile(src() + "tool", tool);
    QFile::setPermissions(src() + "tool", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const QString other = root.path() + "/other/";
    WriteFile(other + "tool", "old");
    // The old copy lies in a folder other than the destination, and the flag keeps it there after
    // a successful install.
    EXPECT_EQ(install(VIFF_DONTDELETEOLD, "tool", app(), other), 0u);
    EXPECT_EQ(ReadFile(app() + "tool"), tool);
    EXPECT_TRUE(QFileInfo(app() + "tool").isExecutable());
    EXPECT_TRUE(QFile::exists(other + "tool"));

    // The same version is offered again, which counts as a success, and this time the old copy
    // goes.
    EXPECT_EQ(install(0, "tool", app(), other), 0u);
    EXPECT_FALSE(QFile::exists(other + "tool"));
}

TEST_F(VerTest, AStoppedInstallLeavesTheOldFileOrTheNewOne)
{
    // Eight MiB give the kill a chance to strike in the middle of a copy. Each file repeats one
    // letter, so a short file or a mixture matches neither.
    const QByteArray a = QByteArray(8 << 20, 'a');
    const QByteArray b = QByteArray(8 << 20, 'b');
    WriteFile(src() + "a/big", a);
    WriteFile(src() + "b/big", b);
    WriteFile(app() + "big", a);
    const QByteArray srcA = QFile::encodeName(src() + "a"), srcB = QFile::encodeName(src() + "b");
    // Different delays let the kill strike at different points of the work.
    for (int delayMs : {1, 3, 7, 15, 30}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child installs the two files in turn without end. It must not leave this loop,
            // or a second process would run on through the tests.
            for (int i = 0;; ++i) {
                QString tmp;
                uint16_t len = 255;
                VerInstallFile(VIFF_FORCEINSTALL, "big", "big", QFile::decodeName(i % 2 ? srcA : srcB), app(), app(), tmp, len);
            }
        }
        ::usleep(useconds_t(delayMs) * 1000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been waited for, so nothing writes to the file any more. Either content is
        // right, depending on which install was the last to finish.
        const QByteArray now = ReadFile(app() + "big");
        EXPECT_TRUE(now == a || now == b) << "after " << delayMs << " ms: " << now.size() << " bytes";
    }
}

TEST(WinIni, LiesInTheConfigFolderUnlessNamed)
{
    QTemporaryDir dir;
    const QByteArray savedIni = qgetenv("VORNALIS_WIN_INI"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("VORNALIS_WIN_INI");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    EXPECT_EQ(WinIniPath(), dir.path() + "/vornalis/win.ini");
    EXPECT_TRUE(GetProfileKeys("IDAPI").isEmpty());
    // The vornalis folder is not there in the fresh temporary folder, yet the first write has to
    // succeed.
    EXPECT_TRUE(WriteProfileString("IDAPI", "DLLPATH", "/opt/engine"));
    EXPECT_EQ(GetProfileKeys("IDAPI"), QStringList{"DLLPATH"});
    qputenv("VORNALIS_WIN_INI", QFile::encodeName(dir.path() + "/other.ini"));
    EXPECT_EQ(WinIniPath(), dir.path() + "/other.ini");
    // The path is worked out anew on each call, so the value written to the first file is not seen
    // in the second.
    EXPECT_EQ(GetProfileString("IDAPI", "DLLPATH", "none"), "none");
    // Writing back a null array would leave the variable set but empty, so one that was unset at
    // the start is removed again afterwards.
    qputenv("VORNALIS_WIN_INI", savedIni);
    if (savedIni.isNull())
        qunsetenv("VORNALIS_WIN_INI");
    qputenv("XDG_CONFIG_HOME", savedConfig);
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
