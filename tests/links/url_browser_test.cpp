// The Url Manager's browser commands with a browser started on its command line and with fake
// DDE browsers: the button shown, opening the current URL, and Get URL from browser.
#include "url_manager_fixture.h"

#include "app/main_window.h"
#include "db/field.h"
#include "db/table.h"
#include "dbctrls/dbedit.h"
#include "support/dde_folder.h"
#include "support/scripted.h"
#include "vcl/dde.h"
#include "vcl/dialogs.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Set the kind with showKind and any change to Config.Browser before open(), because the checks
// expect the window to reflect what main held when it opened. SQL run after open() reaches the
// window through SpeedRefresh.
class UrlBrowserTest : public links_test::UrlManagerTest {
protected:
    UrlBrowserTest()
    {
        main = new app::TfrmMain();
        // A script that writes each of its arguments on a line of its own into "args".
        browser = folder.File(QStringLiteral("browser"));
        QFile f(browser);
        // EXPECT, not ASSERT: a failing ASSERT returns from the function with a value expression,
        // which a constructor does not allow.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // One line per argument shows how the command line was split: an address with a space that
        // arrived as two arguments would give two lines. The dirname of $0 puts "args" beside the
        // script, where recordedArgs() looks.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n");
        f.close();
        // Without the execute bit the script could not be started as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        main->Config.Browser = browser;
    }
    ~UrlBrowserTest() override
    {
        // w belongs to the base class, so without this reset it would be destroyed only after main
        // had been deleted.
        w.reset();
        delete main;
    }
    // The main window shows the button of this kind, as its preview set-up chose it.
    void showKind(int kind)
    {
        // The array order defines the kinds used in this file: 0 preview, 1 Netscape, 2 Iexplore,
        // 3 Mosaic.
        QToolButton* buttons[] = {main->sbPreview, main->sbNetscape, main->sbIexplore, main->sbMosaic};
        for (int i = 0; i < 4; ++i)
            buttons[i]->setVisible(i == kind);
    }
    // The browser is a separate process, so this polls for its file for up to five seconds. An
    // empty list means that no file appeared, and a test expecting that waits the full time. A
    // test that opens twice must remove "args" in between, or the old file ends the wait at once.
    QStringList recordedArgs()
    {
        const QString args = folder.File(QStringLiteral("args"));
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(args) && t.elapsed() < 5000)
            QThread::msleep(10);
        // The shell creates the file, still empty, before the loop prints into it; the pause
        // leaves time for the text.
        QThread::msleep(50);
        QFile f(args);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The text ends in a newline, so a plain split would add an empty last entry. Skipping
        // empty parts also hides an argument that is itself empty.
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    support::DdeFolder dde;
    app::TfrmMain* main = nullptr;
    QString browser;
};

// A browser that answers on DDE and records what it was asked.
struct FakeBrowser {
    // Leaving out windowInfo makes the fake give no data for WWW_GetWindowInfo, while other topics
    // still get "1".
    explicit FakeBrowser(const QString& service, std::optional<QString> windowInfo = std::nullopt)
        : server(service)
    {
        // The handler is set before Start(), so no request can arrive without one. It captures
        // this, so the object must stay where it was built.
        server.OnRequest = [this, windowInfo](const QString& topic, const QString& item) -> std::optional<QString> {
            asked << topic + u' ' + item;
            if (topic == QStringLiteral("WWW_GetWindowInfo"))
                return windowInfo;
            return QStringLiteral("1");
        };
        EXPECT_TRUE(server.Start());
    }
    vcl::DdeServer server;
    QStringList asked;
};

TEST_F(UrlBrowserTest, TheVisibleButtonAndTheCommandsFollowTheBrowser)
{
    // Only kinds 1 and 2 offer Get URL. In the last row the program file is missing: the Netscape
    // button is still the one shown, but it is disabled and the menu item's Tag falls back to 0.
    const struct {
        int kind;
        bool fileExists;
        int tag;
        bool enabled;
        bool getUrl;
    } cases[] = {{0, true, 0, true, false}, {1, true, 1, true, true},  {2, true, 2, true, true},
                 {3, true, 3, true, false}, {1, false, 0, false, false}};
    for (const auto& c : cases) {
        showKind(c.kind);
        main->Config.Browser = c.fileExists ? browser : folder.File(QStringLiteral("missing"));
        open();
        QToolButton* buttons[] = {w->sbPreview, w->sbNetscape, w->sbIexplore, w->sbMosaic};
        for (int i = 0; i < 4; ++i) {
            // isHidden() reports the button's own state, whereas isVisible() would also depend on
            // whether its parent windows are shown.
            EXPECT_EQ(!buttons[i]->isHidden(), i == c.kind) << c.kind << " " << i;
            // The four buttons share one place, so changing the kind looks like one button
            // changing its picture.
            EXPECT_EQ(buttons[i]->pos(), w->sbPreview->pos());
        }
        EXPECT_EQ(buttons[c.kind]->isEnabled(), c.enabled) << c.kind;
        EXPECT_EQ(w->OpenwithNetscape1->property("Tag").toInt(), c.tag) << c.kind;
        EXPECT_EQ(w->OpenwithNetscape1->isEnabled(), c.enabled) << c.kind;
        EXPECT_EQ(w->spGetUrl->isEnabled(), c.getUrl) << c.kind;
        EXPECT_EQ(w->Getfrombrowser1->isEnabled(), c.getUrl) << c.kind;
    }
    main->Config.Browser.clear();
    // The last row left kind 1 showing, so the preview button has to be chosen again before its
    // state is checked with an empty browser path.
    showKind(0);
    open();
    EXPECT_FALSE(w->sbPreview->isEnabled());
    EXPECT_FALSE(w->spGetUrl->isEnabled());
}

TEST_F(UrlBrowserTest, ACommandLineBrowserGetsTheAddressAsOneWord)
{
    showKind(0);
    sql(QStringLiteral("UPDATE URL SET Url = 'http://a/?q=two words' WHERE ID = 1"));
    open();
    w->sbPreview->click();
    EXPECT_EQ(recordedArgs(), QStringList{QStringLiteral("http://a/?q=two words")});
    // Without this, the file from the click would satisfy the check on the menu item.
    QFile::remove(folder.File(QStringLiteral("args")));
    w->OpenwithNetscape1->trigger(); // the menu item opens it the same way
    EXPECT_EQ(recordedArgs(), QStringList{QStringLiteral("http://a/?q=two words")});
    // A double quote cannot end the word early.
    QFile::remove(folder.File(QStringLiteral("args")));
    sql(QStringLiteral("UPDATE URL SET Url = 'http://a/\" --flag' WHERE ID = 1"));
    // The window still holds the record as it was read before the UPDATE.
    w->SpeedRefresh->click();
    w->sbPreview->click();
    // The quote becomes %22 and the space stays, so what follows the quote remains part of the one
    // argument instead of becoming an option.
    EXPECT_EQ(recordedArgs(), QStringList{QStringLiteral("http://a/%22 --flag")});
}

TEST_F(UrlBrowserTest, AnAddressThatStartsWithADashIsRefusedAndNoBrowserStarts)
{
    showKind(0);
    const QString pwned = folder.File(QStringLiteral("pwned"));
    // A leading dash would make a browser read the address as an option.
    sql(QStringLiteral("UPDATE URL SET Url = '--gpu-launcher=touch %1' WHERE ID = 1").arg(pwned));
    open();
    w->sbPreview->click();
    w->OpenwithNetscape1->trigger();
    // One box comes from the button and one from the menu item. ASSERT guards the indexing below.
    ASSERT_EQ(support::Scripted().Boxes.size(), 2);
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtError);
    EXPECT_TRUE(support::Scripted().Texts().value(1).contains(QStringLiteral("--gpu-launcher=touch ") + pwned));
    EXPECT_TRUE(recordedArgs().isEmpty());
}

TEST_F(UrlBrowserTest, ALongAddressReachesACommandLineBrowserWhole)
{
    showKind(0);
    // The longest address a URL holds, behind a browser path: the line is past 255 characters.
    const QString address = QStringLiteral("http://a/") + QString(246, u'x');
    ASSERT_EQ(address.size(), 255);
    sql(QStringLiteral("UPDATE URL SET Url = '%1' WHERE ID = 1").arg(address));
    open();
    // Shows that the table and the edit hold the whole address, so a shorter one below could only
    // come from the opening itself.
    ASSERT_EQ(w->dbEUrl->text(), address);
    w->sbPreview->click();
    EXPECT_EQ(recordedArgs(), QStringList{address});
}

TEST_F(UrlBrowserTest, APendingNewUrlIsStoredBeforeItIsOpened)
{
    showKind(1);
    FakeBrowser netscape(QStringLiteral("Netscape"));
    open();
    w->speedNewClick();
    type(w->dbEUrl, QStringLiteral("http://new/"));
    // The new record is still being edited here, so the click has to post it first. The three
    // existing rows make it ID 4, and as no name was typed, Navn takes the address.
    w->sbNetscape->click();
    EXPECT_EQ(text(QStringLiteral("SELECT Navn FROM URL WHERE ID = 4")), QStringLiteral("http://new/"));
    // The order counts: the browser is activated first and then given the address.
    EXPECT_EQ(netscape.asked, (QStringList{QStringLiteral("WWW_Activate 0xFFFFFFFF"),
                                           QStringLiteral("WWW_OpenURL \"http://new/\",,-1,1,,,")}));
}

TEST_F(UrlBrowserTest, ADdeBrowserGetsTheWholeAddressInItsQuotes)
{
    showKind(2);
    FakeBrowser iexplore(QStringLiteral("Iexplore"));
    const QString address = QStringLiteral("http://a/") + QString(246, u'y');
    sql(QStringLiteral("UPDATE URL SET Url = '%1' WHERE ID = 1").arg(address));
    open();
    ASSERT_EQ(w->dbEUrl->text(), address);
    w->sbIexplore->click();
    EXPECT_EQ(iexplore.asked, (QStringList{QStringLiteral("WWW_Activate 0xFFFFFFFF"),
                                           QStringLiteral("WWW_OpenURL \"") + address + QStringLiteral("\",,-1,1,,,")}));
    // A double quote in the address cannot end it early in the item.
    iexplore.asked.clear();
    sql(QStringLiteral("UPDATE URL SET Url = 'http://q/\"a b\"' WHERE ID = 1"));
    w->SpeedRefresh->click();
    w->sbIexplore->click();
    // Only the quotes inside the address are encoded. The outer pair delimits it within the
    // comma-separated item, and the spaces pass through.
    EXPECT_EQ(iexplore.asked, (QStringList{QStringLiteral("WWW_Activate 0xFFFFFFFF"),
                                           QStringLiteral("WWW_OpenURL \"http://q/%22a b%22\",,-1,1,,,")}));
}

TEST_F(UrlBrowserTest, ARefusedStoreAsksNoBrowser)
{
    showKind(2);
    FakeBrowser iexplore(QStringLiteral("Iexplore"));
    open();
    w->speedNewClick();
    // This address is already in the table, so posting the new record breaks the unique key.
    type(w->dbEUrl, QStringLiteral("http://b/"));
    // The answer is queued before the click because the message box opens while the click is being
    // handled.
    support::Scripted().PushAnswer(vcl::mrOk);
    w->sbIexplore->click();
    EXPECT_EQ(support::Scripted().Texts(), QStringList{QStringLiteral("Key violation, url already exists.")});
    // The failed post ends the command before even WWW_Activate is sent.
    EXPECT_TRUE(iexplore.asked.isEmpty());
}

TEST_F(UrlBrowserTest, GetFromBrowserStartsANewUrlFromTheReply)
{
    const struct {
        int kind;
        const char* service;
        const char* reply;
        const char* url;
        const char* name;
    } cases[] = {
        {1, "Netscape", "\"http://x/\",\"Netscape - [Some page]\"", "http://x/", "Some page"},
        {2, "Iexplore", "\"http://y/\",\"Page title\"", "http://y/", "Page title"},
    };
    for (const auto& c : cases) {
        showKind(c.kind);
        // Declared inside the loop, so one fake is gone before the next starts.
        FakeBrowser fake(QLatin1String(c.service), QLatin1String(c.reply));
        open();
        w->spGetUrl->click();
        EXPECT_EQ(fake.asked, QStringList{QStringLiteral("WWW_GetWindowInfo 0xFFFFFFFF")}) << c.service;
        // The reply only fills in a new record. Nothing is in the table until close() posts it.
        EXPECT_EQ(w->tblCurUrl->State(), db::dsInsert);
        EXPECT_EQ(w->dbEUrl->text(), QLatin1String(c.url));
        EXPECT_EQ(w->dbEName->text(), QLatin1String(c.name));
        EXPECT_TRUE(w->dbEName->hasFocus());
        w->close(); // stores it
        EXPECT_EQ(text(QStringLiteral("SELECT Navn FROM URL WHERE Url = '%1'").arg(QLatin1String(c.url))),
                  QLatin1String(c.name));
    }
}

TEST_F(UrlBrowserTest, NoDataFromTheBrowserWarnsAndStartsNothing)
{
    showKind(1);
    // No window info is given, so the request comes back without data.
    FakeBrowser fake(QStringLiteral("Netscape"));
    open();
    w->spGetUrl->click();
    EXPECT_EQ(support::Scripted().Texts(), QStringList{QStringLiteral("An error occured when getting data from Netscape")});
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtWarning);
    EXPECT_EQ(w->tblCurUrl->State(), db::dsBrowse);
    // The ID counter still stands at the three existing rows, so no ID was used up.
    EXPECT_EQ(counter(), 3);
}

TEST(WindowInfo, AddressAndNameFromTheReply)
{
    // Both Netscape rows fit one rule: start after "[", or at the beginning if there is none, and
    // drop the last two characters. That takes ]" off the first and e" off the second. For
    // Iexplore the name ends at the next double quote, so a quoted word in the title cuts it
    // short.
    const struct {
        const char* reply;
        const char* service;
        const char* url;
        const char* name;
    } cases[] = {
        {"\"http://x/\",\"Netscape - [Page]\"", "Netscape", "http://x/", "Page"},
        // No "[": the whole reply less its last two characters.
        {"\"http://x/\",\"Title\"", "Netscape", "http://x/", "\"http://x/\",\"Titl"},
        {"\"http://y/\",\"A, \"quoted\" title\"", "Iexplore", "http://y/", "A, "},
        // No double quote followed by a comma: no address; no separator: no name.
        {"\"http://z/\" \"T\"", "Iexplore", "", ""},
        {"", "Netscape", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(links::AddressFromWindowInfo(QLatin1String(c.reply)), QLatin1String(c.url)) << c.reply;
        EXPECT_EQ(links::NameFromWindowInfo(QLatin1String(c.reply), QLatin1String(c.service)), QLatin1String(c.name))
            << c.reply;
    }
}

} // namespace
