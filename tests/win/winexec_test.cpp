#include "win/winexec.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

// A script that writes each of its arguments on a line of its own into the file "args" beside it.
QString writeRecorder(const QString& dir, const QString& name, const char* extra = "")
{
    const QString path = dir + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n") + extra);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool waitForFile(const QString& path)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path) && t.elapsed() < 5000)
        QThread::msleep(10);
    QThread::msleep(50); // let the script finish writing
    return QFile::exists(path);
}

QStringList lines(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

class ModuleFolderScope {
public:
    explicit ModuleFolderScope(const QString& folder) { win::SetModuleFolder(folder); }
    ~ModuleFolderScope() { win::SetModuleFolder(QString()); }
};

} // namespace

TEST(WinExec, SplitsCommandLinesAsWindowsDoes)
{
    const struct {
        const char* line;
        QStringList words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"  prog   a\tb  ", {"prog", "a", "b"}},
        {"\"/opt/my browser/run\" -x", {"/opt/my browser/run", "-x"}},
        {"prog \"\" b", {"prog", "", "b"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog \"unclosed rest", {"prog", "unclosed rest"}},
        {"prog ;rm$(x)|y", {"prog", ";rm$(x)|y"}},
        {"C:\\WEB\\PAGE.HTM \\\\srv\\x", {"C:\\WEB\\PAGE.HTM", "\\\\srv\\x"}},
        {"prog a\\\"b", {"prog", "a\"b"}},
        {"prog \"a \\\"b\\\" c\"", {"prog", "a \"b\" c"}},
        {"prog \"dir\\\\\" next", {"prog", "dir\\", "next"}},
        {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::SplitCommandLine(QString::fromUtf8(c.line)), c.words) << c.line;
}

TEST(WinExec, QuotedWordsComeBackWholeFromTheSplit)
{
    const QStringList words = {
        QStringLiteral("plain"),
        QStringLiteral("/opt/my browser/run"),
        QStringLiteral("ftp://h/a b\"c.html"),
        QStringLiteral("x.html\" \"ftp://other/y"),
        QStringLiteral("C:\\my dir\\"),
        QStringLiteral("back\\\" slash"),
        QStringLiteral("\""),
        QStringLiteral("tab\there"),
    };
    QStringList line;
    for (const QString& w : words)
        line.append(win::QuoteCommandWord(w));
    EXPECT_EQ(win::SplitCommandLine(line.join(u' ')), words) << line.join(u' ').toStdString();
    // Words that need no quotes are left as they are, the empty word included.
    EXPECT_EQ(win::QuoteCommandWord(QStringLiteral("C:\\WEB\\A.HTM")), QStringLiteral("C:\\WEB\\A.HTM"));
    EXPECT_EQ(win::QuoteCommandWord(QString()), QString());
}

TEST(WinExec, StartsWithoutShellAndLooksBesideTheProgramFirst)
{
    QTemporaryDir module;
    QTemporaryDir other;
    writeRecorder(module.path(), QStringLiteral("ws_ftp.exe"));
    ModuleFolderScope scope(module.path());
    EXPECT_EQ(win::FindProgram(QStringLiteral("ws_ftp.exe")), module.path() + QStringLiteral("/ws_ftp.exe"));
    EXPECT_EQ(win::FindProgram(QStringLiteral("sh")).isEmpty(), false); // from PATH
    EXPECT_TRUE(win::FindProgram(QStringLiteral("vornalis-no-such-program")).isEmpty());

    const unsigned h = win::WinExec(QStringLiteral("ws_ftp.exe local:/tmp/a;b \"$(touch x)\" `id`"), win::SW_SHOWNORMAL);
    ASSERT_GE(h, 32u);
    ASSERT_TRUE(waitForFile(module.filePath(QStringLiteral("args"))));
    EXPECT_EQ(lines(module.filePath(QStringLiteral("args"))),
              (QStringList{QStringLiteral("local:/tmp/a;b"), QStringLiteral("$(touch x)"), QStringLiteral("`id`")}));

    // A path as given.
    const QString byPath = writeRecorder(other.path(), QStringLiteral("browser"));
    ASSERT_GE(win::WinExec(byPath + QStringLiteral(" /w/page.htm"), win::SW_SHOWNORMAL), 32u);
    ASSERT_TRUE(waitForFile(other.filePath(QStringLiteral("args"))));
    EXPECT_EQ(lines(other.filePath(QStringLiteral("args"))), QStringList{QStringLiteral("/w/page.htm")});
}

TEST(WinExec, ReportsWhatCannotStart)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    plain.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(win::WinExec(QString(), win::SW_SHOWNORMAL), win::kExecFileNotFound);
    EXPECT_EQ(win::WinExec(QStringLiteral("\"\" x"), win::SW_SHOWNORMAL), win::kExecFileNotFound);
    EXPECT_EQ(win::WinExec(dir.filePath(QStringLiteral("missing")), win::SW_SHOWNORMAL), win::kExecFileNotFound);
    // Root may read any file but still cannot run one without an execute bit.
    EXPECT_EQ(win::WinExec(plain.fileName(), win::SW_SHOWNORMAL), win::kExecAccessDenied);
    EXPECT_EQ(win::GetModuleUsage(0), 0);
    EXPECT_EQ(win::GetModuleUsage(100000), 0);
}

TEST(WinExec, ModuleUsageFollowsTheStartedProgram)
{
    QTemporaryDir dir;
    const QString script = writeRecorder(dir.path(), QStringLiteral("waiter"), "sleep 0.3\n");
    const unsigned h = win::WinExec(script, win::SW_SHOWMINNOACTIVE);
    ASSERT_GE(h, 32u);
    EXPECT_EQ(win::GetModuleUsage(h), 1);
    QElapsedTimer t;
    t.start();
    while (win::GetModuleUsage(h) != 0 && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_EQ(win::GetModuleUsage(h), 0);
}
