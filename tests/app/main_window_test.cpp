/*
 * Starts the main window in a temporary program folder and checks its life from first start to
 * closing: ini file, database, captions, menus, help and shortcuts. Constructing the window reads
 * or writes the ini file and opens the database, closing it stores pending edits, and destroying
 * it saves its placement. For that reason tests prepare the folder before they create the window,
 * and look at the files after closeAndFree(). Message boxes go to support::Scripted(), where a
 * test reads them, while modal dialogs are answered by a WhenModal armed beforehand. The splash
 * screen's choice of picture is tested here as well, without a main window.
 */
#include "app/main_window.h"
#include "app/splash.h"
#include "db/database.h"
#include "db/dataset.h"
#include "db/query.h"
#include "db/table.h"
#include "dbctrls/dbedit.h"
#include "dbctrls/dbgrid.h"
#include "support/modal.h"
#include "support/program_folder.h"
#include "support/raw_sql.h"
#include "support/scripted.h"
#include "vcl/application.h"
#include "vcl/inifiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <memory>


namespace {

using support::ProgramFolderTest;

// Runs SQL straight on the program folder's database, beside the program's own connection.
void sql(const QString& database, const char* statement) { support::ExecSql(database, QString::fromUtf8(statement)); }

QStringList column(const QString& database, const char* query) { return support::SqlColumn(database, QString::fromUtf8(query)); }

// Closes the window as the user would and lets it be freed.
void closeAndFree(app::TfrmMain* w)
{
    w->close();
    // Closing only posts the deletion, and no event loop runs here to carry it out, so it is
    // forced. Work done on destruction, such as saving the placement, has happened when this
    // returns. The pointer is dead afterwards unless the window refused to close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class MainWindowTest : public ProgramFolderTest {
protected:
    void addPages()
    {
        // Beta goes in before Alpha, so a test that finds Alpha first knows that the list is
        // ordered by title and not by insertion.
        sql(folder.Database(),
            "INSERT INTO SIDE (Title, Comment, \"File name\", Edit) VALUES "
            "('Beta', 'second', '/web/b.htm', 1), ('Alpha', 'first', '/web/a.htm', 0)");
    }
};

TEST_F(MainWindowTest, FirstStartWritesTheIniFileAndOpensTheCatalogue)
{
    addPages();
    // Started from another folder, the program still uses its own.
    QTemporaryDir elsewhere;
    // The other folder is current only while the window is built. It is put back before the
    // checks, so a failing ASSERT cannot leave later tests in a temporary folder that has been
    // deleted.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    auto* w = new app::TfrmMain();
    QDir::setCurrent(saved);

    EXPECT_TRUE(support::Scripted().Boxes.isEmpty()) << support::Scripted().Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFile::exists(folder.IniFile()));
    EXPECT_FALSE(QFile::exists(elsewhere.filePath(QStringLiteral("Vornalis.ini"))));
    vcl::TIniFile ini(folder.IniFile());
    QStringList keys;
    ini.ReadSection(QStringLiteral("Configuration"), keys);
    // ReadSection gives the keys in file order, so this fixes their order as well as their names.
    EXPECT_EQ(keys, (QStringList{"Name", "Email", "Browser", "Ftp", "WorkDir", "RemoteDir", "BackGround", "BGColor",
                                 "Alias", "Trail", "SaveOnGenerate"}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("FTP_History"), QStringLiteral("Count"), QString()), QStringLiteral("0"));

    ASSERT_TRUE(w->qrySide->Active());
    // The query behind the list and the table being edited must start on the same page.
    EXPECT_EQ(w->qrySide->FieldByName(QStringLiteral("Title"))->AsString(), QStringLiteral("Alpha"));
    EXPECT_EQ(w->tblSide->FieldByName(QStringLiteral("Title"))->AsString(), QStringLiteral("Alpha"));
    EXPECT_EQ(vcl::Application.HelpFile, folder.File(QStringLiteral("VORNALIS.HLP")));

    w->CaptionPrefix = QStringLiteral("Vornalis - ");
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vornalis - Alpha"));
    closeAndFree(w);
}

TEST_F(MainWindowTest, AnExistingIniFileIsReadNotRewritten)
{
    {
        // The inner block closes the file, which flushes it, before the window reads it.
        QFile f(folder.IniFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Configuration]\r\nName=Kari\r\n");
    }
    auto* w = new app::TfrmMain();
    EXPECT_EQ(w->Config.Name, QStringLiteral("Kari"));
    QStringList keys;
    vcl::TIniFile(folder.IniFile()).ReadSection(QStringLiteral("Configuration"), keys);
    // Still the one key: defaults for the missing ones are not written back.
    EXPECT_EQ(keys, QStringList{QStringLiteral("Name")});
    closeAndFree(w);
}

// SQLite by default creates a database file that does not exist, so the program has to notice the
// missing file itself; the last check would fail if an open had created one.
TEST_F(MainWindowTest, MissingDatabaseShowsTheErrorAndTheWindowStillOpens)
{
    ASSERT_TRUE(QFile::remove(folder.Database()));
    auto* w = new app::TfrmMain();
    // ASSERT and not EXPECT, because the following lines index Boxes[0].
    ASSERT_EQ(support::Scripted().Boxes.size(), 1);
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtError);
    EXPECT_TRUE(support::Scripted().Boxes[0].Text.contains(QStringLiteral("link.sqlite")))
        << support::Scripted().Boxes[0].Text.toStdString();
    EXPECT_FALSE(w->qrySide->Active());
    // The ini file was written before the database was opened.
    EXPECT_TRUE(QFile::exists(folder.IniFile()));
    w->show();
    EXPECT_TRUE(w->isVisible());
    closeAndFree(w);
    // The program never creates the database.
    EXPECT_FALSE(QFile::exists(folder.Database()));
}

// SQLite accepts a file of zero bytes as a valid database without tables, so opening it raises no
// error and the program has to report it itself. The size checked at the end shows that neither
// opening nor closing wrote to it.
TEST_F(MainWindowTest, AnEmptyDatabaseFileIsReportedAndLeftEmpty)
{
    {
        QFile empty(folder.Database());
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    auto* w = new app::TfrmMain();
    EXPECT_EQ(support::Scripted().Texts(),
              QStringList{folder.Database() + QStringLiteral(" is not a Vornalis database: the file is empty")});
    EXPECT_FALSE(w->qrySide->Active());
    w->show();
    closeAndFree(w);
    EXPECT_EQ(QFileInfo(folder.Database()).size(), 0);
}

// Neither part posts its record: closing alone has to store it, first for a changed page and then
// for an appended one. The titles are read from the file once the window is gone.
TEST_F(MainWindowTest, ClosingStoresAnEditAndAChangedNewPage)
{
    addPages();
    {
        auto* w = new app::TfrmMain();
        w->show();
        w->tblSide->Edit();
        w->tblSide->FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Alpha edited"));
        closeAndFree(w);
    }
    EXPECT_EQ(column(folder.Database(), "SELECT Title FROM SIDE ORDER BY Title"),
              (QStringList{"Alpha edited", "Beta"}));
    {
        auto* w = new app::TfrmMain();
        w->show();
        w->tblSide->Append();
        w->tblSide->FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Gamma"));
        closeAndFree(w);
    }
    EXPECT_EQ(column(folder.Database(), "SELECT Title FROM SIDE ORDER BY Title"),
              (QStringList{"Alpha edited", "Beta", "Gamma"}));
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
}

TEST_F(MainWindowTest, AnEditThatCannotBeStoredKeepsTheWindowOpenWithItsList)
{
    addPages();
    // Only updates are refused, so the pages stay readable and the failure comes at the moment the
    // edit is posted.
    sql(folder.Database(), "CREATE TRIGGER refuse BEFORE UPDATE ON SIDE BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // A QPointer turns null when the window is deleted, so it can tell a window that survived from
    // one that was freed; a raw pointer could not.
    QPointer<app::TfrmMain> w = new app::TfrmMain();
    w->show();
    w->tblSide->Edit();
    w->tblSide->FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Alpha edited"));
    EXPECT_FALSE(w->close());
    // Carries out a deletion in case one was posted despite the refusal; without this step the
    // check that follows would prove nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(support::Scripted().Boxes.size(), 1);
    EXPECT_TRUE(support::Scripted().Boxes[0].Text.contains(QStringLiteral("refused"))) << support::Scripted().Boxes[0].Text.toStdString();
    // The list still shows the pages, and the edit is there to be stored or dropped.
    ASSERT_TRUE(w->qrySide->Active());
    EXPECT_EQ(w->qrySide->RecordCount(), 2);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(w->tblSide->FieldByName(QStringLiteral("Title"))->AsString(), QStringLiteral("Alpha edited"));

    // Dropped, the window closes.
    w->tblSide->Cancel();
    closeAndFree(w);
    EXPECT_TRUE(w.isNull());
}

TEST_F(MainWindowTest, PlacementIsSavedOnDestroyAndRestoredOnCreate)
{
    auto* w = new app::TfrmMain();
    w->show();
    w->setGeometry(30, 40, 600, 450);
    closeAndFree(w);
    vcl::TIniFile ini(folder.IniFile());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("frmMain"), QStringLiteral("PlaceNormPosL"), -999), 30);
    // The right edge is left plus width, 30 + 600 = 630; QRect::right() would give 629. The
    // default of -999 shows up if the key is missing.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("frmMain"), QStringLiteral("PlaceNormPosR"), -999), 630);

    auto* again = new app::TfrmMain();
    EXPECT_EQ(again->geometry(), QRect(30, 40, 600, 450));
    closeAndFree(again);
}

TEST_F(MainWindowTest, HelpAndAbout)
{
    auto* w = new app::TfrmMain();
    w->show();
    QApplication::setActiveWindow(w);
    // Waits because activation arrives from the window system some time after show(), and the F1
    // key needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The help key opens the window's topic, as Contents does.
    ASSERT_EQ(vcl::Application.HelpWindow(), nullptr);
    // The key goes to an edit box, but the topic that opens is the one of the window.
    QTest::keyClick(w->dbeTitle, Qt::Key_F1);
    ASSERT_NE(vcl::Application.HelpWindow(), nullptr);
    EXPECT_EQ(vcl::Application.HelpWindow()->source().fragment(), QStringLiteral("context-1"));
    // Removes the first help window, so that the one found below must have been opened by the
    // Contents command.
    vcl::Application.ReleaseWindows();
    w->findChild<QAction*>(QStringLiteral("Help2"))->trigger();
    QTextBrowser* help = vcl::Application.HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("The main window")));

    QString caption;
    // Armed before the trigger, since the About box is modal and trigger() returns only once it
    // has closed.
    support::WhenModal about([&](QWidget* box) {
        caption = box->windowTitle();
        box->findChild<QAbstractButton*>(QStringLiteral("OKButton"))->click();
    });
    w->findChild<QAction*>(QStringLiteral("About1"))->trigger();
    EXPECT_TRUE(about.Ran());
    EXPECT_EQ(caption, QStringLiteral("About"));
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    help->close();
    closeAndFree(w);
}

TEST_F(MainWindowTest, SpeedButtonsNeverTakeTheFocus)
{
    addPages();
    auto* w = new app::TfrmMain();
    w->show();
    const QList<QToolButton*> buttons = w->findChildren<QToolButton*>();
    // Keeps the loop from passing without having checked a single button.
    ASSERT_FALSE(buttons.isEmpty());
    for (QToolButton* b : buttons)
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();

    closeAndFree(w);
}

// Writes each menu as "title:item,item" with "-" for a separator, so one comparison covers texts,
// shortcut letters, order and separators.
TEST_F(MainWindowTest, MainMenuInOrder)
{
    auto* w = new app::TfrmMain();
    QStringList layout;
    for (QAction* top : w->menuBar()->actions()) {
        QStringList items;
        for (QAction* a : top->menu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        layout << top->text() + QLatin1Char(':') + items.join(QLatin1Char(','));
    }
    EXPECT_EQ(layout, (QStringList{
                          "&File:&Generate...,&Preview,&Ftp...,&Change type,-,&Save,-,&Preferences...,-,E&xit",
                          "&Edit:&Undo,-,Cu&t,&Copy,&Paste,-,&Find...,-,&Insert record,&Delete record",
                          "&Tools:VN &Edit,&Quick Links,&Url Manager",
                          "&Help:&Contents,-,&About",
                      }));
    closeAndFree(w);
}

// The count is read as a signed 16-bit number, and the picture appears only above 100. 32767 is
// the largest such number; 16777216 is 0x1000000, whose low 16 bits are 0, so it counts as 0 and
// gives the blotter.
TEST(SplashTest, ColourCountChoosesPictureOrBlotter)
{
    struct Case {
        int colours;
        bool picture;
    };
    for (const Case k : {Case{32767, true}, Case{256, true}, Case{101, true}, Case{100, false}, Case{16, false},
                         Case{-1, false}, Case{65536, false} /* 0x10000 is 0 as a 16-bit number */, Case{16777216, false}}) {
        SCOPED_TRACE(k.colours);
        app::TfrmSplash splash;
        // Sets a fixed starting state, so that the blotter rows pass only if FormCreate() switches
        // all three controls.
        splash.Image1->show();
        splash.zubSmoothBlotter1->hide();
        splash.FxLabel1->hide();
        splash.FormCreate(k.colours);
        // isVisibleTo() tells what would be seen if the splash were shown. It is not shown here,
        // so isVisible() would be false for each control.
        EXPECT_EQ(splash.Image1->isVisibleTo(&splash), k.picture);
        EXPECT_EQ(splash.zubSmoothBlotter1->isVisibleTo(&splash), !k.picture);
        // Asked relative to the blotter, so the answer concerns the label's own state and does not
        // change when the blotter is hidden.
        EXPECT_EQ(splash.FxLabel1->isVisibleTo(splash.zubSmoothBlotter1), !k.picture);
    }
}

} // namespace

namespace {

// Without a database every command that stays enabled fails with a message, never a crash.
TEST_F(MainWindowTest, CommandsWithoutADatabaseFailCleanly)
{
    ASSERT_TRUE(QFile::remove(folder.Database()));
    auto* w = new app::TfrmMain();
    w->show();
    // Drops the message about the missing database from the start, leaving only what the commands
    // report.
    support::Scripted().Boxes.clear();
    QStringList triggered;
    for (QAction* top : w->menuBar()->actions())
        for (QAction* a : top->menu()->actions()) {
            const QString name = a->objectName();
            // Exit would close the window in the middle of the loop, and About opens a modal box
            // that nothing here would answer.
            if (a->isSeparator() || !a->isEnabled() || name == QLatin1String("Exit1") || name == QLatin1String("About1"))
                continue;
            triggered << name;
            // The preferences dialog needs no database; it is closed unchanged.
            std::unique_ptr<support::WhenModal> close;
            if (name == QLatin1String("Preferences1"))
                close = std::make_unique<support::WhenModal>([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
            // close is still alive at this point and is released at the end of each turn, so the
            // handler cannot answer a dialog of a later command.
            a->trigger();
        }
    EXPECT_FALSE(triggered.isEmpty());
    for (const auto& box : support::Scripted().Boxes)
        EXPECT_EQ(box.Type, vcl::mtError) << box.Text.toStdString();
    // Contents is among the commands run and opens the help in a window of its own, which closing
    // the main window is not relied on to remove.
    if (QTextBrowser* help = vcl::Application.HelpWindow())
        help->close();
    closeAndFree(w);
}

} // namespace

namespace {

// Stands for a line edit under the X11 key scheme, which takes Ctrl+U (clear the line) and
// Ctrl+E (go to its end) for itself ahead of the window's shortcuts; counts the keys it got.
class X11LineKeys : public QObject {
public:
    // Stays 0 as long as the window's commands get the keys first.
    int taken = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // One keystroke arrives as two events. Qt first sends ShortcutOverride, asking whether the
        // focused widget wants the key; if that is accepted, no shortcut fires and the key comes
        // as an ordinary KeyPress.
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        // Control has to be the only modifier, and Ctrl+Q passes through untouched.
        if (key->modifiers() != Qt::ControlModifier || (key->key() != Qt::Key_U && key->key() != Qt::Key_E))
            return false;
        // Counted on the second event only, so that one keystroke is not counted twice.
        if (e->type() == QEvent::KeyPress)
            ++taken;
        e->accept();
        return true;
    }
};

} // namespace

TEST_F(MainWindowTest, ToolsKeysRunTheirCommandsFromAnEditBox)
{
    addPages();
    auto* w = new app::TfrmMain();
    w->show();
    std::map<std::string, int> runs;
    for (QAction* a : {w->VNEdit1, w->QuickLinks1, w->UrlManager1}) {
        // Enabled by force, as a disabled action would ignore its shortcut and the count would say
        // nothing about the keys.
        a->setEnabled(true);
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr); // counted, not opened
        QObject::connect(a, &QAction::triggered, [&runs, a] { ++runs[a->objectName().toStdString()]; });
    }
    X11LineKeys box;
    // Among the filters on one object Qt calls the latest first, so this one runs ahead of any the
    // window has put on the edit box. For taken to stay 0, a key must be dealt with before its
    // KeyPress gets here.
    w->dbeTitle->installEventFilter(&box);
    w->dbeTitle->setFocus();
    for (Qt::Key k : {Qt::Key_E, Qt::Key_Q, Qt::Key_U})
        QTest::keyClick(w->dbeTitle, k, Qt::ControlModifier);
    // Comparing the whole map shows that each key ran its own command exactly once and no other.
    EXPECT_EQ(runs, (std::map<std::string, int>{{"QuickLinks1", 1}, {"UrlManager1", 1}, {"VNEdit1", 1}}));
    EXPECT_EQ(box.taken, 0);
    w->dbeTitle->removeEventFilter(&box);
    closeAndFree(w);
}
