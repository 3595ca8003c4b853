// The program's run from the splash window to its end, with the real message boxes.
#include "app/main_window.h"
#include "app/startup.h"
#include "db/query.h"
#include "support/program_folder.h"
#include "support/raw_sql.h"
#include "support/scripted.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

class StartupTest : public support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        support::ExecSql(folder.Database(), QStringLiteral("INSERT INTO SIDE (Title, Comment, \"File name\", Edit) VALUES "
                                                           "('Alpha', 'first', '/web/a.htm', 0), ('Beta', 'second', '/web/b.htm', 0)"));
        // Qt's own boxes: one open while the main window goes runs an event loop of its own, the
        // loop that took the program's ending; a scripted box returns at once and hides that.
        vcl::SetDialogs(&real);
    }
    void TearDown() override
    {
        vcl::SetDialogs(&support::Scripted());
        vcl::Application.TitleOnBoxes = false;
    }

    // Runs the program. Every message box is read and answered with OK; once the main window is
    // up with no box over it, onShown looks at it and it is closed as the user would.
    int run(const std::function<void(app::TfrmMain&)>& onShown)
    {
        QTimer user;
        user.setInterval(20);
        bool looked = false;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->button(QMessageBox::Ok)->click();
                return;
            }
            app::TfrmMain* main = app::frmMain; // set while the window exists
            if (main && main->isVisible() && !looked) {
                looked = true;
                onShown(*main);
                main->close();
            }
        });
        user.start();
        // Never hang: a program that does not end is ended here, with a code the test refuses.
        QTimer failSafe;
        failSafe.setSingleShot(true);
        QObject::connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        failSafe.start(5000);
        const int code = app::RunMainWindow();
        EXPECT_TRUE(looked) << "the main window never showed";
        return code;
    }

    QString unableToWrite() const { return QStringLiteral("Unable to write to ") + folder.IniFile(); }

    vcl::QtDialogs real;
    QStringList boxes;
};

TEST_F(StartupTest, ThePlainBoxesAreCaptionedWithTheTitle)
{
    QStringList shown;
    EXPECT_EQ(run([&](app::TfrmMain&) {
                  // The boxes of the running program, as the dialogs service is asked for them.
                  vcl::Dialogs& previous = vcl::dialogs();
                  vcl::SetDialogs(&support::Scripted());
                  vcl::ShowMessage(QStringLiteral("plain"));
                  vcl::MessageDlg(QStringLiteral("error"), vcl::mtError, vcl::mbOK);
                  vcl::SetDialogs(&previous);
                  for (const auto& box : support::Scripted().Boxes)
                      shown << box.Caption + u':' + box.Text;
              }),
              0);
    EXPECT_EQ(vcl::Application.Title(), QStringLiteral("Vornalis"));
    // The typed boxes keep their kind's caption.
    EXPECT_EQ(shown, (QStringList{"Vornalis:plain", "Error:error"}));
}

TEST_F(StartupTest, ClosingEndsTheProgramWhenTheIniFileCannotBeWritten)
{
    // A folder where the file should be: read as no settings, and written to by nobody.
    ASSERT_TRUE(QDir(folder.Dir()).mkdir(QStringLiteral("Vornalis.ini")));
    EXPECT_EQ(run([](app::TfrmMain&) {}), 0);
    EXPECT_EQ(boxes, QStringList{unableToWrite()});
    EXPECT_EQ(vcl::Application.MainForm, nullptr);
}

TEST_F(StartupTest, AnIniFileThatCannotBeWrittenAtStartStillOpensThePages)
{
    // A link into a plain file: missing, and no file can be made under it.
    {
        QFile plain(folder.File(QStringLiteral("plain")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(folder.File(QStringLiteral("plain/Vornalis.ini")), folder.IniFile()));
    int pages = -1;
    EXPECT_EQ(run([&](app::TfrmMain& main) {
                  pages = main.qrySide->Active() ? main.qrySide->RecordCount() : -1;
              }),
              0);
    EXPECT_EQ(pages, 2);
    // Once at start-up, and again when the placement is saved at the end.
    EXPECT_EQ(boxes, (QStringList{unableToWrite(), unableToWrite()}));
}

} // namespace
