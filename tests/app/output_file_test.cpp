// The page file that takes the old page's place only when it is complete.
#include "app/output_file.h"
#include "support/unprivileged.h"
#include "vcl/exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

// The order in which files reach the disk and change names, as the system is asked: this program's
// own fsync, fdatasync and rename stand in front of the C library's and note each call while a
// test records, by the file's inode.
namespace {
std::atomic<bool> recording{false};
std::vector<std::string>& calls()
{
    static std::vector<std::string> list;
    return list;
}
template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
void note(const char* what, ino_t inode)
{
    if (recording)
        calls().push_back(std::string(what) + " " + std::to_string(inode));
}
void noteFd(const char* what, int fd)
{
    struct stat st {};
    if (recording && ::fstat(fd, &st) == 0)
        note(what, st.st_ino);
}
} // namespace

extern "C" int fsync(int fd)
{
    noteFd("sync", fd);
    static const auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    noteFd("sync", fd);
    static const auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    struct stat st {};
    if (recording && ::lstat(from, &st) == 0)
        note("rename", st.st_ino);
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

namespace {

// Gives a test its own temporary folder. The tests can therefore compare the complete folder
// listing with an exact list, and a temporary file left behind makes them fail.
class OutputFileReplaceTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QByteArray contents(const QString& name) const
    {
        QFile f(path(name));
        // A file that cannot be opened reads as "<missing>", which keeps an absent page apart from
        // an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every entry of the folder, hidden ones too.
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
};

TEST_F(OutputFileReplaceTest, TheOldPageStaysUntilTheNewOneIsCommittedOnTheDisk)
{
    put("page.htm", "the published page");
    app::TOutputFile file;
    ASSERT_TRUE(file.OpenFor(path("page.htm"))) << file.ErrorText().toStdString();
    EXPECT_EQ(file.Target(), path("page.htm"));
    file.write(QByteArray(100000, 'n'));
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(contents("page.htm"), QByteArray("the published page"));
    struct stat written {};
    ASSERT_EQ(::fstat(file.handle(), &written), 0);
    calls().clear();
    recording = true;
    file.Commit();
    recording = false;
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(contents("page.htm"), QByteArray(100000, 'n'));
    EXPECT_EQ(entries(), QStringList{"page.htm"});
    // The new page is on the disk before it takes the old one's name: a crash in between leaves
    // the old page or the whole new one, never an empty file.
    const std::string inode = std::to_string(written.st_ino);
    const std::vector<std::string> expected{"sync " + inode, "rename " + inode};
    std::vector<std::string> ofThePage;
    for (const std::string& c : calls())
        if (c.substr(c.find(' ') + 1) == inode)
            ofThePage.push_back(c);
    EXPECT_EQ(ofThePage, expected);
}

TEST_F(OutputFileReplaceTest, TheNewPageKeepsTheOldOnesModeWhateverTheUmask)
{
    struct Umask {
        mode_t saved = ::umask(022);
        ~Umask() { ::umask(saved); }
    } umask022;
    struct Case {
        const char* what;
        mode_t before; // 0: no page before
        mode_t after;
    };
    for (const Case& k : {Case{"group-writable", 0664, 0664}, Case{"private", 0600, 0600}, Case{"no page before", 0, 0644}}) {
        SCOPED_TRACE(k.what);
        const QString name = path(QStringLiteral("page.htm"));
        QFile::remove(name);
        if (k.before) {
            put("page.htm", "old");
            ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), k.before), 0);
        }
        app::TOutputFile file;
        ASSERT_TRUE(file.OpenFor(name)) << file.ErrorText().toStdString();
        file.write("new");
        file.Commit();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, k.after);
    }
}

TEST_F(OutputFileReplaceTest, APageThatCannotBeReplacedIsReportedAndLeavesNoTemporaryFile)
{
    // In a folder that everyone may write but only owners may rename in, another user's page
    // that this user may write still cannot be replaced by a new file.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to make a page of another user";
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    const QString folder = path("shared");
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    put("shared/page.htm", "the published page");
    ASSERT_EQ(::chmod(QFile::encodeName(path("shared/page.htm")).constData(), 0666), 0);
    const bool reported = support::RunUnprivileged({dir.path()}, [&] {
        app::TOutputFile file;
        if (!file.OpenFor(path("shared/page.htm"))) {
            std::fprintf(stderr, "not opened: %s\n", qPrintable(file.ErrorText()));
            return false;
        }
        file.write("the new page");
        try {
            file.Commit();
        } catch (const vcl::EInOutError& e) {
            std::fprintf(stderr, "reported: %s\n", qPrintable(e.Message()));
            return e.Message() == QStringLiteral("Cannot write file ") + path("shared/page.htm") +
                                      QStringLiteral(": Operation not permitted") &&
                   !file.isOpen();
        }
        return false;
    });
    EXPECT_TRUE(reported);
    EXPECT_EQ(contents("shared/page.htm"), QByteArray("the published page"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"page.htm"});
}

TEST_F(OutputFileReplaceTest, ANameAsLongAsTheFolderTakesIsReplacedToo)
{
    // Common file systems allow 255 bytes for a name. A temporary name made by adding a leading
    // dot and ".tmp" to this one would need at least 254 + 5 = 259 bytes, so such a name cannot be
    // used here.
    const QString longest = QString(250, u'n') + QStringLiteral(".htm"); // 254 bytes
    put(longest, "old");
    app::TOutputFile file;
    ASSERT_TRUE(file.OpenFor(path(longest))) << file.ErrorText().toStdString();
    file.write("new");
    file.Commit();
    EXPECT_EQ(contents(longest), QByteArray("new"));
    EXPECT_EQ(entries(), QStringList{longest});
}

TEST_F(OutputFileReplaceTest, ADroppedPageLeavesTheFolderAsItWas)
{
    put("page.htm", "the published page");
    struct Case {
        const char* what;
        const char* name;
        QByteArray after;
    };
    // Covers both ways to drop a page: Discard() for the one that replaces an old page, and plain
    // destruction for the one without a predecessor.
    for (const Case& k : {Case{"an old page", "page.htm", "the published page"}, Case{"no page before", "new.htm", "<missing>"}}) {
        SCOPED_TRACE(k.what);
        {
            app::TOutputFile file;
            ASSERT_TRUE(file.OpenFor(path(QLatin1String(k.name))));
            file.write("half a page");
            ASSERT_TRUE(file.flush());
            if (std::string(k.name) == "page.htm")
                file.Discard();
            // else the file goes out of scope uncommitted
        }
        // Checked after the inner scope, when the destructor has run as well; a destructor that
        // committed after Discard() would be caught here.
        EXPECT_EQ(contents(QLatin1String(k.name)), k.after);
        EXPECT_EQ(entries(), QStringList{"page.htm"});
    }
}

TEST_F(OutputFileReplaceTest, ALinkedPageIsReplacedWhereItLies)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    put("real/page.htm", "old");
    // If the new file took the place of the link itself, link.htm would become a plain file and
    // real/page.htm would keep the old text. Both are checked below.
    ASSERT_TRUE(QFile::link(path("real/page.htm"), path("link.htm")));
    app::TOutputFile file;
    ASSERT_TRUE(file.OpenFor(path("link.htm")));
    file.write("new");
    file.Commit();
    EXPECT_TRUE(QFileInfo(path("link.htm")).isSymLink());
    EXPECT_EQ(contents("real/page.htm"), QByteArray("new"));
    EXPECT_EQ(QDir(path("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"page.htm"});
}

TEST_F(OutputFileReplaceTest, AWritablePageInAFolderThatTakesNoNewFileIsWrittenInPlace)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("closed")));
    put("closed/page.htm", "old");
    const QString folder = path("closed");
    // Without write permission on the folder no file can be created in it or renamed into it,
    // while the page inside can still be opened for writing.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser));
    // Permission bits do not hold back root, so the body runs without privileges. It reports
    // through a single bool: true needs the page to open and the new page to be refused with the
    // right text.
    const bool written = support::RunUnprivileged({dir.path(), folder, path("closed/page.htm")}, [&] {
        app::TOutputFile file;
        if (!file.OpenFor(path("closed/page.htm")))
            return false;
        file.write("new");
        file.Commit();
        // A new page cannot be made there.
        app::TOutputFile other;
        return !other.OpenFor(path("closed/other.htm")) && other.ErrorText() == QStringLiteral("Permission denied");
    });
    // Write permission is restored before the checks, so the temporary folder can be removed even
    // when one of them fails.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_TRUE(written);
    EXPECT_EQ(contents("closed/page.htm"), QByteArray("new"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"page.htm"});
}

TEST_F(OutputFileReplaceTest, AFileThatCannotBeCreatedSaysWhy)
{
    put("plain", "a file, not a folder");
    // The three causes are a parent folder that does not exist, a parent that is a plain file, and
    // an empty name, which makes the path name the folder itself.
    const struct {
        QString name;
        QString why;
    } cases[] = {
        {QStringLiteral("missing/page.htm"), QStringLiteral("No such file or directory")},
        {QStringLiteral("plain/page.htm"), QStringLiteral("Not a directory")},
        {QString(), QStringLiteral("Is a directory")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name.toStdString());
        app::TOutputFile file;
        EXPECT_FALSE(file.OpenFor(path(k.name)));
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.ErrorText(), k.why);
        // Committing after a failed open must throw, so a caller that ignored the result of
        // OpenFor() cannot take the page for written.
        EXPECT_THROW(file.Commit(), vcl::EInOutError);
    }
    EXPECT_EQ(entries(), QStringList{"plain"});
}

TEST_F(OutputFileReplaceTest, AKilledWriterLeavesTheOldPageAndNoTemporaryFile)
{
    put("page.htm", "the published page");
    // The child uses the pipe to say that half the page is written. Without it the kill could come
    // before the child had opened the file, and the test would prove nothing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes half a page, says so, and waits to be killed.
        app::TOutputFile file;
        // _exit() ends the child without running the exit handlers and test clean-up it inherited
        // from the parent.
        if (!file.OpenFor(path("page.htm")))
            ::_exit(2);
        file.write(QByteArray(50000, 'h'));
        file.flush();
        (void)::write(ready[1], "w", 1);
        // pause() returns after a handled signal, hence the loop; the child is meant to end by
        // SIGKILL only.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    // The parent has closed its own write end by now, so if the child exits early this read
    // returns 0 instead of blocking.
    const bool wrote = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Asserted only after the child has been killed and reaped, so a failure leaves no process
    // behind.
    ASSERT_TRUE(wrote) << "the child did not get to write";
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(contents("page.htm"), QByteArray("the published page"));
    // A folder that takes an anonymous file keeps nothing of the killed writer; elsewhere only
    // a hidden temporary file beside the page can stay.
    const int probe = ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
    // The probe asks the file system itself whether it supports unnamed files, because that
    // decides how strict the check can be.
    if (probe >= 0) {
        ::close(probe);
        EXPECT_EQ(entries(), QStringList{"page.htm"});
    } else {
        for (const QString& e : entries())
            EXPECT_TRUE(e == QStringLiteral("page.htm") || (e.startsWith(QStringLiteral(".page.htm.")) && e.endsWith(QStringLiteral(".tmp"))))
                << e.toStdString();
    }
}

} // namespace
