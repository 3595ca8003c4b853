// The installation run and the installation of each file, driven in process with scripted boxes.
#include "install_fixture.h"

#include "install/back_form.h"
#include "install/gauge.h"
#include "install/install_dialog.h"
#include "install/install_paths.h"
#include "install/progman_menu.h"
#include "install/progman_service.h"
#include "support/scripted.h"
#include "support/unprivileged.h"
#include "support/modal.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/dde.h"
#include "win/ver.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace {

using install::TfrmInstall;
using support::ReadFile;
using support::Scripted;

using namespace support::final_messages;

class InstallRun : public support::InstallerTest {
protected:
    // A script that installs the files of one group into the destination folder.
    void OneGroup(const QString& entries, const QString& extra = QString())
    {
        Script(QStringLiteral("[Default]\nName=\nFileCount=%1\n[Groups]\nMain=%\n[Main]\n").arg(entries.count(u'\n')) + entries
               + extra);
    }
    void Run() { Dialog().DoInstall(Dist(), Dest()); }
    QString Installed(const QString& name) const { return Dest() + u'/' + name; }
    int Gauge() { return Back().gStatus->Progress(); }
};

TEST_F(InstallRun, InstallsEveryGroupIntoItsFolderAndEndsComplete)
{
    Script("[Default]\nName=\nFileCount=3\n[Groups]\nMain=%/\nSub=%/system\nBare=%SUB\n"
           "[Main]\nprog=2\nhelp.html=0\n[Sub]\ndata.db=0\n[Bare]\n");
    Source("prog", "program");
    Source("help.html", "help");
    Source("data.db", "data");
    Run();
    EXPECT_EQ(Scripted().Texts(), QStringList{kCompleted});
    EXPECT_EQ(Scripted().Boxes.value(0).Caption, "Information");
    EXPECT_EQ(ReadFile(Installed("prog")), "program");
    EXPECT_EQ(ReadFile(Installed("help.html")), "help");
    EXPECT_EQ(ReadFile(Installed("system/data.db")), "data");
    // %SUB is the destination directly followed by SUB; a group without files still has its folder.
    EXPECT_TRUE(QDir(Dest() + "SUB").exists());
    EXPECT_EQ(Back().gStatus->MaxValue(), 3);
    EXPECT_EQ(Gauge(), 3);
    EXPECT_EQ(Dialog().ErrorCount, 0);
}

TEST_F(InstallRun, WritesTheLogWithItsHeaderOnceAndABlockPerFile)
{
    OneGroup("prog=2\n");
    Source("prog", "program");
    Run();
    // The lines follow the header's order. WinDir is blank, AppDir is the destination without a
    // slash, CurDir is blank because no copy was there yet, then come DestDir with its slash and
    // SrcDir.
    const QString block = "prog\r\n\r\n" + Dest() + "\r\n\r\n" + Dest() + "/\r\n" + Dist() + "\r\n*************\r\n";
    const QString header = "FileName\r\nWinDir\r\nAppDir\r\nCurDir\r\nDestDir\r\nSrcDir\r\n\r\n";
    EXPECT_EQ(QString::fromUtf8(ReadFile(LogFile())), header + block);
    // A second run continues the log; the copy found now is the current one.
    Scripted().Reset();
    // prog carries no version and has the flag 2, so this run keeps the installed copy, yet it
    // still writes a block. CurDir is now filled in.
    Run();
    const QString second = "prog\r\n\r\n" + Dest() + "\r\n" + Dest() + "/\r\n" + Dest() + "/\r\n" + Dist() + "\r\n*************\r\n";
    EXPECT_EQ(QString::fromUtf8(ReadFile(LogFile())), header + block + second);
}

TEST_F(InstallRun, FileCountAndTheGauge)
{
    struct Case {
        const char* count;
        int max;
        int atEnd;
    };
    // Fewer than the files: the bar is full early and stays so; no number: the bar counts to 100
    // and is set full at the end.
    const Case cases[] = {{"1", 1, 1}, {"0X2", 2, 2}, {"many", 100, 100}, {"", 100, 100}};
    for (const Case& c : cases) {
        Script(QStringLiteral("[Default]\nFileCount=%1\n[Groups]\nMain=%\n[Main]\na=0\nb=0\n").arg(c.count));
        Source("a", "a");
        Source("b", "b");
        Back().gStatus->SetProgress(0);
        Run();
        EXPECT_EQ(Back().gStatus->MaxValue(), c.max) << c.count;
        EXPECT_EQ(Gauge(), c.atEnd) << c.count;
    }
}

TEST_F(InstallRun, AMissingScriptInstallsNothing)
{
    Run();
    // Stops the test here if there is no box, as Boxes[0] is read next.
    ASSERT_EQ(Scripted().Texts(), QStringList{"Could not find install.ini"});
    EXPECT_EQ(Scripted().Boxes[0].Type, vcl::mtError);
    EXPECT_FALSE(QDir(Dest()).exists());
}

TEST_F(InstallRun, AFolderThatCannotBeMadeAbandonsTheRun)
{
    // A plain file in the path makes the folder impossible to create for any user, root included,
    // which a folder without write permission would not.
    support::WriteFile(Root() + "/blocker", "a file where a folder should go");
    Script("[Default]\nName=Group\n[Groups]\nFirst=" + Root() + "/blocker/sub\nSecond=%\n[First]\na=0\n[Second]\nb=0\n"
           "[ProgramItems]\n%/b=\n");
    Source("a", "a");
    Source("b", "b");
    Run();
    ASSERT_EQ(Scripted().Texts().size(), 2);
    // The system's error text follows the path with nothing in between.
    EXPECT_EQ(Scripted().Texts()[0], "Could not create folder " + Root() + "/blocker/sub" + "Not a directory");
    EXPECT_EQ(Scripted().Boxes[0].Caption, "install"); // the plain box: the program file's name
    EXPECT_EQ(Scripted().Texts()[1], kAborted);
    EXPECT_EQ(Dialog().ErrorCount, 1);
    // Later groups and the program items are skipped.
    EXPECT_FALSE(QFile::exists(Installed("b")));
    // The script names a product and has a program item, so this folder would be expected had the
    // run gone on.
    EXPECT_FALSE(QDir(DataHome() + "/applications").exists());
}

TEST_F(InstallRun, AMissingSourceAsksAbortRetryIgnore)
{
    struct Case {
        std::vector<int> answers;
        int errors;
        QString last;
        bool secondInstalled;
    };
    // Each box for the missing file counts as one error, so Retry followed by Ignore gives 2. Only
    // Abort keeps the run from reaching the second file.
    const Case cases[] = {
        {{vcl::mrIgnore}, 1, kSomeErrors, true},
        {{vcl::mrRetry, vcl::mrIgnore}, 2, kSomeErrors, true},
        {{vcl::mrAbort}, 1, kAborted, false},
    };
    for (const Case& c : cases) {
        // Otherwise "there" from an earlier case would still be present and hide that Abort
        // skipped it.
        QDir(Dest()).removeRecursively();
        Scripted().Reset();
        // The missing file stands first, so the second one shows whether the run went on.
        OneGroup("missing=2\nthere=2\n");
        Source("there", "x");
        for (int a : c.answers)
            Scripted().PushAnswer(a);
        Run();
        const QStringList texts = Scripted().Texts();
        // One box for each answer and the final message: Retry and Ignore make 3. The fixed
        // indexes below rely on this.
        ASSERT_EQ(texts.size(), qsizetype(c.answers.size()) + 1);
        EXPECT_EQ(texts[0], "Could not install missing");
        EXPECT_EQ(Scripted().Boxes[0].Buttons, vcl::mbAbortRetryIgnore);
        EXPECT_EQ(Scripted().Boxes[0].Type, vcl::mtError);
        EXPECT_EQ(Scripted().Boxes[0].Cursor, Qt::ArrowCursor);
        EXPECT_EQ(texts.last(), c.last);
        EXPECT_EQ(Dialog().ErrorCount, c.errors);
        EXPECT_EQ(QFile::exists(Installed("there")), c.secondInstalled);
        // Nothing of the missing file is left behind.
        EXPECT_FALSE(QFile::exists(Installed("missing")));
    }
}

TEST_F(InstallRun, AReadOnlyCopyIsReplacedWithoutAWord)
{
    OneGroup("file=2\n");
    // The version stamp is what gets the file replaced: with the flag 2, an installed copy is kept
    // when neither side has a version.
    Source("file", "new " + win::VersionStamp("1.0"));
    support::WriteFile(Installed("file"), "old");
    // Without write permission for its owner, the copy has to lose its protection before it can be
    // replaced, and that must neither ask nor count as an error.
    QFile::setPermissions(Installed("file"), QFile::ReadOwner | QFile::ReadGroup);
    Run();
    EXPECT_EQ(Scripted().Texts(), QStringList{kCompleted});
    EXPECT_EQ(ReadFile(Installed("file")), "new " + win::VersionStamp("1.0"));
    EXPECT_EQ(QDir(Dest()).entryList(QDir::Files), QStringList{"file"}) << "no temporary copy left";
}

TEST_F(InstallRun, ANewerInstalledCopyIsKeptUnlessThePrivateFlagForcesIt)
{
    // Both sources are 1.0 against an installed 2.0, so the flag alone makes the difference: 2
    // keeps the newer copy, 0 overwrites it with the older one.
    OneGroup("prog=2\nforced=0\n");
    Source("prog", "old program " + win::VersionStamp("1.0"));
    Source("forced", "old forced " + win::VersionStamp("1.0"));
    support::WriteFile(Installed("prog"), "newer program " + win::VersionStamp("2.0"));
    support::WriteFile(Installed("forced"), "newer forced " + win::VersionStamp("2.0"));
    Run();
    // Keeping a copy is reported but is no error, so the run still ends with the plain success
    // message.
    EXPECT_EQ(Scripted().Texts(),
              (QStringList{"prog was not installed: the installed copy is newer and is kept.", kCompleted}));
    EXPECT_EQ(ReadFile(Installed("prog")), "newer program " + win::VersionStamp("2.0"));
    EXPECT_EQ(ReadFile(Installed("forced")), "old forced " + win::VersionStamp("1.0"));
    EXPECT_EQ(QDir(Dest()).entryList(QDir::Files), (QStringList{"forced", "prog"}));
}

TEST_F(InstallRun, AnInstalledFileWithoutAVersionIsKeptUnlessForced)
{
    // Both sides without a version, as a database is: the installed copy, the user's data, stays
    // as it is, a write protection included; the forced file is replaced.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        // Clears away the first pass, whose forced file was already replaced and whose data.db has
        // the other mode.
        QDir(Dest()).removeRecursively();
        Scripted().Reset();
        OneGroup("data.db=2\nforced=0\n");
        Source("data.db", "shipped, empty");
        Source("forced", "shipped help");
        support::WriteFile(Installed("data.db"), "the user's links");
        support::WriteFile(Installed("forced"), "old help");
        const QFile::Permissions mode = readOnly ? QFile::ReadOwner | QFile::ReadGroup
                                                 : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QFile::setPermissions(Installed("data.db"), mode);
        // Read back from the file and not taken from mode, because Qt also reports the rights of
        // the current user, which mode does not name.
        const QFile::Permissions before = QFile::permissions(Installed("data.db"));
        Run();
        EXPECT_EQ(Scripted().Texts(), (QStringList{"data.db was not installed: the installed copy is kept.", kCompleted}));
        EXPECT_EQ(Scripted().Boxes.value(0).Type, vcl::mtInformation);
        EXPECT_EQ(Dialog().ErrorCount, 0);
        EXPECT_EQ(ReadFile(Installed("data.db")), "the user's links");
        // Guards against a run that lifts the write protection, then decides to keep the copy and
        // leaves it writable.
        EXPECT_EQ(QFile::permissions(Installed("data.db")), before);
        EXPECT_EQ(ReadFile(Installed("forced")), "shipped help");
        EXPECT_EQ(QDir(Dest()).entryList(QDir::Files), (QStringList{"data.db", "forced"})) << "no temporary copy left";
    }
}

TEST_F(InstallRun, ACopyInUseAbandonsTheRunAndLogsNoSource)
{
    OneGroup("busy=2\nlater=2\n");
    Source("busy", "new");
    Source("later", "x");
    QDir().mkpath(Dest());
    // A real program is needed here: the system refuses to write to an executable while it is
    // running, and that makes the copy count as in use.
    ASSERT_TRUE(QFile::copy("/bin/sleep", Installed("busy")));
    QProcess running;
    running.start(Installed("busy"), {"30"});
    // The run must not begin before the process exists, or the file would not be busy yet.
    ASSERT_TRUE(running.waitForStarted());
    Run();
    // Ended before the checks, so that a failing one does not leave the process behind for its 30
    // seconds.
    running.kill();
    running.waitForFinished();
    EXPECT_EQ(Scripted().Texts(),
              (QStringList{"busy is in use. Shut down other applications and start install again", kAborted}));
    EXPECT_EQ(Dialog().ErrorCount, 1);
    EXPECT_FALSE(QFile::exists(Installed("later")));
    // CurDir and DestDir are both filled in, but the SrcDir line before the stars is empty. The
    // block is also the last one, so "later" was never logged.
    EXPECT_TRUE(QString::fromUtf8(ReadFile(LogFile())).endsWith("busy\r\n\r\n" + Dest() + "\r\n" + Dest() + "/\r\n" + Dest()
                                                                 + "/\r\n\r\n*************\r\n"));
}

TEST_F(InstallRun, AnEntryValueIsReadByItsLastDigit)
{
    // "10" takes the flag 0, and the line less its last two characters names the file "file=",
    // which is not there.
    OneGroup("file=10\n");
    Source("file", "x");
    Scripted().PushAnswer(vcl::mrIgnore);
    Run();
    EXPECT_EQ(Scripted().Texts(), (QStringList{"Could not install file=", kSomeErrors}));
    // A value that does not end in a digit is a conversion error the run does not handle.
    Scripted().Reset();
    OneGroup("file=x\n");
    // Stands last because the exception leaves DoInstall in the middle of the run, with no final
    // message to compare.
    EXPECT_THROW(Run(), vcl::EConvertError);
}

TEST_F(InstallRun, AnEmptyGroupListStillCompletes)
{
    Script("[Default]\n[Groups]\n");
    Run();
    EXPECT_EQ(Scripted().Texts(), QStringList{kCompleted});
    EXPECT_EQ(Gauge(), 100);
}

TEST_F(InstallRun, TheOkButtonRunsTheEngineStepFirst)
{
    struct Case {
        const char* what;
        bool engine; // WIN.INI shows the engine
        bool setup;  // BDE/setup.exe is there
        QStringList texts;
        bool installed;
    };
    // The engine's setup only records the engine: no question about it, and no restart.
    const QString cannot = "Can not find Setup.exe for Borland Database Engine";
    const Case cases[] = {
        {"engine recorded", true, false, {kCompleted}, true},
        {"setup run", false, true, {kCompleted}, true},
        {"no setup, folder cancelled", false, false, {cannot, "Installation aborted"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(WinIni());
        QDir(Dist() + "/BDE").removeRecursively();
        QDir(Dest()).removeRecursively();
        Scripted().Reset();
        if (c.engine)
            EngineInstalled();
        if (c.setup)
            support::WriteScript(Dist() + "/BDE/setup.exe", Root() + "/setup.log");
        else
            Scripted().PushCancel();
        OneGroup("file=0\n");
        Source("file", "x");
        TfrmInstall dialog;
        dialog.lDest->setText(Dest() + "/"); // a trailing separator is removed
        dialog.BitBtnInstallClick();
        EXPECT_EQ(Scripted().Texts(), c.texts);
        EXPECT_EQ(QFile::exists(Installed("file")), c.installed);
        EXPECT_EQ(dialog.BdeInstalled, c.setup);
        if (!c.setup && !c.engine) {
            ASSERT_EQ(Scripted().FileDialogs.size(), 1);
            EXPECT_EQ(Scripted().FileDialogs[0].Request.Kind, vcl::fdFolder);
            EXPECT_EQ(Scripted().FileDialogs[0].Request.InitialDir, Dist());
        }
    }
}

TEST_F(InstallRun, AChosenFolderIsSearchedForTheSetupProgram)
{
    const QString elsewhere = Root() + "/engine disk";
    support::WriteScript(elsewhere + "/setup.exe", Root() + "/setup.log");
    Scripted().PushFile(elsewhere);
    OneGroup("file=0\n");
    Source("file", "x");
    Dialog().lDest->setText(Dest());
    Dialog().BitBtnInstallClick();
    EXPECT_EQ(Scripted().Texts(), (QStringList{"Can not find Setup.exe for Borland Database Engine", kCompleted}));
    EXPECT_EQ(ReadFile(Root() + "/setup.log"), "---\n");
}

TEST_F(InstallRun, ASecondOkPressDuringARunStartsNoSecondRun)
{
    // The setup program takes a while; meanwhile the run lets messages through.
    support::WriteScript(Dist() + "/BDE/setup.exe", Root() + "/setup.log", "sleep 0.5");
    OneGroup("file=0\n");
    Source("file", "x");
    Dialog().lDest->setText(Dest());
    bool wasRunning = false;
    QTimer::singleShot(150, [&] {
        wasRunning = Dialog().Running();
        Dialog().BitBtnInstall->click();
    });
    Dialog().BitBtnInstall->click();
    EXPECT_TRUE(wasRunning);
    EXPECT_EQ(Scripted().Texts(), QStringList{kCompleted});
    EXPECT_EQ(ReadFile(Root() + "/setup.log"), "---\n");
    EXPECT_FALSE(Dialog().Running());
}

TEST_F(InstallRun, TheDestinationTakesTheHomeFolderAndTheCurrentOne)
{
    // Only the leading ~ is replaced. An absolute path comes back as it is, trailing slash
    // included, and a relative one is taken from the current directory.
    EXPECT_EQ(install::ResolveDestination("~/Vornalis"), QDir::homePath() + "/Vornalis");
    EXPECT_EQ(install::ResolveDestination("/opt/x/"), "/opt/x/");
    EXPECT_EQ(install::ResolveDestination("rubbish"), QDir::current().absoluteFilePath("rubbish"));
}

} // namespace

namespace {

TEST_F(InstallRun, ProgramItemsComeFromTheScriptWhenItNamesTheProduct)
{
    struct Case {
        const char* what;
        QString name;
        QString destination;
        QStringList commands;
    };
    // The destination is quoted in every command line that it begins; a "%" elsewhere stays.
    const Case cases[] = {
        {"no Name: no group", "", Dest(), {}},
        {"items with and without an icon", "Prod", Dest(),
         {"[CreateGroup(Prod)]\r\n", "[ShowGroup(Prod,1)]\r\n", "[AddItem(\"" + Dest() + "\"/prog -x,Prog,%/icon.png)]\r\n",
          "[AddItem(\"" + Dest() + "\"/help.html)]\r\n", "[AddItem(xdg-open %/help.html,Help)]\r\n"}},
    };
    vcl::DdeServer progman("progman");
    QStringList received;
    progman.OnExecute = [&](const QString&, const QString& command) {
        received.append(command);
        return true;
    };
    ASSERT_TRUE(progman.Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        Scripted().Reset();
        Script("[Default]\nName=" + c.name + "\n[Groups]\n[ProgramItems]\n%/prog -x,Prog,%/icon.png=\n%/help.html=\n"
               "xdg-open %/help.html,Help=\n");
        Dialog().DoInstall(Dist(), c.destination);
        EXPECT_EQ(Scripted().Texts(), QStringList{kCompleted});
        // Closing the conversation waited for the service to answer the last command.
        EXPECT_EQ(received, c.commands);
    }
}

} // namespace

namespace {

TEST_F(InstallRun, AScriptCutShortInstallsNothing)
{
    const QString whole = "[Default]\nName=\nFileCount=3\n[Groups]\nMain=%\nSub=%/system\n[Main]\na=0\nb=0\n[Sub]\nc=0\n";
    // Cut in the last entry, before the last group's section, and within the group list.
    const std::pair<QString, int> cuts[] = {
        {whole.left(whole.indexOf("c=0") + 2), 2}, {whole.left(whole.indexOf("[Sub]")), 2}, {whole.left(whole.indexOf("Sub=")), 0}};
    for (const QString& name : {"a", "b", "c"})
        Source(name, name.toUtf8());
    for (const auto& [script, named] : cuts) {
        SCOPED_TRACE(script.toStdString());
        Scripted().Reset();
        Script(script);
        Run();
        EXPECT_EQ(Scripted().Texts(), QStringList{QString("install.ini is incomplete: it names %1 of 3 files.").arg(named)});
        EXPECT_EQ(Scripted().Boxes.value(0).Type, vcl::mtError);
        EXPECT_FALSE(QDir(Dest()).exists());
        EXPECT_FALSE(QFile::exists(LogFile()));
    }
    Scripted().Reset();
    Script(whole);
    Run();
    EXPECT_EQ(Scripted().Texts(), QStringList{kCompleted});
    EXPECT_EQ(ReadFile(Installed("system/c")), "c");
}

TEST_F(InstallRun, AScriptThatCannotBeReadInstallsNothing)
{
    OneGroup("a=0\n");
    Source("a", "a");
    const QString script = Dist() + "/Install.ini";
    ASSERT_TRUE(QFile::setPermissions(script, QFile::Permissions()));
    EXPECT_TRUE(support::RunUnprivileged({Root(), Dist(), script}, [&] {
        Run();
        return Scripted().Texts() == QStringList{"Could not read install.ini"} && !QDir(Dest()).exists();
    }));
}

TEST_F(InstallRun, ALongDestinationIsUsedWhole)
{
    // Longer than 255 characters in all, each name within the system's limit.
    const QString dest = Root() + "/" + QString(100, u'd') + "/" + QString(100, u'e') + "/" + QString(100, u'f');
    Script("[Default]\nName=\nFileCount=2\n[Groups]\nMain=%\nDatabase=%/system\n[Main]\nprog=0\n[Database]\ndata.db=0\n");
    Source("prog", "program");
    Source("data.db", "data");
    Dialog().DoInstall(Dist(), dest);
    EXPECT_EQ(Scripted().Texts(), QStringList{kCompleted});
    EXPECT_EQ(ReadFile(dest + "/prog"), "program");
    EXPECT_EQ(ReadFile(dest + "/system/data.db"), "data");
}

// The progman service in this process, writing its menu files below the test's folder.
class InstallMenu : public InstallRun {
protected:
    InstallMenu() { EXPECT_TRUE(m_service.Start()) << m_service.Error().toStdString(); }

    install::TMenuWriter Files() const { return install::TMenuWriter(install::MenuFolders::FromEnvironment()); }

private:
    install::TProgmanService m_service;
};

TEST_F(InstallMenu, EveryProgramItemRunsTheInstalledProgramWhateverTheDestinationHolds)
{
    const QString recorded = Root() + "/args.txt";
    support::WriteScript(Dist() + "/prog", recorded);
    const QString destinations[] = {
        Root() + "/plain",
        Root() + "/with,comma",
        Root() + "/with \"quote\"",
        Root() + "/with)]bracket",
        Root() + "/trailing\\",
        Root() + "/" + QString(100, u'd') + "/" + QString(100, u'e') + "/" + QString(100, u'f'),
    };
    for (const QString& dest : destinations) {
        SCOPED_TRACE(dest.toStdString());
        Scripted().Reset();
        QDir(DataHome() + "/applications").removeRecursively();
        Script("[Default]\nName=Prod\nFileCount=1\n[Groups]\nMain=%\n[Main]\nprog=0\n[ProgramItems]\n%/prog first,Prog=\n");
        Dialog().DoInstall(Dist(), dest);
        EXPECT_EQ(Scripted().Texts(), QStringList{kCompleted});
        const QString entry = Files().ItemFile("Prod", "Prog");
        ASSERT_TRUE(QFile::exists(entry));
        // The installed copy runs, with its argument: the entry names the whole path.
        EXPECT_EQ(support::LaunchEntry(entry, recorded), QStringList{"first"});
        EXPECT_TRUE(ReadFile(entry).contains("\nName=Prog\n"));
    }
}

TEST_F(InstallRun, AGroupCommandTheServiceRefusesIsAnErrorOfTheRun)
{
    vcl::DdeServer progman("progman");
    QStringList refused;
    progman.OnExecute = [&](const QString&, const QString& command) {
        refused.append(command);
        return command.startsWith("[ShowGroup");
    };
    ASSERT_TRUE(progman.Start());
    Script("[Default]\nName=Prod\n[Groups]\n[ProgramItems]\n%/a,A=\n%/b,B=\n");
    Run();
    EXPECT_EQ(Scripted().Texts(), (QStringList{"Could not create the program group Prod",
                                               "Could not add a program item to the group Prod",
                                               "Could not add a program item to the group Prod", kSomeErrors}));
    EXPECT_EQ(Scripted().Boxes.value(0).Type, vcl::mtError);
    EXPECT_EQ(Dialog().ErrorCount, 3);
    EXPECT_EQ(refused.size(), 4);
}

} // namespace

namespace {

TEST_F(InstallRun, TheEngineFolderDialogOffersNoNewFolderAndHasItsHelp)
{
    Scripted().PushCancel();
    OneGroup("file=0\n");
    Source("file", "x");
    Dialog().lDest->setText(Dest());
    Dialog().BitBtnInstallClick();
    ASSERT_EQ(Scripted().FileDialogs.size(), 1);
    const vcl::FileRequest request = Scripted().FileDialogs[0].Request;
    EXPECT_FALSE(request.AllowCreate);
    EXPECT_EQ(request.HelpCtx, 10);

    // The same request in Qt's dialog, as the user gets it.
    ASSERT_TRUE(QFile::copy(VORNALIS_DIST_DIR "/Install.html", Dist() + "/Install.html"));
    vcl::Application.HelpFile = Dist() + "/Install.hlp";
    support::WhenModal look([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* newFolder = dialog->findChild<QWidget*>("newFolderButton");
        ASSERT_NE(newFolder, nullptr);
        EXPECT_FALSE(newFolder->isVisible());
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        QPushButton* help = buttons->button(QDialogButtonBox::Help);
        ASSERT_NE(help, nullptr);
        const std::pair<const char*, std::function<void()>> ways[] = {
            {"F1",
             [&] {
                 dialog->activateWindow();
                 ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
                 QTest::keyClick(dialog, Qt::Key_F1);
             }},
            {"Help", [&] { help->click(); }}};
        for (const auto& [what, open] : ways) {
            SCOPED_TRACE(what);
            vcl::Application.ReleaseWindows();
            open();
            ASSERT_NE(vcl::Application.HelpWindow(), nullptr);
            EXPECT_EQ(vcl::Application.HelpWindow()->source().fragment(), "context-10");
        }
        dialog->reject();
    });
    EXPECT_FALSE(vcl::QtDialogs().ShowFileDialog(request).Accepted);
}

} // namespace
