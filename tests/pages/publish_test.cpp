// A page from generation to the browser and the FTP program, as a user goes through it.
#include "app/ftpdlg.h"
#include "app/main_window.h"
#include "app/tool_windows.h"
#include "pages/page_output.h"
#include "pages/register_tools.h"
#include "support/modal.h"
#include "support/program_folder.h"
#include "support/raw_sql.h"
#include "support/recorder.h"
#include "support/scripted.h"
#include "vcl/inifiles.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Lets a test drive a real main window and puts the shared tool window table back afterwards. The
// test creates w itself; the destructor closes it while the program folder of the base class still
// exists, because base destructors run after this one.
class PublishTest : public support::ProgramFolderTest {
protected:
    // The copy is taken in the initialiser list, before the constructor body registers the page
    // tools, so saved holds the table as it was without them.
    PublishTest() : saved(app::ToolWindows()) { pages::RegisterTools(); }
    ~PublishTest() override
    {
        // w is still null when an ASSERT ends the test before the window has been created.
        if (w) {
            w->close();
            // No event loop runs here, so deletions queued by closing the window are delivered by
            // hand before the table is restored.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        app::ToolWindows() = saved;
    }

    QStringList history() const
    {
        QStringList lines;
        // The INI file is read afresh at each call, so the result is what the transfer has written
        // to disk and not a state held by the window.
        vcl::TIniFile(folder.IniFile()).ReadSectionValues(QStringLiteral("FTP_History"), lines);
        return lines;
    }

    // The transfer command; act sets the target before OK. Returns the target shown at first.
    QString transfer(const std::function<void(app::TfrmftpDlg*)>& act)
    {
        QString shown;
        // The handler has to exist before the click on sbFtp, since the dialog is modal and the
        // click returns only after it has closed. The proposed target is read before act runs, so
        // an edit made by act does not show in the result.
        support::WhenModal ok([&](QWidget* d) {
            auto* dialog = qobject_cast<app::TfrmftpDlg*>(d);
            ASSERT_NE(dialog, nullptr);
            shown = dialog->cbFtpLoc->currentText();
            act(dialog);
            dialog->OKBtn->click();
        });
        w->sbFtp->click();
        return shown;
    }

    app::TToolWindows saved;
    app::TfrmMain* w = nullptr;
};

TEST_F(PublishTest, GeneratedPageIsPreviewedAndTransferredWithDefaultThenRememberedTarget)
{
    const QString page = folder.File(QStringLiteral("web/Links.htm"));
    QDir().mkpath(folder.File(QStringLiteral("web")));
    support::ExecSql(folder.Database(),
                     QStringLiteral("INSERT INTO SIDE (Id, Title, Comment, \"File name\", Edit) VALUES (1, 'Links', '', '%1', 1);"
                                    "INSERT INTO DATA (ID, Data) VALUES (1, '<p>Hello</p>')")
                         .arg(page));
    const QString browserArgs = folder.File(QStringLiteral("browser.args"));
    const QString ftpArgs = folder.File(QStringLiteral("ftp.args"));
    const QString browser = support::MakeRecorder(folder.File(QStringLiteral("bin/chromium")), browserArgs);
    const QString ftp = support::MakeRecorder(folder.File(QStringLiteral("bin/ws_ftp.exe")), ftpArgs);
    QFile ini(folder.IniFile());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The settings are written and the file closed before the window is built, with both programs
    // pointing at recorders that note their arguments.
    ini.write(QStringLiteral("[Configuration]\r\nBrowser=%1\r\nFtp=%2\r\nRemoteDir=ftp://host/dir/\r\nTrail=1\r\n")
                  .arg(browser, ftp)
                  .toUtf8());
    ini.close();

    w = new app::TfrmMain();
    w->CaptionPrefix = QStringLiteral("Vornalis - ");
    w->show();
    QApplication::setActiveWindow(w);
    // The page must be absent here, or its presence after the export would prove nothing.
    ASSERT_FALSE(QFile::exists(page));
    {
        support::WhenModal generate([](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); });
        w->sbExport->click();
    }
    ASSERT_TRUE(QFile::exists(page));

    ASSERT_TRUE(w->sbPreview->isEnabled());
    w->sbPreview->click();
    EXPECT_EQ(support::Recorded(browserArgs), QStringList{page});

    // The default target: started with it, and nothing remembered.
    EXPECT_EQ(transfer([](app::TfrmftpDlg*) {}), QStringLiteral("ftp://host/dir/Links.html"));
    // The FTP program gets two arguments: the local path behind "local:" and the remote target.
    // The proposal joins RemoteDir and the page's name, here ending in .html although the local
    // file is Links.htm.
    EXPECT_EQ(support::Recorded(ftpArgs), (QStringList{QStringLiteral("local:") + page, QStringLiteral("ftp://host/dir/Links.html")}));
    EXPECT_EQ(history(), QStringList{QStringLiteral("Count=0")});

    // Another target is remembered for the page...
    QFile::remove(ftpArgs);
    transfer([](app::TfrmftpDlg* d) { d->cbFtpLoc->setEditText(QStringLiteral("sftp://other/www/links.html")); });
    EXPECT_EQ(support::Recorded(ftpArgs), (QStringList{QStringLiteral("local:") + page, QStringLiteral("sftp://other/www/links.html")}));
    // Entries are numbered from 1, and FileN and RemoteN belong together as a pair.
    EXPECT_EQ(history(), (QStringList{QStringLiteral("Count=1"), QStringLiteral("File1=") + page,
                                      QStringLiteral("Remote1=sftp://other/www/links.html")}));

    // ...and proposed the next time.
    QFile::remove(ftpArgs);
    EXPECT_EQ(transfer([](app::TfrmftpDlg*) {}), QStringLiteral("sftp://other/www/links.html"));
    EXPECT_EQ(support::Recorded(ftpArgs), (QStringList{QStringLiteral("local:") + page, QStringLiteral("sftp://other/www/links.html")}));
    // Count, File1 and Remote1 make three lines: accepting the remembered target again adds no
    // second pair.
    EXPECT_EQ(history().size(), 3);
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty()) << support::Scripted().Texts().join(u'|').toStdString();
}

} // namespace
