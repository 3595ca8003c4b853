/*
 * Starts real copies of a guarded program as child processes and judges them by their exit codes
 * and the lines they print. Probe wraps one such process, and OneInstanceTest gives each of its
 * tests a runtime folder and a program folder of its own, handed on through the environment and
 * the first argument. A test normally waits for RUNNING from the first copy before it starts a
 * second, because otherwise either could win. The tests outside the fixture call the win functions
 * in the test process itself, so they set XDG_RUNTIME_DIR there and unset it at the end.
 */
#include "components/oneinst.h"
#include "support/scripted.h"
#include "win/instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace {

// One copy of a program with the guard, as a process of its own (tests/peers).
class Probe {
public:
    Probe(const QString& folder, const QStringList& options, const QProcessEnvironment& env)
    {
        // The environment counts only when set before start(), because the child gets it at
        // launch.
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(ONEINST_PROBE), QStringList{folder} + options);
        EXPECT_TRUE(m_process.waitForStarted(5000));
    }
    ~Probe()
    {
        if (m_process.state() != QProcess::NotRunning) {
            // The end of its input comes first and leaves the copy 3 seconds to finish by itself.
            // Only then is it killed, so that no process outlives its test.
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }

    // Waits for the line; false when the copy ended or the time ran out without it.
    bool WaitFor(const QString& line, int ms = 10000)
    {
        const QDeadlineTimer deadline(ms);
        for (;;) {
            // Collecting comes before the state is looked at, so a line printed just before the
            // copy ended is still found.
            collect();
            // Lines are kept for the life of the Probe, so a line printed before the call counts
            // too. To see a repeated line arrive again, compare its count before and after.
            if (m_lines.contains(line))
                return true;
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            m_process.waitForReadyRead(50);
        }
    }
    // Waits for the copy to end; its exit code, or -1 when it still runs or crashed.
    int Ended(int ms = 10000)
    {
        // waitForFinished() also returns false when the process had already ended, for example
        // during an earlier WaitFor(). Only the state tells that apart from a copy that still
        // runs.
        if (!m_process.waitForFinished(ms) && m_process.state() != QProcess::NotRunning)
            return -1;
        collect();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    bool Running() const { return m_process.state() == QProcess::Running; }
    // SIGKILL cannot be caught, so the copy gets no chance to tidy up after itself. The wait makes
    // sure it is gone before the test starts the next one.
    void Kill()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }
    QStringList Lines()
    {
        collect();
        return m_lines;
    }

private:
    void collect()
    {
        m_buffer += m_process.readAllStandardOutput();
        int end;
        // Output arrives in pieces of any size. Whole lines move to m_lines, and an unfinished
        // last one stays in m_buffer until its newline comes.
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
};

class OneInstanceTest : public ::testing::Test {
protected:
    OneInstanceTest()
    {
        env = QProcessEnvironment::systemEnvironment();
        // The lock folder lies below this directory, so copies of one test never meet those of
        // another test or of the user's session.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    // Without at, each copy gets the same folder and so counts as the same program.
    std::unique_ptr<Probe> start(const QStringList& options = {}, const QString& at = QString())
    {
        return std::make_unique<Probe>(at.isEmpty() ? folder.path() : at, options, env);
    }
    // A first copy that is up and running.
    std::unique_ptr<Probe> first(const QStringList& options = {})
    {
        auto p = start(options);
        EXPECT_TRUE(p->WaitFor(QStringLiteral("RUNNING")));
        return p;
    }

    // The Probes are locals of the test bodies, so their processes have ended by the time these
    // folders are deleted.
    QTemporaryDir runtime;
    QTemporaryDir folder;
    QProcessEnvironment env;
};

const QString alreadyRunning = QStringLiteral("MESSAGE Information|This Application is already running!");

TEST_F(OneInstanceTest, SecondCopyShowsTheMessageAndEnds)
{
    auto one = first({QStringLiteral("--display"), QStringLiteral("--minimized")});
    EXPECT_FALSE(one->Lines().join(QLatin1Char('\n')).contains(QStringLiteral("MESSAGE")));
    auto two = start({QStringLiteral("--display")});
    EXPECT_EQ(two->Ended(), 0);
    // The whole list is compared, so the second copy must not have printed RUNNING or anything
    // else besides the message.
    EXPECT_EQ(two->Lines(), QStringList{alreadyRunning});
    // The first copy stays as it was, minimised.
    EXPECT_FALSE(one->WaitFor(QStringLiteral("STATE normal"), 300));
    EXPECT_TRUE(one->Running());
}

TEST_F(OneInstanceTest, SettingsOfTheSecondCopy)
{
    auto one = first();
    struct Case {
        QStringList options;
        bool runsOn;
        QStringList lines; // what the second copy reports, up to its end or its start
    };
    // A second copy runs on only when its handler keeps it and activation is not asked for: --keep
    // alone reaches RUNNING, while --keep with --activate still calls the handler but then ends.
    // The message, where wanted, comes before the handler.
    const Case cases[] = {
        {{}, false, {}},
        {{QStringLiteral("--display"), QStringLiteral("--message"), QStringLiteral("Only one, please")},
         false,
         {QStringLiteral("MESSAGE Information|Only one, please")}},
        {{QStringLiteral("--keep")}, true, {QStringLiteral("HANDLER"), QStringLiteral("RUNNING")}},
        {{QStringLiteral("--display"), QStringLiteral("--keep")}, true, {alreadyRunning, QStringLiteral("HANDLER"), QStringLiteral("RUNNING")}},
        {{QStringLiteral("--keep"), QStringLiteral("--activate")}, false, {QStringLiteral("HANDLER")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        // Each second copy is destroyed at the end of its round, so the next one again meets only
        // the first copy.
        auto two = start(c.options);
        if (c.runsOn) {
            EXPECT_TRUE(two->WaitFor(QStringLiteral("RUNNING")));
            EXPECT_TRUE(two->Running());
        } else {
            EXPECT_EQ(two->Ended(), 0);
        }
        QStringList lines = two->Lines();
        // Window reports are dropped before the exact comparison, because they are not what the
        // cases are about.
        lines.removeAll(QStringLiteral("ACTIVE"));
        lines.removeAll(QStringLiteral("STATE normal"));
        EXPECT_EQ(lines, c.lines);
    }
    EXPECT_TRUE(one->Running());
}

TEST_F(OneInstanceTest, ActivatePreviousRestoresOrRaisesTheFirstCopy)
{
    {
        // The block ends both copies before the next one begins. If this first copy lived on, the
        // next call of first() would start a second one.
        auto one = first({QStringLiteral("--minimized")});
        auto two = start({QStringLiteral("--activate")});
        EXPECT_EQ(two->Ended(), 0);
        EXPECT_TRUE(one->WaitFor(QStringLiteral("STATE normal")));
    }
    {
        // Not minimised: brought to the top, over the copy's other window that was active.
        auto one = first();
        // The result is ignored: this only gives the start-up reports up to 300 ms to come in, so
        // that the count taken next is steady.
        one->WaitFor(QStringLiteral("settled"), 300);
        const int before = int(one->Lines().count(QStringLiteral("ACTIVE")));
        auto two = start({QStringLiteral("--activate")});
        EXPECT_EQ(two->Ended(), 0);
        const QDeadlineTimer deadline(5000);
        // The first copy has usually been active before, so waiting for ACTIVE itself would
        // succeed at once. Only a higher count shows that it was raised again.
        while (one->Lines().count(QStringLiteral("ACTIVE")) == before && !deadline.hasExpired())
            one->WaitFor(QStringLiteral("never"), 50);
        EXPECT_GT(one->Lines().count(QStringLiteral("ACTIVE")), before);
        EXPECT_FALSE(one->Lines().contains(QStringLiteral("STATE minimized")));
    }
}

TEST_F(OneInstanceTest, OtherProgramFoldersDoNotBlock)
{
    auto one = first();
    QTemporaryDir other;
    auto two = start({}, other.path());
    EXPECT_TRUE(two->WaitFor(QStringLiteral("RUNNING")));
    // Nor does the same folder reached by another path.
    const QString link = runtime.path() + QStringLiteral("/link");
    // The link has another path text but leads to the same directory, so the guard must compare
    // the resolved folder and not the string.
    ASSERT_TRUE(QFile::link(folder.path(), link));
    auto three = start({}, link);
    EXPECT_EQ(three->Ended(), 0) << "the same folder through a link is the same program";
}

TEST_F(OneInstanceTest, KilledCopyNeverBlocks)
{
    auto one = first();
    one->Kill();
    auto two = start({QStringLiteral("--minimized")});
    EXPECT_TRUE(two->WaitFor(QStringLiteral("RUNNING")));
    // The new copy answers in place of the killed one's stale socket.
    auto three = start({QStringLiteral("--activate")});
    EXPECT_EQ(three->Ended(), 0);
    EXPECT_TRUE(two->WaitFor(QStringLiteral("STATE normal")));
}

TEST_F(OneInstanceTest, SimultaneousStartsNeverBothRun)
{
    // Nothing waits between the six starts, so they race for the lock. Several rounds give
    // different orders a chance.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<Probe>> copies;
        for (int i = 0; i < 6; ++i)
            copies.push_back(start());
        int running = 0, ended = 0;
        for (auto& c : copies) {
            // WaitFor() returns as soon as a copy has ended, so the losers do not use up the 10
            // seconds. The winner stays in copies, and so holds its lock, until the round is over.
            if (c->WaitFor(QStringLiteral("RUNNING"), 10000))
                ++running;
            else if (c->Ended() == 0)
                ++ended;
        }
        EXPECT_EQ(running, 1) << "round " << round;
        // With the one that runs, this accounts for all six: a copy that crashed or hung would be
        // in neither count.
        EXPECT_EQ(ended, 5) << "round " << round;
    }
}

TEST(OneInstance, FirstCopyShowsNothing)
{
    QTemporaryDir runtime, folder;
    // Must be set before StartInstance(), which takes its lock below this directory.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // 0 means that no earlier copy was found, so this process is now the first.
    ASSERT_EQ(win::StartInstance(folder.path()), 0);
    QWidget form;
    components::TOneInstance guard(&form);
    guard.DisplayMessage = true;
    guard.ActivatePrevious = true;
    bool called = false;
    guard.OnSecondInst = [&](QObject*, bool&) { called = true; };
    // Called by hand, after the properties are set. Message, activation and handler are all
    // switched on, so each of them would show if the guard took this process for a second copy.
    guard.Loaded();
    EXPECT_FALSE(called);
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // While this copy holds the lock, a second start on the folder sees it.
    EXPECT_EQ(win::InstanceFolder(), runtime.path() + QStringLiteral("/vornalis-instance"));
    // Read after qputenv(), so the child inherits the same runtime folder and looks for the lock
    // where this process holds it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    {
        Probe second(folder.path(), {}, env);
        EXPECT_EQ(second.Ended(), 0);
    }
    win::EndInstance();
    EXPECT_EQ(win::HPrevInstance(), 0);
    // The folder is free again after EndInstance(), so the same start that ended before now runs.
    Probe after(folder.path(), {}, env);
    EXPECT_TRUE(after.WaitFor(QStringLiteral("RUNNING")));
    EXPECT_EQ(win::HPrevInstance(), 0);
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace

namespace {

// The lock goes only where no one else can reach it.
TEST(OneInstance, LockFolderMustBePrivate)
{
    struct Case {
        const char* what;
        std::function<void(const QString& runtime)> prepare;
        bool used;
    };
    const Case cases[] = {
        {"a private runtime folder", [](const QString&) {}, true},
        {"a lock folder open to others",
         [](const QString& r) {
             QDir().mkpath(r + QStringLiteral("/vornalis-instance"));
             // One hex digit each for owner, user, group and others, so everyone may read, write
             // and enter.
             QFile::setPermissions(r + QStringLiteral("/vornalis-instance"), QFileDevice::Permissions(0x7777));
         },
         false},
        {"a lock folder that is a link",
         [](const QString& r) { QFile::link(QDir::tempPath(), r + QStringLiteral("/vornalis-instance")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir runtime;
        c.prepare(runtime.path());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        const QString folder = win::InstanceFolder();
        // A folder that fails the test is not used, but the answer is not empty either: another
        // folder takes its place, and the checks below hold for that one as well.
        EXPECT_EQ(folder == runtime.path() + QStringLiteral("/vornalis-instance"), c.used) << folder.toStdString();
        EXPECT_FALSE(folder.isEmpty());
        if (!folder.isEmpty()) {
            EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::WriteGroup),
                      QFileDevice::Permissions());
            EXPECT_FALSE(QFileInfo(folder).isSymLink());
        }
    }
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
