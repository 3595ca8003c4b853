/*
 * Tests the application layer: how exceptions become error boxes, how signals reach slots, cursor
 * scopes, program naming and the help window. Most cases drive a real Qt object or the global
 * Application and then compare what the scripted dialogs recorded. The Application outlives each
 * test, so the naming tests put back what they change, while the help file and windows are left to
 * the test main's listener.
 */
#include "support/scripted.h"
#include "vcl/application.h"
#include "vcl/exceptions.h"
#include "vcl/guard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

#include <stdexcept>

using namespace vcl;
using support::Scripted;

namespace {

TEST(HandleException, ShowsTheMessageInAnErrorBoxExceptForAbort)
{
    // Each case pairs a raised exception with the box texts expected. The runtime_error carries
    // UTF-8 bytes, so it also checks the decoding of what(); both ways of aborting must show
    // nothing, and a thrown int, which has no message, gets the general text.
    const struct {
        std::function<void()> raise;
        QStringList texts;
    } cases[] = {
        {[] { throw EDatabaseError("Key violation"); }, {"Key violation"}},
        {[] { throw EIniFileException("Unable to write to /x/Vornalis.ini"); }, {"Unable to write to /x/Vornalis.ini"}},
        {[] { throw std::runtime_error("n\xC3\xA6r"); }, {QString::fromUtf8("nær")}},
        {[] { throw EAbort(); }, {}},
        {[] { Abort(); }, {}},
        {[] { throw 42; }, {"Unknown error"}},
    };
    for (const auto& c : cases) {
        // All cases run in one test and share one dialogs service, so the boxes of the case before
        // must be cleared first.
        Scripted().Reset();
        // Guard answers false whenever the call raised, also for the silent abort; the empty call
        // after the loop covers the true answer.
        EXPECT_FALSE(Guard(c.raise));
        EXPECT_EQ(Scripted().Texts(), c.texts);
        for (const auto& box : Scripted().Boxes) {
            EXPECT_EQ(box.Type, mtError);
            EXPECT_EQ(box.Caption, "Error");
            EXPECT_EQ(box.Buttons, TMsgDlgButtons(mbOK));
        }
    }
    EXPECT_TRUE(Guard([] {}));
}

// Raises straight from event(), with no guarded slot in between, so the exception travels into
// Qt's event delivery.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw EInOutError("Disk full");
        return QObject::event(e);
    }
};

// Both clicks raise inside the slot. The count of two, the two boxes and the later timer together
// show that neither exception left the event loop or disconnected the slot.
TEST(HandleException, LoopGoesOnAfterAGuardedSlotRaises)
{
    QPushButton button;
    int clicks = 0;
    Connect(&button, &QAbstractButton::clicked, &button, [&] {
        ++clicks;
        throw Exception("Could not open the page");
    });
    QEventLoop loop;
    bool later = false;
    QTimer::singleShot(0, &button, [&] { button.click(); });
    QTimer::singleShot(0, &button, [&] { button.click(); });
    // Due after the two zero timers, and the only thing that ends the loop; if it did not run,
    // exec() would not return.
    QTimer::singleShot(20, &loop, [&] {
        later = true;
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(later);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Scripted().Texts(), QStringList({"Could not open the page", "Could not open the page"}));
}

TEST(HandleException, ApplicationCatchesWhatAnEventHandlerRaises)
{
    Thrower t;
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    // Delivers the event at once, without a running loop. The exception has to be caught by the
    // application object, or it would come out of this call and fail the test.
    QCoreApplication::sendPostedEvents(&t);
    EXPECT_EQ(Scripted().Texts(), QStringList{"Disk full"});
}

struct Form : QObject {
    void sbAboutClick() { ++about; }
    void toggled(bool on) { last = on; }
    int about = 0;
    bool last = false;
};

// The signal carries a bool, yet slots without parameters must connect as well. Members and
// lambdas are tried both with and without the argument.
TEST(Connect, SlotsTakeTheLeadingSignalArguments)
{
    QPushButton button;
    button.setCheckable(true);
    Form form;
    int plain = 0;
    bool lambdaArg = false;
    Connect(&button, &QAbstractButton::clicked, &form, &Form::sbAboutClick);
    Connect(&button, &QAbstractButton::clicked, &form, &Form::toggled);
    Connect(&button, &QAbstractButton::clicked, &form, [&] { ++plain; });
    Connect(&button, &QAbstractButton::clicked, &form, [&](bool on) { lambdaArg = on; });
    // A checkable button flips before it emits clicked, so the first click delivers true and the
    // second false.
    button.click();
    EXPECT_EQ(form.about, 1);
    EXPECT_TRUE(form.last);
    EXPECT_EQ(plain, 1);
    EXPECT_TRUE(lambdaArg);
    button.click();
    EXPECT_FALSE(form.last);
    EXPECT_FALSE(lambdaArg);
}

// Scopes behave as a stack over Qt's override cursors: the inner one ends by its block and
// uncovers the wait cursor, the other two by the exception.
TEST(CursorScope, RestoresOnEveryPathAndNests)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        TCursorScope wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            TCursorScope normal(Qt::ArrowCursor);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        TCursorScope again;
        // Unwinding destroys again and then wait, so two overrides must be popped before the final
        // check finds none.
        throw EAbort();
    } catch (const EAbort&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Application, ProgramFolderFollowsExeName)
{
    const QString saved = Application.ExeName();
    Application.SetExeName("/opt/vornalis/VORNALIS");
    EXPECT_EQ(Application.ExeName(), "/opt/vornalis/VORNALIS");
    EXPECT_EQ(Application.ExeDir(), "/opt/vornalis/");
    Application.SetExeName(saved);
    // Holds only if the name was still the test executable's own at the start, so every test that
    // changes it must restore it.
    EXPECT_EQ(Application.ExeName(), QCoreApplication::applicationFilePath());
}

TEST(Application, TitleNamesTheQtApplication)
{
    const QString saved = Application.Title();
    Application.SetTitle("Install");
    EXPECT_EQ(QCoreApplication::applicationName(), "Install");
    Application.SetTitle(saved);
}

// Writes a help page with two anchors, context-1 at the top and context-60 below 200 paragraphs.
// The filler makes the page taller than the window, so the scroll position tells which topic is
// showing.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile f(dir.path() + "/VORNALIS.html");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray html = "<html><body><h1><a name=\"context-1\"></a>Main window</h1>";
        for (int i = 0; i < 200; ++i)
            html += "<p>Filler paragraph " + QByteArray::number(i) + "</p>";
        html += "<h1><a name=\"context-60\"></a>Url Manager</h1>";
        // Text below the second anchor leaves room to scroll it up to the top of the view.
        for (int i = 0; i < 200; ++i)
            html += "<p>More filler " + QByteArray::number(i) + "</p>";
        html += "</body></html>";
        f.write(html);
    }

    QTemporaryDir dir;
};

TEST_F(HelpTest, OpensTheHtmlBesideTheHelpFileAtTheContext)
{
    // Names the .HLP file, which is not created; only the HTML file beside it exists.
    Application.HelpFile = dir.path() + "/VORNALIS.HLP";
    ASSERT_TRUE(Application.HelpContext(60));
    QTextBrowser* help = Application.HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->objectName(), "HelpWindow");
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(help->source().toLocalFile(), dir.path() + "/VORNALIS.html");
    EXPECT_EQ(help->source().fragment(), "context-60");
    // Lets pending layout and scrolling finish before the position is read.
    QCoreApplication::processEvents();
    const int atUrlManager = help->verticalScrollBar()->value();
    EXPECT_GT(atUrlManager, 0);

    // One window for the application, moved to the next topic asked for.
    ASSERT_TRUE(Application.HelpContext(1));
    EXPECT_EQ(Application.HelpWindow(), help);
    QCoreApplication::processEvents();
    EXPECT_LT(help->verticalScrollBar()->value(), atUrlManager);
}

TEST_F(HelpTest, MissingHelpFileRaisesInOutError)
{
    Application.HelpFile = dir.path() + "/Install.hlp";
    try {
        Application.HelpContext(10);
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
        // The message must name the HTML file that was looked for, not the .hlp path that was set.
        EXPECT_TRUE(e.Message().contains(dir.path() + "/Install.html")) << e.Message().toStdString();
    }
    // The failed call must leave no empty window behind.
    EXPECT_EQ(Application.HelpWindow(), nullptr);
    // With no help file set at all, the call answers false instead of raising.
    Application.HelpFile.clear();
    EXPECT_FALSE(Application.HelpContext(1));
}

// Only the path is worked out, so none of these files need exist. The last case shows that just
// the final suffix is replaced: my.help.hlp becomes my.help.html, not my.html.
TEST(Help, HtmlFileStandsBesideTheHelpFile)
{
    const struct {
        const char* hlp;
        const char* html;
    } cases[] = {
        {"/p/VORNALIS.HLP", "/p/VORNALIS.html"},
        {"/p/Install.hlp", "/p/Install.html"},
        {"/p/my.help.hlp", "/p/my.help.html"},
    };
    for (const auto& c : cases) {
        Application.HelpFile = c.hlp;
        EXPECT_EQ(Application.HelpHtmlFile(), c.html);
    }
}

} // namespace
