// The installer's windows: the backdrop, the install dialog and the folder dialog.
#include "install_fixture.h"

#include "install/back_form.h"
#include "install/folder_dialog.h"
#include "install/gauge.h"
#include "install/install_dialog.h"
#include "support/modal.h"
#include "support/scripted.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

namespace {

using install::TfrmFolder;
using install::TfrmInstall;

// Adds nothing to the fixture; the type only gives these tests a suite name of their own.
class InstallForms : public support::InstallerTest {};

TEST_F(InstallForms, TheDialogShowsTheScriptsNameAndFolderAsWritten)
{
    struct Case {
        QString script;
        QString heading, folder;
    };
    // Without a script the name is empty, which leaves two blanks in the heading, and the folder
    // falls back to "rubbish", as it also does when only DefaultDir is absent. The last case finds
    // section and key in lower case and reads the name as UTF-8.
    const Case cases[] = {
        {QString(), "This will install  to your computer.", "rubbish"},
        {"[Default]\nName=Vornalis\nDefaultDir=/opt/Vornalis/\n", "This will install Vornalis to your computer.", "/opt/Vornalis/"},
        {"[default]\nname=Ünïcode app\n", "This will install Ünïcode app to your computer.", "rubbish"},
    };
    for (const Case& c : cases) {
        // Removed each time so that a null script means no file at all, not the file of the case
        // before.
        QFile::remove(Dist() + "/Install.ini");
        if (!c.script.isNull())
            Script(c.script);
        // A new dialog for each case, because Dialog() would hand back the first one with its
        // texts already filled in.
        TfrmInstall dialog;
        EXPECT_EQ(dialog.lHeading->text(), c.heading);
        EXPECT_EQ(dialog.lDest->text(), c.folder);
        EXPECT_EQ(dialog.IniName, "Install.ini");
        EXPECT_FALSE(dialog.BdeInstalled);
        EXPECT_EQ(dialog.windowTitle(), "Install");
    }
}

TEST_F(InstallForms, TheFolderDialogTakesTheTypedTextOnlyOnOk)
{
    struct Case {
        const char* what;
        std::function<void(TfrmFolder*)> act;
        QString expected;
    };
    // OK passes the text on untouched: the folder need not exist and its trailing slash stays. The
    // other two ways out leave "/start" in place although the box was edited.
    const Case cases[] = {
        {"OK", [](TfrmFolder* f) { f->eFolder->setText("/no/such folder/"); f->btnOK->click(); }, "/no/such folder/"},
        {"Cancel", [](TfrmFolder* f) { f->eFolder->setText("/typed"); f->BitBtn2->click(); }, "/start"},
        {"close box", [](TfrmFolder* f) { f->eFolder->setText("/typed"); f->close(); }, "/start"},
    };
    for (const Case& c : cases) {
        TfrmInstall dialog;
        dialog.lDest->setText("/start");
        QString startedAt;
        // Must be set up before the click below, which returns only when the folder dialog has
        // closed. The start folder is noted before the case's action overwrites the box.
        support::WhenModal act([&](QWidget* w) {
            auto* f = qobject_cast<TfrmFolder*>(w);
            ASSERT_NE(f, nullptr);
            startedAt = f->eFolder->text();
            c.act(f);
        });
        dialog.spFolder->click();
        EXPECT_EQ(dialog.lDest->text(), c.expected) << c.what;
        // Each time at the current directory, not at the folder shown.
        EXPECT_EQ(startedAt, QDir::currentPath()) << c.what;
    }
}

TEST_F(InstallForms, TheFolderListFillsTheFolderBox)
{
    QDir().mkpath(Root() + "/a/b");
    TfrmFolder dialog;
    dialog.DirectoryListBox1->SetDirectory(Root() + "/a");
    EXPECT_EQ(dialog.eFolder->text(), Root() + "/a");
    // The list offers the sub-folder; activating it opens it.
    QListWidget* list = dialog.DirectoryListBox1->List();
    // Matched whole, since the temporary folder's own name may end in "b" too.
    const auto found = list->findItems(QStringLiteral("^ *b$"), Qt::MatchRegularExpression | Qt::MatchCaseSensitive);
    // An ASSERT, since found[0] is used next.
    ASSERT_EQ(found.size(), 1);
    // Emitting the signal stands in for the user's double click or Enter, which depend on the
    // platform's style.
    emit list->itemActivated(found[0]);
    EXPECT_EQ(dialog.eFolder->text(), Root() + "/a/b");
}

// Showing the backdrop brings up the install dialog. However that dialog ends, the backdrop must
// delete itself and both global pointers must be null.
TEST_F(InstallForms, EveryWayOutOfTheDialogEndsTheProgram)
{
    struct Case {
        const char* what;
        std::function<void(TfrmInstall*)> act;
    };
    // No Install.ini is written in this test, so even the run that finds no script has to end the
    // program.
    const Case cases[] = {
        {"Cancel", [](TfrmInstall* d) { d->BitBtnCancel->click(); }},
        {"Esc", [](TfrmInstall* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box", [](TfrmInstall* d) { d->close(); }},
        {"a run", [](TfrmInstall* d) { d->BitBtnInstall->click(); }},
    };
    for (const Case& c : cases) {
        support::Scripted().Reset();
        // With the engine recorded, the run does not stop to ask for its setup program.
        EngineInstalled();
        // Made here and not by Back(), because each case destroys its backdrop.
        QPointer<install::TfrmBack> back = new install::TfrmBack();
        support::WhenModal act([&](QWidget* w) {
            auto* d = qobject_cast<TfrmInstall*>(w);
            ASSERT_NE(d, nullptr);
            c.act(d);
        });
        back->show();
        EXPECT_TRUE(support::WaitFor([&] { return back.isNull(); })) << c.what;
        EXPECT_EQ(install::frmBack, nullptr);
        EXPECT_EQ(install::frmInstall, nullptr);
        // Deletes something only if the wait above timed out, so that a failed case does not hand
        // its backdrop to the next.
        delete back.data();
    }
}

TEST_F(InstallForms, TheStatusPanelKeepsToTheBottomLeftCorner)
{
    install::TfrmBack& back = Back();
    // The sizes go up and down again to show that the place is worked out from the current height:
    // 480 - 217 - 15 gives a top of 248, 1024 gives 792 and 600 gives 368.
    for (const QSize size : {QSize(640, 480), QSize(1280, 1024), QSize(800, 600)}) {
        back.resize(size);
        // Called by hand because Qt holds back the resize event of a window that has not been
        // shown.
        back.FormResize();
        EXPECT_EQ(back.pStatus->geometry(), QRect(15, size.height() - 217 - 15, 49, 217));
        EXPECT_EQ(back.GradientFill1->geometry(), QRect(QPoint(0, 0), size));
    }
}

TEST_F(InstallForms, TheBackdropIsAnAquaToBlackGradient)
{
    install::TfrmBack& back = Back();
    back.resize(300, 512);
    back.FormResize();
    const QImage image = back.GradientFill1->grab().toImage();
    EXPECT_EQ(image.pixelColor(150, 0), QColor(0, 255, 255));
    EXPECT_EQ(image.pixelColor(150, 511), QColor(0, 0, 0));
    // Row 256 of 512 is halfway, where 255 has fallen to about 127.5; the tolerance of 2 allows
    // for rounding and for a gradient drawn in bands.
    const QColor middle = image.pixelColor(150, 256);
    EXPECT_EQ(middle.red(), 0);
    EXPECT_NEAR(middle.green(), 128, 2);
    EXPECT_EQ(middle.green(), middle.blue());
}

// Progress 5 with maximum 3 is held at 3, so the share is 3/3 = 1.0. A maximum of 0 has to give
// 0.0 instead of a division by zero.
TEST_F(InstallForms, TheGaugeHoldsAProgressAboveItsMaximum)
{
    install::TGauge gauge;
    gauge.SetMaxValue(3);
    gauge.SetProgress(5);
    EXPECT_EQ(gauge.Progress(), 3);
    EXPECT_DOUBLE_EQ(gauge.PercentDone(), 1.0);
    gauge.SetMaxValue(0);
    EXPECT_DOUBLE_EQ(gauge.PercentDone(), 0.0);
}

TEST_F(InstallForms, HelpOpensTopicOne)
{
    ASSERT_TRUE(QFile::copy(VORNALIS_DIST_DIR "/Install.html", Dist() + "/Install.html"));
    // The name set here ends in .hlp while the page on disk is Install.html, so opening help
    // depends on the application going from one to the other.
    vcl::Application.HelpFile = Dist() + "/Install.hlp";
    TfrmInstall dialog;
    for (const auto& open : std::initializer_list<std::function<void()>>{
             [&] { dialog.HelpBtn->click(); }, [&] { QTest::keyClick(&dialog, Qt::Key_F1); }}) {
        // Drops the window of the first way, so that the second cannot pass on what the first one
        // opened.
        vcl::Application.ReleaseWindows();
        open();
        ASSERT_NE(vcl::Application.HelpWindow(), nullptr);
        EXPECT_EQ(vcl::Application.HelpWindow()->source().fragment(), "context-1");
    }
}

} // namespace

namespace {

TEST_F(InstallForms, CancelDuringARunLetsTheRunEndAndThenTheProgram)
{
    // The engine's setup takes a while; Cancel is pressed meanwhile.
    support::WriteScript(Dist() + "/BDE/setup.exe", Root() + "/setup.log", "sleep 0.4");
    Script("[Default]\n[Groups]\nMain=%\n[Main]\nfile=0\n");
    support::WriteFile(Dist() + "/file", "x");
    QPointer<install::TfrmBack> back = new install::TfrmBack();
    support::WhenModal ok([&](QWidget* w) {
        auto* d = qobject_cast<TfrmInstall*>(w);
        ASSERT_NE(d, nullptr);
        d->lDest->setText(Root() + "/dest");
        QTimer::singleShot(100, d, [d] { d->BitBtnCancel->click(); });
        d->BitBtnInstall->click();
    });
    back->show();
    EXPECT_TRUE(support::WaitFor([&] { return back.isNull(); }));
    EXPECT_EQ(support::ReadFile(Root() + "/dest/file"), "x");
    EXPECT_EQ(support::Scripted().Texts(), QStringList{support::final_messages::kCompleted});
    delete back.data();
}

} // namespace

namespace {

TEST_F(InstallForms, TheCompletedBoxIsNeverNarrowerThanItsCaption)
{
    EngineInstalled();
    Script("[Default]\n[Groups]\n");
    // Qt's own boxes, as the user gets them.
    vcl::SetDialogs(nullptr);
    QString caption;
    int width = 0, needed = 0;
    support::WhenModal ok([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        width = box->width();
        // A title bar shows the caption in bold with its icon and three buttons beside it; in
        // openbox a box seven text heights wider than the caption still cut it short.
        QFont title = box->font();
        title.setBold(true);
        const QFontMetrics metrics(title);
        needed = metrics.horizontalAdvance(caption) + 8 * metrics.height();
        box->accept();
    });
    Dialog().DoInstall(Dist(), Dest());
    vcl::SetDialogs(&support::Scripted());
    EXPECT_EQ(caption, "Information");
    EXPECT_GE(width, needed);
}

} // namespace
