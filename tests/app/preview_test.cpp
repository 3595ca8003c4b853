#include "tools_fixture.h"

#include "app/ddeclint.h"
#include "app/preview.h"
#include "db/table.h"
#include "vcl/dialogs.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

namespace {

using tools_test::ToolsTest;

// Gives the non-empty lines of a file. A file that cannot be opened gives an empty list, so a log
// that was never written fails the comparison in the test.
QStringList readLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Adds the preview's setup to the tools fixture. A test calls setUp once, after making any
// recorder script it needs, and then works on the open window.
class PreviewTest : public ToolsTest {
protected:
    // A free page whose file exists, and the browser program at browserPath.
    void setUp(const QString& browserPath, bool makeBrowser = true, const QString& pageFile = QString())
    {
        // Kept in a member because the tests compare the recorded arguments and URLs with this
        // exact path.
        page = pageFile.isEmpty() ? folder.File(QStringLiteral("web/page.htm")) : pageFile;
        makeFile(page);
        addPage(QStringLiteral("Page"), page, 1);
        // A test that has put its own script at browserPath passes false, because makeFile opens
        // the file for writing and would empty the script.
        if (makeBrowser && !browserPath.isEmpty())
            makeFile(browserPath, "");
        // The ini file has to be complete before open(), because the window chooses its preview
        // button from it while it is being created.
        writeIni(QStringLiteral("[Configuration]\nBrowser=%1\n").arg(browserPath));
        open();
    }

    QToolButton* visible() const { return window->VisiblePreviewButton(); }

    QString page;
};

// The whole last part of the path decides, not a prefix or a folder: NETSCAPE32.EXE and
// /opt/netscape.exe/run both count as command-line browsers. Backslashes and slashes both separate
// folders, and an empty path falls back to the command line kind.
TEST(BrowserKind, FollowsTheProgramsFileNameInAnyCase)
{
    const struct {
        const char* path;
        app::TBrowserKind kind;
    } cases[] = {
        {"C:\\NETSCAPE\\NETSCAPE.EXE", app::brNetscape}, {"C:\\NS\\NETSCAPE32.EXE", app::brCommandLine},
        {"/opt/ie/IExplore.exe", app::brIexplore},      {"/usr/local/bin/mosaic.exe", app::brMosaic},
        {"/usr/bin/chromium", app::brCommandLine},      {"", app::brCommandLine},
        {"/opt/netscape.exe/run", app::brCommandLine},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::BrowserKind(QString::fromUtf8(c.path)), c.kind) << c.path;
}

// The text starts with a quote that stays open here; the DDE tests below show it closed before the
// remaining parameters. For Netscape, C:\WEB\PAGE.HTM turns its backslashes into slashes and its
// drive colon, the eleventh character of the text, into a bar. In /ab:cdefgh/x.htm that eleventh
// character is the b, which must survive. A path that starts with a slash gets one slash less in
// the prefix, so Netscape and Mosaic still end up with three.
TEST(BrowserUrlText, DriveColonRuleOnlyForPathsWithADrive)
{
    const struct {
        app::TBrowserKind kind;
        const char* page;
        const char* text;
    } cases[] = {
        {app::brNetscape, "C:\\WEB\\PAGE.HTM", "\"file:///C|/WEB/PAGE.HTM"},
        {app::brIexplore, "C:\\WEB\\PAGE.HTM", "\"file:C:\\WEB\\PAGE.HTM"},
        {app::brMosaic, "C:\\WEB\\PAGE.HTM", "\"file:///C:\\WEB\\PAGE.HTM"},
        {app::brNetscape, "/web/Page One.htm", "\"file:///web/Page One.htm"},
        {app::brIexplore, "/web/page.htm", "\"file:/web/page.htm"},
        {app::brMosaic, "/web/page.htm", "\"file:///web/page.htm"},
        // No drive: the eleventh character is left alone.
        {app::brNetscape, "/ab:cdefgh/x.htm", "\"file:///ab:cdefgh/x.htm"},
        // A quote of the file name cannot close the URL's quotes.
        {app::brNetscape, "/web/say \"hi\".htm", "\"file:///web/say %22hi%22.htm"},
        {app::brIexplore, "/web/say \"hi\".htm", "\"file:/web/say %22hi%22.htm"},
        {app::brMosaic, "/web/say \"hi\".htm", "\"file:///web/say %22hi%22.htm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::BrowserUrlText(c.kind, QString::fromUtf8(c.page)), QString::fromUtf8(c.text)) << c.page;
}

// The button follows the program's name even when the program is missing; it is then shown
// disabled. It is enabled when the program exists and the page's Edit kind is not 0, as the two
// Mosaic rows with kinds 2 and 0 show. The menu command has the same state as the button.
TEST_F(PreviewTest, ConfiguredBrowserChoosesTheOneVisibleButtonAndItsState)
{
    const struct {
        const char* name; // below the program folder; empty for no browser
        bool exists;
        int kind;
        const char* button;
        bool enabled;
    } cases[] = {
        {"", false, 1, "sbPreview", false},
        {"NETSCAPE/NETSCAPE.EXE", true, 1, "sbNetscape", true},
        {"NS/NETSCAPE32.EXE", true, 1, "sbPreview", true},
        {"ie/iexplore.exe", false, 1, "sbIexplore", false},
        {"m/Mosaic.exe", true, 2, "sbMosaic", true},
        {"m/mosaic.exe", true, 0, "sbMosaic", false},
    };
    setUp(QString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name has to stay an empty path; joined to the folder it would name the folder
        // itself.
        const QString path = *c.name ? folder.File(QString::fromUtf8(c.name)) : QString();
        if (c.exists)
            makeFile(path, "");
        window->Config.Browser = path;
        // The row is changed behind the window's back, so RefreshSide must reread it before
        // initPreviewBtn looks at the page's kind.
        support::ExecSql(folder.Database(), QStringLiteral("UPDATE SIDE SET Edit = %1").arg(c.kind));
        window->RefreshSide();
        window->initPreviewBtn(window);
        int shown = 0;
        for (QToolButton* b : {window->sbPreview, window->sbNetscape, window->sbIexplore, window->sbMosaic}) {
            // isHidden tells whether the button itself was hidden, whatever the state of its
            // parents, so the sum counts the buttons left on show.
            shown += b->isHidden() ? 0 : 1;
            EXPECT_EQ(b->pos(), window->sbPreview->pos()) << b->objectName().toStdString();
        }
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(visible()->objectName(), QLatin1String(c.button));
        EXPECT_EQ(visible()->isEnabled(), c.enabled);
        EXPECT_EQ(window->Preview1->isEnabled(), c.enabled);
    }
}

// Nothing calls initPreviewBtn here, so the state seen is the one the window's creation leaves
// behind.
TEST_F(PreviewTest, CreationShowsTheButtonOfTheConfiguredBrowserInThePreviewPlace)
{
    setUp(folder.File(QStringLiteral("IE/IEXPLORE.EXE")));
    EXPECT_FALSE(window->sbIexplore->isHidden());
    EXPECT_TRUE(window->sbPreview->isHidden());
    EXPECT_TRUE(window->sbIexplore->isEnabled());
    EXPECT_EQ(window->sbIexplore->pos(), window->sbPreview->pos());
    EXPECT_TRUE(window->Preview1->isEnabled());
    // No FTP program configured: no transfer.
    EXPECT_FALSE(window->sbFtp->isEnabled());
    EXPECT_FALSE(window->Ftp1->isEnabled());
}

TEST_F(PreviewTest, ButtonsShareOnePlaceWithTheirHintsAndTags)
{
    setUp(QString());
    const struct {
        QToolButton* button;
        const char* hint;
        int tag;
    } cases[] = {
        {window->sbPreview, "View page in browser", 0},
        {window->sbNetscape, "View page in Netscape", 1},
        {window->sbIexplore, "View page in Internet Explorer", 2},
        {window->sbMosaic, "View page in Mosaic", 3},
    };
    // The hidden buttons are checked too: each keeps its own hint and tag while sharing the same
    // place. The tag is the number that the menu command takes over from the visible button.
    for (const auto& c : cases) {
        EXPECT_EQ(c.button->toolTip(), QLatin1String(c.hint));
        EXPECT_EQ(c.button->property("Tag").toInt(), c.tag);
        EXPECT_EQ(c.button->pos(), QPoint(344, 4));
    }
    EXPECT_EQ(window->sbFtp->toolTip(), QStringLiteral("Transfer"));
}

// Both the program's path and the page's path contain a space, so a command line split at spaces
// would start the wrong program or record several arguments.
TEST_F(PreviewTest, CommandLineBrowserGetsThePageFileAsOneArgument)
{
    const QString record = folder.File(QStringLiteral("args"));
    // The recorder is made before setUp, because the button is enabled only if the program exists
    // when the window opens.
    makeRecorder(folder.File(QStringLiteral("my browser")), record);
    setUp(folder.File(QStringLiteral("my browser")), false, folder.File(QStringLiteral("web dir/a page.htm")));
    ASSERT_TRUE(window->sbPreview->isEnabled());
    window->sbPreview->click();
    // The recorder runs as a separate process, so recorded() waits for its file, up to five
    // seconds by default.
    EXPECT_EQ(recorded(record), QStringList{page});
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());

    // The menu command takes the kind of the visible button.
    QFile::remove(record);
    // With the first record deleted, the arguments read next can come only from this second start.
    window->Preview1->trigger();
    EXPECT_EQ(recorded(record), QStringList{page});
    EXPECT_EQ(window->Preview1->property("Tag").toInt(), 0);
}

// The name holds three double quotes and a piece that looks like an option. Simple quoting around
// the path would end at the first inner quote and pass --x as an argument of its own.
TEST_F(PreviewTest, PageFileWithDoubleQuotesArrivesWhole)
{
    const QString record = folder.File(QStringLiteral("args"));
    makeRecorder(folder.File(QStringLiteral("browser")), record);
    setUp(folder.File(QStringLiteral("browser")), false, folder.File(QStringLiteral("web/say \"hi\" --x \".htm")));
    window->sbPreview->click();
    EXPECT_EQ(recorded(record), QStringList{page});
}

TEST_F(PreviewTest, ARelativePageFileReachesTheBrowserAsAnAbsolutePath)
{
    // A page file stored relative to the current folder, with a name a browser would take for an option.
    const QString record = folder.File(QStringLiteral("args"));
    makeRecorder(folder.File(QStringLiteral("browser")), record);
    const QString web = folder.File(QStringLiteral("web"));
    ASSERT_TRUE(QDir().mkpath(web));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(web));
    struct Back {
        QString dir;
        ~Back() { QDir::setCurrent(dir); }
    } back{before};
    setUp(folder.File(QStringLiteral("browser")), false, QStringLiteral("--x.htm"));
    window->sbPreview->click();
    EXPECT_EQ(recorded(record), QStringList{web + QStringLiteral("/--x.htm")});
}

TEST_F(PreviewTest, LongPathsReachTheBrowserWhole)
{
    const QString record = folder.File(QStringLiteral("args"));
    const QString browser = folder.File(QStringLiteral("bin/") + QString(120, u'b'));
    makeRecorder(browser, record);
    setUp(browser, false, folder.File(QStringLiteral("web/") + QString(150, u'p') + QStringLiteral(".htm")));
    // Guards the test's own premise: 120 and 150 characters in the two names already make 270, so
    // program and page together exceed 255 while each file name stays short enough to create.
    ASSERT_GT((browser + page).size(), 255);
    window->sbPreview->click();
    EXPECT_EQ(recorded(record), QStringList{page});
}

// ftpChkFiles looks at the program first and at the page file after it, and reports one problem at
// most. The name in the message is in lower case, so Upload.sh is reported as upload.sh. For
// Ws_Ftp it is not enough that the file exists: Upload.sh is there and still refused, while
// WS_FTP32.EXE is accepted.
TEST_F(PreviewTest, ProgramOrPageMissingIsReportedAndNothingStarts)
{
    setUp(QString());
    const QString ftp = makeFile(folder.File(QStringLiteral("bin/Upload.sh")), "");
    const QString ws = makeFile(folder.File(QStringLiteral("bin/WS_FTP32.EXE")), "");
    const struct {
        const char* kind;
        QString browser, ftp;
        bool pageThere;
        const char* message; // empty: found
    } cases[] = {
        {"browser", QString(), QString(), true, "Hmm... I cannot find browser: "},
        {"browser", folder.File(QStringLiteral("NO/NETSCAPE.EXE")), QString(), true, "Hmm... I cannot find browser: netscape.exe"},
        {"browser", ftp, QString(), false, "Bummer! Cannot find: %1"},
        {"browser", ftp, QString(), true, ""},
        {"Ws_Ftp", ftp, ftp, true, "Hmm... I cannot find Ws_Ftp: upload.sh"},
        {"Ws_Ftp", ftp, folder.File(QStringLiteral("ws_ftp.exe")), true, "Hmm... I cannot find Ws_Ftp: ws_ftp.exe"},
        {"Ws_Ftp", ftp, ws, true, ""},
        {"Ws_Ftp", ftp, ws, false, "Bummer! Cannot find: %1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.message);
        // Without the reset the boxes of earlier cases would still be listed and the count of one
        // would fail.
        support::Scripted().Reset();
        window->Config.Browser = c.browser;
        window->Config.Ftp = c.ftp;
        if (c.pageThere)
            makeFile(page);
        else
            QFile::remove(page);
        const QString program = QLatin1String(c.kind) == QLatin1String("browser") ? c.browser : c.ftp;
        const bool found = window->ftpChkFiles(QLatin1String(c.kind), program);
        EXPECT_EQ(found, *c.message == 0);
        if (*c.message) {
            ASSERT_EQ(support::Scripted().Boxes.size(), 1);
            // Messages without %1 pass through arg unchanged, so one expression serves every row.
            EXPECT_EQ(support::Scripted().Boxes[0].Text, QString::fromUtf8(c.message).arg(page));
            EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtCustom);
        } else {
            EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
        }
    }
}

TEST_F(PreviewTest, RunningDdeBrowsersAreActivatedThenGivenTheUrl)
{
    const struct {
        const char* program;
        const char* service;
        const char* url; // %1: the page file
    } cases[] = {
        {"NETSCAPE.EXE", "Netscape", "\"file://%1\",,-1,1,,,"},
        {"iexplore.exe", "Iexplore", "\"file:%1\",,-1,1,,,"},
        {"mosaic.exe", "Mosaic", "\"file://%1\",,-1,1,,,"},
    };
    setUp(QString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service);
        // The service lives for one pass of the loop, so each browser finds just its own server
        // running.
        support::FakeDdeService browser(QString::fromUtf8(c.service), {QStringLiteral("WWW_Activate"), QStringLiteral("WWW_OpenURL")});
        ASSERT_TRUE(browser.Server.Start());
        // The file is empty because it needs only to exist for the button to be enabled; the
        // conversation goes to the service that is already running.
        window->Config.Browser = makeFile(folder.File(QStringLiteral("b/") + QLatin1String(c.program)), "");
        window->initPreviewBtn(window);
        ASSERT_TRUE(visible()->isEnabled());
        visible()->click();
        EXPECT_EQ(browser.Log, (QStringList{QStringLiteral("request WWW_Activate 0xFFFFFFFF"),
                                            QStringLiteral("request WWW_OpenURL ") + QString::fromUtf8(c.url).arg(page)}));
        EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    }
}

TEST_F(PreviewTest, ADdeBrowserGetsALongPageFileWhole)
{
    // The name has 250 letters and .htm, 254 characters in all, and its folder takes the whole
    // path past 255. The browser is configured further down, so none is made here.
    setUp(QString(), false, folder.File(QStringLiteral("web/") + QString(250, u'p') + QStringLiteral(".htm")));
    support::FakeDdeService browser(QStringLiteral("Netscape"), {QStringLiteral("WWW_Activate"), QStringLiteral("WWW_OpenURL")});
    ASSERT_TRUE(browser.Server.Start());
    window->Config.Browser = makeFile(folder.File(QStringLiteral("b/NETSCAPE.EXE")), "");
    window->initPreviewBtn(window);
    visible()->click();
    ASSERT_GT(page.size(), 255);
    EXPECT_EQ(browser.Log, (QStringList{QStringLiteral("request WWW_Activate 0xFFFFFFFF"),
                                        QStringLiteral("request WWW_OpenURL \"file://%1\",,-1,1,,,").arg(page)}));
}

// With no server answering, the preview must start the program itself and then hold the usual
// conversation. The script hands its own arguments on to the DDE peer, which writes them to the
// log as the started line, so -nosplash can be checked there.
TEST_F(PreviewTest, MosaicThatIsNotRunningIsStartedWithNoSplash)
{
    const QString log = folder.File(QStringLiteral("mosaic.log"));
    const QString mosaic = makeFile(folder.File(QStringLiteral("bin/mosaic.exe")),
                                    QStringLiteral("#!/bin/sh\nexec '%1' serve Mosaic '%2' \"$@\"\n")
                                        .arg(support::DdePeer(), log)
                                        .toUtf8());
    // makeFile creates a plain file, and the script cannot be started until it is made executable.
    QFile::setPermissions(mosaic, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setUp(mosaic, false);
    ASSERT_FALSE(window->sbMosaic->isHidden());
    window->sbMosaic->click();
    // The fake ends a second after the preview's last conversation.
    const QString socket = vcl::DdeSocketPath(QStringLiteral("Mosaic"));
    // The socket file disappears when the fake ends, so after this wait the log is complete and
    // can be compared line by line.
    EXPECT_TRUE(support::WaitFor([&] { return !QFile::exists(socket); }, 8000));
    EXPECT_EQ(readLines(log), (QStringList{QStringLiteral("started -nosplash"),
                                           QStringLiteral("request WWW_Activate 0xFFFFFFFF"),
                                           QStringLiteral("request WWW_OpenURL \"file://%1\",,-1,1,,,").arg(page)}));
}

// A final argument of true sends WWW_Activate before the request itself, as the log shows for the
// long item; false sends the request alone. An activation without a reply does not stop the
// request that follows it.
TEST_F(PreviewTest, DdeRequestRepliesAndWarnsOnlyForWindowInfo)
{
    setUp(QString());
    support::FakeDdeService browser(QStringLiteral("Netscape"));
    browser.Reply = [](const QString&, const QString& item) -> std::optional<QString> {
        if (item == QLatin1String("long"))
            return QString(300, u'x');
        // No value means that the service gives no reply to the item, which is how the test
        // provokes the failure cases.
        if (item == QLatin1String("0xFFFFFFFF") || item == QLatin1String("none"))
            return std::nullopt;
        return QStringLiteral("\"http://a/\",\"A\"");
    };
    ASSERT_TRUE(browser.Server.Start());
    app::TDdeControl control(window);
    // The path cannot be started, so the replies below must come from the service that is already
    // running.
    const QString noStart = QStringLiteral("/nonexistent/netscape.exe");
    EXPECT_EQ(control.DdeRequest(noStart, QStringLiteral("Netscape"), QStringLiteral("WWW_GetWindowInfo"),
                                 QStringLiteral("window"), false),
              QStringLiteral("\"http://a/\",\"A\""));
    // The service replies with 300 characters and the caller gets the first 255.
    EXPECT_EQ(control.DdeRequest(noStart, QStringLiteral("Netscape"), QStringLiteral("WWW_OpenURL"), QStringLiteral("long"), true),
              QString(255, u'x'));
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    // A missing reply gives an empty string and no message for WWW_OpenURL, whereas the same item
    // asked of WWW_GetWindowInfo below brings up a warning.
    EXPECT_EQ(control.DdeRequest(noStart, QStringLiteral("Netscape"), QStringLiteral("WWW_OpenURL"), QStringLiteral("none"), true),
              QString());
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    EXPECT_EQ(control.DdeRequest(noStart, QStringLiteral("Netscape"), QStringLiteral("WWW_GetWindowInfo"),
                                 QStringLiteral("none"), false),
              QString());
    ASSERT_EQ(support::Scripted().Boxes.size(), 1);
    EXPECT_EQ(support::Scripted().Boxes[0].Text, QStringLiteral("An error occured when getting data from Netscape"));
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtWarning);
    EXPECT_EQ(browser.Log.mid(0, 3), (QStringList{QStringLiteral("request WWW_GetWindowInfo window"),
                                                  QStringLiteral("request WWW_Activate 0xFFFFFFFF"),
                                                  QStringLiteral("request WWW_OpenURL long")}));

    // Nothing answers and nothing can be started: empty, and nothing shown.
    support::Scripted().Reset();
    EXPECT_EQ(control.DdeRequest(noStart, QStringLiteral("Iexplore"), QStringLiteral("WWW_GetWindowInfo"),
                                 QStringLiteral("0xFFFFFFFF"), false),
              QString());
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
}

TEST_F(PreviewTest, PendingEditIsStoredBeforeThePreview)
{
    const QString record = folder.File(QStringLiteral("args"));
    setUp(makeRecorder(folder.File(QStringLiteral("browser")), record), false);
    // The edit is left open without a post, so the new title exists only in the dataset until the
    // preview stores it.
    window->tblSide->Edit();
    window->tblSide->FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Renamed"));
    window->sbPreview->click();
    // Read straight from the database, not through the window's dataset, so a title that was
    // merely pending would not be found.
    EXPECT_EQ(support::SqlText(folder.Database(), QStringLiteral("SELECT Title FROM SIDE")), QStringLiteral("Renamed"));
    EXPECT_EQ(recorded(record), QStringList{page});
}

TEST_F(PreviewTest, PreferencesOkChangesTheVisibleButtonWithoutMovingIt)
{
    setUp(QString());
    window->sbNetscape->move(500, 4); // somewhere else than the others
    window->Config.Browser = makeFile(folder.File(QStringLiteral("n/netscape.exe")), "");
    QPushButton ok;
    // The sender is a button instead of the window. The visible button changes as before, but the
    // buttons are not lined up again, so sbNetscape stays at 500.
    window->initPreviewBtn(&ok);
    EXPECT_FALSE(window->sbNetscape->isHidden());
    EXPECT_TRUE(window->sbPreview->isHidden());
    EXPECT_EQ(window->sbNetscape->pos(), QPoint(500, 4));

    // File, Preview now previews in Netscape.
    support::FakeDdeService browser(QStringLiteral("Netscape"));
    ASSERT_TRUE(browser.Server.Start());
    window->Preview1->trigger();
    EXPECT_EQ(window->Preview1->property("Tag").toInt(), 1);
    // The two requests are the activation and the URL.
    EXPECT_EQ(browser.Log.size(), 2);
}

} // namespace
