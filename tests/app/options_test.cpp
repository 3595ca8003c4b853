#include "tools_fixture.h"

#include "app/options.h"
#include "app/work.h"
#include "support/modal.h"
#include "vcl/application.h"
#include "vcl/inifiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

namespace {

using tools_test::ToolsTest;

class OptionsTest : public ToolsTest {
protected:
    void SetUp() override
    {
        addPage(QStringLiteral("Page"), makeFile(folder.File(QStringLiteral("web/p.htm"))), 1);
        // Written before open(), so the window starts with these values. Paths such as
        // /usr/bin/Chromium and /Web mix upper and lower case, so a step that changed the case of
        // a path would show in the comparisons.
        writeIni(QStringLiteral("[Configuration]\nName=Ann\nEmail=ann@example.org\nBrowser=/usr/bin/Chromium\n"
                                "Ftp=/opt/WS/ws_ftp.exe\nWorkDir=/Web\nRemoteDir=ftp://h/d/\nBackGround=bg.gif\n"
                                "BGColor=#FFFFFF\nTrail=0\nAlias=Mine\nSaveOnGenerate=1\n[FTP_History]\nCount=0\n"));
        open();
    }

    // Opens the preferences from the menu; act works on the dialog, which it must close.
    void preferences(const std::function<void(app::TdlgOptions*)>& act)
    {
        // Must be declared before the trigger below and stay in scope during it: the trigger
        // blocks in the dialog's own event loop, and the lambda runs from there.
        support::WhenModal modal([&](QWidget* w) {
            auto* d = qobject_cast<app::TdlgOptions*>(w);
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(app::dlgOptions, d);
            act(d);
        });
        window->Preferences1->trigger();
        // The global pointer is set only while the dialog runs; null here shows that it has closed
        // and left no stale pointer behind.
        EXPECT_EQ(app::dlgOptions, nullptr);
    }

    // Reads through a new TIniFile, not from the window's Config record, so a value that reached
    // only the record does not count as stored. An absent key gives "?", which no test here
    // expects.
    QString stored(const char* key) const
    {
        return vcl::TIniFile(folder.IniFile()).ReadString(QStringLiteral("Configuration"), QLatin1String(key), QStringLiteral("?"));
    }
};

// The eight edits in the order of the expected list below, so one comparison covers them all and a
// failure prints both lists.
QStringList fields(const app::TdlgOptions* d)
{
    return {d->Name->text(),    d->email->text(),     d->Browser->text(),    d->Ftp->text(),
            d->WorkDir->text(), d->RemoteDir->text(), d->BackGround->text(), d->BGColor->text()};
}

TEST_F(OptionsTest, OpensOnUserInfoWithTheStoredValues)
{
    preferences([](app::TdlgOptions* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Options"));
        EXPECT_EQ(d->TabbedNoteBook->currentIndex(), 0);
        EXPECT_EQ(d->TabbedNoteBook->tabText(0), QStringLiteral("User info"));
        EXPECT_EQ(d->TabbedNoteBook->tabText(1), QStringLiteral("Program/file-locations"));
        EXPECT_EQ(d->TabbedNoteBook->tabText(2), QStringLiteral("Html"));
        EXPECT_EQ(fields(d), (QStringList{"Ann", "ann@example.org", "/usr/bin/Chromium", "/opt/WS/ws_ftp.exe", "/Web",
                                          "ftp://h/d/", "bg.gif", "#FFFFFF"}));
        EXPECT_FALSE(d->chkTrail->isChecked());
        EXPECT_EQ(d->chkTrail->text(), QStringLiteral("Add trailing l"));
        // With NoFocus a click leaves the focus in the notebook. If a button took the focus, its
        // return to the notebook would reload the stored values and lose what was typed.
        for (QToolButton* b : {d->SpeedBrowser, d->SpeedFtp, d->SpeedWork})
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        d->reject();
    });
}

TEST_F(OptionsTest, OkStoresTypedTextsAsTypedAndChoosesThePreviewButton)
{
    // An existing file, since preview has to be enabled at the end. Its mixed-case name must still
    // select the Netscape button, and must come back from the ini file unchanged.
    const QString netscape = makeFile(folder.File(QStringLiteral("NS/NetScape.EXE")), "");
    // Taken before the change: the Netscape button has to appear exactly where the plain preview
    // button was.
    const QPoint place = window->sbPreview->pos();
    preferences([&](app::TdlgOptions* d) {
        d->Name->setText(QStringLiteral("Bo Ek"));
        d->Browser->setText(netscape);
        d->WorkDir->setText(QStringLiteral("/Home/Bo/Web"));
        // Longer than what is kept: 300 characters go in and the first 255 come back from the ini
        // file.
        d->BGColor->setText(QString(300, u'c'));
        d->chkTrail->setChecked(true);
        d->OKBtn->click();
    });
    EXPECT_EQ(stored("Name"), QStringLiteral("Bo Ek"));
    EXPECT_EQ(stored("Browser"), netscape);
    EXPECT_EQ(stored("WorkDir"), QStringLiteral("/Home/Bo/Web"));
    EXPECT_EQ(stored("BGColor"), QString(255, u'c'));
    EXPECT_EQ(stored("Trail"), QStringLiteral("1"));
    // Not on the dialog: kept.
    EXPECT_EQ(stored("Alias"), QStringLiteral("Mine"));
    EXPECT_EQ(stored("SaveOnGenerate"), QStringLiteral("1"));
    // OK updates the record in memory as well as the file, so the window works with the new
    // browser without a restart.
    EXPECT_EQ(window->Config.Browser, netscape);
    EXPECT_FALSE(window->sbNetscape->isHidden());
    EXPECT_TRUE(window->sbPreview->isHidden());
    EXPECT_TRUE(window->sbNetscape->isEnabled());
    EXPECT_EQ(window->sbNetscape->pos(), place);
    EXPECT_TRUE(window->Preview1->isEnabled());
}

TEST_F(OptionsTest, IniFileThatCannotBeWrittenKeepsTheDialogAndTheRecordAsTheyWere)
{
    // The ini file's name now names a folder: every write fails.
    ASSERT_TRUE(QFile::remove(folder.IniFile()));
    ASSERT_TRUE(QDir().mkdir(folder.IniFile()));
    bool stayedOpen = false;
    preferences([&](app::TdlgOptions* d) {
        d->Name->setText(QStringLiteral("Bo Ek"));
        d->Browser->setText(QStringLiteral("/opt/other"));
        d->chkTrail->setChecked(true);
        d->OKBtn->click();
        // Read between the two clicks: the failed OK must leave the dialog open, and after Cancel
        // its visibility would prove nothing. Cancel is then needed to end the modal loop.
        stayedOpen = d->isVisible();
        d->CancelBtn->click();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(support::Scripted().Texts(), QStringList{QStringLiteral("Unable to write to ") + folder.IniFile()});
    // The record still has the values from SetUp. If it were changed before the write succeeded,
    // the window would run with settings that the file does not hold.
    EXPECT_EQ(window->Config.Name, QStringLiteral("Ann"));
    EXPECT_EQ(window->Config.Browser, QStringLiteral("/usr/bin/Chromium"));
    EXPECT_FALSE(window->Config.Trail);
    EXPECT_EQ(window->Config.FtpHistory->Values(QStringLiteral("Count")), QStringLiteral("0"));
}

TEST_F(OptionsTest, RemoteLocationWithALoginIsRefusedAndNothingIsStored)
{
    const auto ini = [this] {
        QFile file(folder.IniFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = ini();
    bool stayedOpen = false;
    bool keptTheFile = false;
    preferences([&](app::TdlgOptions* d) {
        QApplication::setActiveWindow(d);
        d->Name->setText(QStringLiteral("Bo Ek"));
        d->RemoteDir->setText(QStringLiteral("ftp://user:secret@127.0.0.1/"));
        d->OKBtn->setFocus();
        QCoreApplication::processEvents();
        d->OKBtn->click();
        QCoreApplication::processEvents();
        stayedOpen = d->isVisible();
        keptTheFile = ini() == before;
        // The box gives way to the field to mend, on its page.
        EXPECT_EQ(d->TabbedNoteBook->currentIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), d->RemoteDir);
        // Taken out again, the location is stored with what else was typed.
        d->RemoteDir->setText(QStringLiteral("ftp://127.0.0.1/"));
        d->OKBtn->click();
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(support::Scripted().Boxes.size(), 1);
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtError);
    EXPECT_TRUE(support::Scripted().Texts().value(0).contains(QStringLiteral("~/.netrc")));
    EXPECT_TRUE(keptTheFile);
    EXPECT_EQ(window->Config.Name, QStringLiteral("Bo Ek"));
    EXPECT_EQ(stored("RemoteDir"), QStringLiteral("ftp://127.0.0.1/"));
    EXPECT_EQ(stored("Name"), QStringLiteral("Bo Ek"));
}

TEST_F(OptionsTest, CancelStoresNothingEvenAfterAFolderWasChosen)
{
    QTemporaryDir chosen;
    QFile ini(folder.IniFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The raw bytes are kept, so even a rewrite with equal values but another order or layout
    // would be noticed.
    const QByteArray before = ini.readAll();
    ini.close();
    preferences([&](app::TdlgOptions* d) {
        // A second modal dialog inside the first one, so its callback is registered here, before
        // the click on SpeedWork that opens it.
        support::WhenModal work([&](QWidget* w) {
            auto* wd = qobject_cast<app::TdlgWork*>(w);
            ASSERT_NE(wd, nullptr);
            ASSERT_TRUE(wd->SetDirectory(chosen.path()));
            wd->OKBtn->click();
        });
        d->SpeedWork->click();
        // The chosen folder reaches the edit at once; only OK would carry it on to the ini file.
        EXPECT_EQ(d->WorkDir->text(), chosen.path());
        d->Name->setText(QStringLiteral("Other"));
        d->CancelBtn->click();
    });
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), before);
    EXPECT_EQ(window->Config.Name, QStringLiteral("Ann"));
}

TEST_F(OptionsTest, BrowseButtonsPutThePickedPathInItsCase)
{
    // Answers are used up in the order they are queued: one for the browser click, one for the
    // first ftp click, and the cancel for the second.
    support::Scripted().PushFile(QStringLiteral("/Opt/NetScape/NETSCAPE.EXE"));
    support::Scripted().PushFile(QStringLiteral("/Opt/WS_FTP/WS_FTP.EXE"));
    support::Scripted().PushCancel();
    preferences([](app::TdlgOptions* d) {
        d->SpeedBrowser->click();
        d->SpeedFtp->click();
        d->SpeedFtp->click(); // cancelled: the edit stays
        EXPECT_EQ(d->Browser->text(), QStringLiteral("/Opt/NetScape/NETSCAPE.EXE"));
        EXPECT_EQ(d->Ftp->text(), QStringLiteral("/Opt/WS_FTP/WS_FTP.EXE"));
        // Browsing takes no focus from the notebook, so nothing was reloaded.
        EXPECT_EQ(d->TabbedNoteBook->currentIndex(), 0);
        d->reject();
    });
    const auto& shown = support::Scripted().FileDialogs;
    // A cancelled dialog is recorded too, so two picks and one cancel give three requests.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].Request.Title, QStringLiteral("Select browser"));
    EXPECT_EQ(shown[1].Request.Title, QStringLiteral("Select ftp-program"));
    EXPECT_EQ(shown[0].Request.Filter, QStringLiteral("Program files(*.EXE)|*.EXE|All files(*.*)|*.*"));
    EXPECT_TRUE(shown[0].Request.Options.testFlag(vcl::ofFileMustExist));
    EXPECT_TRUE(shown[0].Request.DefaultExt.isEmpty());
    // Each use starts with the file chosen last.
    EXPECT_EQ(shown[1].Request.FileName, QStringLiteral("/Opt/NetScape/NETSCAPE.EXE"));
    // The third request starts from the file picked by the second.
    EXPECT_EQ(shown[2].Request.FileName, QStringLiteral("/Opt/WS_FTP/WS_FTP.EXE"));
}

TEST_F(OptionsTest, FocusBackFromAButtonShowsUserInfoAndKeepsWhatWasTyped)
{
    // Moves the focus and lets it come to rest (the dialog stays the active window: the offscreen
    // platform may hand activation back to the help window late).
    auto focus = [](QWidget* w) {
        QApplication::setActiveWindow(w->window());
        w->setFocus();
        QCoreApplication::processEvents();
    };
    preferences([&](app::TdlgOptions* d) {
        QApplication::setActiveWindow(d);
        QCoreApplication::processEvents();
        // Another page, by keyboard: the focus moves with it and the page stays.
        d->TabbedNoteBook->setCurrentIndex(1);
        QCoreApplication::processEvents();
        focus(d->RemoteDir);
        d->RemoteDir->setText(QStringLiteral("ftp://typed/"));
        focus(d->Ftp);
        EXPECT_EQ(d->TabbedNoteBook->currentIndex(), 1);
        // Help takes the focus, and the help window opens at the preferences' topic.
        focus(d->BitBtn1);
        d->BitBtn1->click();
        QTextBrowser* help = vcl::Application.HelpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->source().fragment(), QStringLiteral("context-90"));
        help->close();
        QApplication::setActiveWindow(d);
        focus(d->RemoteDir);
        EXPECT_EQ(d->TabbedNoteBook->currentIndex(), 0);
        EXPECT_EQ(d->RemoteDir->text(), QStringLiteral("ftp://typed/"));
        // Typed on "User info", then Help, then another field.
        focus(d->Name);
        d->Name->selectAll();
        QTest::keyClicks(d->Name, QStringLiteral("Bea"));
        d->chkTrail->setChecked(true);
        focus(d->BitBtn1);
        d->BitBtn1->click();
        vcl::Application.HelpWindow()->close();
        QApplication::setActiveWindow(d);
        focus(d->email);
        EXPECT_EQ(d->Name->text(), QStringLiteral("Bea"));
        EXPECT_TRUE(d->chkTrail->isChecked());
        // And from Cancel back into the notebook the same.
        focus(d->CancelBtn);
        focus(d->email);
        EXPECT_EQ(fields(d), (QStringList{"Bea", "ann@example.org", "/usr/bin/Chromium", "/opt/WS/ws_ftp.exe", "/Web",
                                          "ftp://typed/", "bg.gif", "#FFFFFF"}));
        // OK stores what was kept.
        d->OKBtnClick();
    });
    EXPECT_EQ(stored("Name"), QStringLiteral("Bea"));
    EXPECT_EQ(stored("RemoteDir"), QStringLiteral("ftp://typed/"));
}

TEST_F(OptionsTest, TheHelpKeyOpensThePreferencesTopic)
{
    preferences([&](app::TdlgOptions* d) {
        QApplication::setActiveWindow(d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        d->Name->setFocus();
        QTest::keyClick(d->Name, Qt::Key_F1);
        QTextBrowser* help = vcl::Application.HelpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->source().fragment(), QStringLiteral("context-90"));
        help->close();
        d->reject();
    });
}

TEST_F(OptionsTest, WorkingFolderDialogOpensAtTheCurrentFolderAndWalksTheTree)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("Site/Pages"));
    makeFile(root.filePath(QStringLiteral("Site/index.htm")));
    makeFile(root.filePath(QStringLiteral("Site/B.txt")));
    // The current folder belongs to the whole process. It is put back before the temporary folder
    // is removed, so later tests do not start in a folder that is gone.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(root.filePath(QStringLiteral("Site")));
    preferences([&](app::TdlgOptions* d) {
        support::WhenModal work([&](QWidget* w) {
            auto* wd = qobject_cast<app::TdlgWork*>(w);
            ASSERT_NE(wd, nullptr);
            EXPECT_EQ(wd->windowTitle(), QStringLiteral("Select working folder"));
            // Compared in canonical form, because the temporary folder may be reached through a
            // symbolic link.
            EXPECT_EQ(wd->Directory(), QDir(root.filePath(QStringLiteral("Site"))).canonicalPath());
            EXPECT_EQ(wd->Folder->text(), wd->Directory());
            QStringList files;
            for (int i = 0; i < wd->FileListBox1->count(); ++i)
                files << wd->FileListBox1->item(i)->text();
            // Files only: the sub-folder Pages is missing here and appears in the folder list
            // instead.
            EXPECT_EQ(files, (QStringList{"B.txt", "index.htm"}));
            // The last entry is the sub-folder; activating it walks down.
            QListWidgetItem* pages = wd->DirectoryListBox1->item(wd->DirectoryListBox1->count() - 1);
            EXPECT_EQ(pages->text().trimmed(), QStringLiteral("Pages"));
            emit wd->DirectoryListBox1->itemActivated(pages);
            EXPECT_TRUE(wd->Directory().endsWith(QStringLiteral("/Site/Pages")));
            EXPECT_EQ(wd->FileListBox1->count(), 0);
            // The roots stand in for drives; "/" is always there.
            EXPECT_GE(wd->DriveComboBox1->findText(QStringLiteral("/")), 0);
            // A folder that does not exist is refused and the current one stays, which is why OK
            // still returns Site/Pages below.
            EXPECT_FALSE(wd->SetDirectory(root.filePath(QStringLiteral("missing"))));
            wd->OKBtn->click();
        });
        d->SpeedWork->click();
        EXPECT_TRUE(d->WorkDir->text().endsWith(QStringLiteral("/Site/Pages")));
        // Cancel leaves the edit alone.
        support::WhenModal cancel([](QWidget* w) { qobject_cast<app::TdlgWork*>(w)->CancelBtn->click(); });
        d->SpeedWork->click();
        EXPECT_TRUE(d->WorkDir->text().endsWith(QStringLiteral("/Site/Pages")));
        d->OKBtn->click();
    });
    QDir::setCurrent(saved);
    EXPECT_TRUE(stored("WorkDir").endsWith(QStringLiteral("/Site/Pages")));
}

} // namespace
