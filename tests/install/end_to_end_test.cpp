// The distribution folder as the build makes it, installed the way a user does: the installer's
// windows and boxes driven in process, the engine setup and progman as the real programs.
#include "install_fixture.h"

#include "install/back_form.h"
#include "install/install_dialog.h"
#include "install/progman_menu.h"
#include "support/modal.h"
#include "support/raw_sql.h"
#include "support/scripted.h"
#include "vcl/dialogs.h"
#include "win/profile.h"
#include "win/ver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

namespace {

using support::ReadFile;
using support::Scripted;

// The distribution as the build makes it: a log left there by installing from it stays behind.
void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (it.fileName() == QStringLiteral("install.log"))
            continue;
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
    }
}

class EndToEnd : public support::InstallerTest {
protected:
    EndToEnd() { copyTree(VORNALIS_DIST_DIR, Dist()); }

    // Starts the installer's backdrop, which shows the install dialog; Ok installs to Target().
    void Install()
    {
        QPointer<install::TfrmBack> back = new install::TfrmBack();
        support::WhenModal ok([&](QWidget* w) {
            auto* dialog = qobject_cast<install::TfrmInstall*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->lHeading->text(), "This will install Vornalis to your computer.");
            dialog->lDest->setText(Target());
            dialog->BitBtnInstall->click();
        }, 30000);
        back->show();
        EXPECT_TRUE(support::WaitFor([&] { return back.isNull(); }, 30000));
        delete back.data();
    }

    // A destination whose name holds a blank and a non-ASCII letter.
    QString Target() const { return Root() + "/my Vörnalis"; }
    QString Installed(const QString& name) const { return Target() + u'/' + name; }
    QStringList MenuEntries() const
    {
        QStringList files;
        for (const QString& dir : {DataHome() + "/applications", DataHome() + "/desktop-directories",
                                   ConfigHome() + "/menus/applications-merged"})
            for (const QString& f : QDir(dir).entryList(QDir::Files, QDir::Name))
                files.append(dir + u'/' + f);
        return files;
    }
};

TEST_F(EndToEnd, InstallsVornalisThatThenStartsAndInstallingAgainKeepsTheVersionRules)
{
    // First run: WIN.INI shows no engine, so the engine's setup runs first, without a question
    // and with no restart to follow.
    Install();
    EXPECT_EQ(Scripted().Texts(), QStringList{support::final_messages::kCompleted});
    EXPECT_FALSE(win::GetPrivateProfileKeys("IDAPI", WinIni()).isEmpty());

    const QString program = Dist() + "/VORNALIS";
    EXPECT_EQ(ReadFile(Installed("VORNALIS")), ReadFile(program));
    EXPECT_FALSE(win::GetFileVersion(program).isEmpty());
    EXPECT_EQ(win::GetFileVersion(Installed("VORNALIS")), win::GetFileVersion(program));
    EXPECT_TRUE(QFileInfo(Installed("VORNALIS")).isExecutable());
    EXPECT_EQ(ReadFile(Installed("VORNALIS.html")), ReadFile(Dist() + "/VORNALIS.html"));
    // The program's picture, for its menu entry.
    EXPECT_TRUE(ReadFile(Installed("vornalis.png")).startsWith("\x89PNG"));
    EXPECT_EQ(ReadFile(Installed("vornalis.png")), ReadFile(Dist() + "/vornalis.png"));
    // The FTP program goes beside the program, where the transfer looks for it.
    EXPECT_EQ(ReadFile(Installed("ws_ftp.exe")), ReadFile(Dist() + "/ws_ftp.exe"));
    EXPECT_TRUE(QFileInfo(Installed("ws_ftp.exe")).isExecutable());
    EXPECT_EQ(win::GetFileVersion(Installed("ws_ftp.exe")), win::GetFileVersion(program));
    // A fresh install gets the shipped database.
    EXPECT_EQ(ReadFile(Installed("system/link.sqlite")), ReadFile(Dist() + "/link.sqlite"));

    const QString log = QString::fromUtf8(ReadFile(LogFile()));
    EXPECT_TRUE(log.startsWith("FileName\r\nWinDir\r\nAppDir\r\nCurDir\r\nDestDir\r\nSrcDir\r\n\r\n"));
    EXPECT_EQ(log.count("*************\r\n"), 5);
    EXPECT_TRUE(log.contains("link.sqlite\r\n\r\n" + Target() + "/system\r\n\r\n" + Target() + "/system/\r\n" + Dist() + "\r\n"));

    // The menu: the group's directory entry, its merged menu and the program's entry.
    const install::TMenuWriter names(install::MenuFolders::FromEnvironment());
    const QString entry = names.ItemFile("Vornalis", "Vornalis");
    EXPECT_EQ(MenuEntries(), (QStringList{entry, names.DirectoryFile("Vornalis"), names.MenuFile("Vornalis")}));
    // The desktop runs the installed program itself, blank and all.
    EXPECT_TRUE(ReadFile(entry).contains(("\nExec=\"" + Installed("VORNALIS") + "\"\n").toUtf8())) << ReadFile(entry).toStdString();
    // The menu shows the program's picture.
    EXPECT_TRUE(ReadFile(entry).contains(("\nIcon=" + Installed("vornalis.png") + "\n").toUtf8())) << ReadFile(entry).toStdString();
    for (const QString& f : {entry, names.DirectoryFile("Vornalis")}) {
        QProcess validate;
        validate.start("desktop-file-validate", {f});
        ASSERT_TRUE(validate.waitForFinished(10000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    }

    // The installed program starts from its folder: on its first start it writes its ini file.
    QProcess vornalis;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    vornalis.setProcessEnvironment(env);
    vornalis.start(Installed("VORNALIS"), {});
    ASSERT_TRUE(vornalis.waitForStarted());
    EXPECT_TRUE(support::WaitFor([&] { return QFile::exists(Installed("Vornalis.ini")); }, 15000));
    EXPECT_EQ(vornalis.state(), QProcess::Running) << vornalis.readAllStandardError().toStdString();
    vornalis.kill();
    vornalis.waitForFinished();
    // The system lets go of a program's file a moment after the program has ended.
    EXPECT_TRUE(support::WaitFor([&] { return QFile(Installed("VORNALIS")).open(QIODevice::ReadWrite); }));

    // The user's own links are in the installed database now.
    const QString database = Installed("system/link.sqlite");
    support::ExecSql(database, "INSERT INTO \"KATEGORI\" (\"KatID\", \"Kategori\") VALUES (77, 'My sites')");
    const QByteArray usersDatabase = ReadFile(database);
    const QString kept = "link.sqlite was not installed: the installed copy is kept.";

    // Second run over the installed folder, the engine recorded now: a newer program is kept, the
    // same version of the FTP program and the forced help file are replaced, the user's database
    // stays as it is, and the menu keeps one entry.
    const QByteArray newer = "a newer build " + win::VersionStamp("99.0");
    support::WriteFile(Installed("VORNALIS"), newer);
    support::WriteFile(Installed("VORNALIS.html"), "edited");
    support::WriteFile(Installed("ws_ftp.exe"), ReadFile(Dist() + "/ws_ftp.exe") + "damaged tail");
    Scripted().Reset();
    Install();
    EXPECT_EQ(Scripted().Texts(),
              (QStringList{"VORNALIS was not installed: the installed copy is newer and is kept.", kept, "Install completed."}));
    EXPECT_EQ(ReadFile(Installed("VORNALIS")), newer);
    EXPECT_EQ(ReadFile(Installed("VORNALIS.html")), ReadFile(Dist() + "/VORNALIS.html"));
    EXPECT_EQ(ReadFile(Installed("ws_ftp.exe")), ReadFile(Dist() + "/ws_ftp.exe"));
    EXPECT_EQ(ReadFile(database), usersDatabase);
    EXPECT_EQ(support::SqlText(database, "SELECT \"Kategori\" FROM \"KATEGORI\" WHERE \"KatID\" = 77"), "My sites");
    EXPECT_EQ(MenuEntries().size(), 3);

    // Third run: the same version is replaced.
    support::WriteFile(Installed("VORNALIS"), ReadFile(program) + "damaged tail");
    Scripted().Reset();
    Install();
    EXPECT_EQ(Scripted().Texts(), (QStringList{kept, "Install completed."}));
    EXPECT_EQ(ReadFile(Installed("VORNALIS")), ReadFile(program));
    EXPECT_EQ(ReadFile(database), usersDatabase);
    EXPECT_EQ(QString::fromUtf8(ReadFile(LogFile())).count("*************\r\n"), 15);
}

} // namespace
