// Page kinds and the tools they offer, Change type and the deletion of content rows, through the
// main window.
#include "app/main_window.h"
#include "app/tool_windows.h"
#include "db/dataset.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "support/program_folder.h"
#include "support/raw_sql.h"
#include "support/scripted.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QToolButton>

#include <gtest/gtest.h>


namespace {

// The table of tool windows is shared by the whole process. The constructor empties it, so a test
// starts with no tools and registers its fakes before open(); the destructor puts the former table
// back for other tests.
class PageToolsTest : public support::ProgramFolderTest {
protected:
    PageToolsTest() : saved(app::ToolWindows()) { app::ToolWindows() = app::TToolWindows(); }
    ~PageToolsTest() override
    {
        if (w) {
            w->close();
            // Closing leaves the deletion to a posted event. Sending it now destroys the window
            // while the fakes and the database folder it may use still exist.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        app::ToolWindows() = saved;
    }

    void sql(const QString& statement) { support::ExecSql(folder.Database(), statement); }
    // Gives -1 when the answer is not a number, so a query without a result is not mistaken for a
    // count of 0.
    qint64 value(const QString& query)
    {
        bool ok = false;
        const qint64 v = support::SqlText(folder.Database(), query).toLongLong(&ok);
        return ok ? v : -1;
    }

    // Every tool's window present, as fakes that count how often they were opened.
    void allTools()
    {
        app::TToolWindows& t = app::ToolWindows();
        t.ShowGenerate = [this](app::TfrmMain&) { opened << "Generate"; };
        // Copies macroText when it is called, not when it is registered, so a test can change the
        // text between two calls.
        t.QuickLinksToMacroText = [this](app::TfrmMain&, QStringList& lines) {
            opened << "MacroText";
            lines = macroText;
        };
        t.ShowUrlManager = [this](app::TfrmMain& m) {
            opened << "UrlManager";
            // Visibility has to be noted during the call, since the main window is visible again
            // by the time the command returns.
            hiddenWhileOpen = !m.isVisible();
        };
        t.ShowVnEdit = [this](app::TfrmMain&) { opened << "VnEdit"; };
        t.ShowQuickLinks = [this](app::TfrmMain&) { opened << "QuickLinks"; };
    }

    void open()
    {
        w = new app::TfrmMain();
        w->CaptionPrefix = QStringLiteral("Vornalis - ");
    }

    // The list's row with this title becomes current, as a click in the grid would make it.
    void select(const QString& title)
    {
        // Moves the list's own dataset from the first row and stops on the match, leaving that row
        // current for the window to follow. If no title matches, the test is marked as failed but
        // goes on.
        for (w->qrySide->First(); !w->qrySide->Eof(); w->qrySide->Next())
            if (w->qrySide->FieldByName(QStringLiteral("Title"))->AsString() == title)
                return;
        ADD_FAILURE() << "no page " << title.toStdString();
    }

    struct Tools {
        bool QuickLinks, VNEdit, Change, Generate;
        // The defaulted comparison lets EXPECT_EQ check the four states in one go.
        bool operator==(const Tools&) const = default;
    };
    // A tool with both a button and a menu item must have them in the same state, which is checked
    // on every call. Change type is read from its menu item alone.
    Tools tools() const
    {
        EXPECT_EQ(w->sbTmplt->isEnabled(), w->QuickLinks1->isEnabled());
        EXPECT_EQ(w->sbData->isEnabled(), w->VNEdit1->isEnabled());
        EXPECT_EQ(w->sbExport->isEnabled(), w->Generate1->isEnabled());
        return {w->sbTmplt->isEnabled(), w->sbData->isEnabled(), w->Change1->isEnabled(), w->sbExport->isEnabled()};
    }
    void expectNoPreviewOrTransfer() const
    {
        for (QToolButton* b : {w->sbPreview, w->sbNetscape, w->sbIexplore, w->sbMosaic, w->sbFtp})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(w->Preview1->isEnabled());
        EXPECT_FALSE(w->Ftp1->isEnabled());
    }

    app::TToolWindows saved;
    app::TfrmMain* w = nullptr;
    QStringList opened;
    QStringList macroText;
    bool hiddenWhileOpen = false;
};

TEST(PageToolStates, FollowTheKindAndTheConfiguredPrograms)
{
    // Kind and programs both count. Kind 0 has ftp and browser set, yet transfer and preview stay
    // off; for kind 1 they follow the two programs separately, as the rows with only one of them
    // show.
    const struct {
        int kind;
        bool ftp, browser;
        bool quickLinks, vnEdit, change, generate, transfer, preview, newCaption;
    } cases[] = {
        {0, true, true, true, true, false, false, false, false, true},
        {1, false, false, false, true, false, true, false, false, false},
        {1, true, false, false, true, false, true, true, false, false},
        {1, false, true, false, true, false, true, false, true, false},
        {2, true, true, true, false, true, true, true, true, false},
        {2, false, false, true, false, true, true, false, false, false},
    };
    for (const auto& c : cases) {
        const auto s = app::PageToolStates(c.kind, c.ftp, c.browser);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->QuickLinks, c.quickLinks) << c.kind;
        EXPECT_EQ(s->VNEdit, c.vnEdit) << c.kind;
        EXPECT_EQ(s->Change, c.change) << c.kind;
        EXPECT_EQ(s->Generate, c.generate) << c.kind;
        EXPECT_EQ(s->Transfer, c.transfer) << c.kind << c.ftp;
        EXPECT_EQ(s->Preview, c.preview) << c.kind << c.browser;
        EXPECT_EQ(s->NewCaption, c.newCaption) << c.kind;
    }
    // Outside 0 to 2 there is no answer at all, as opposed to an answer with everything off. The
    // window can then leave its tools as they are.
    EXPECT_FALSE(app::PageToolStates(3, true, true).has_value());
    EXPECT_FALSE(app::PageToolStates(-1, true, true).has_value());
}

TEST_F(PageToolsTest, TheCurrentPagesKindSetsTheToolsAndTheCaption)
{
    allTools();
    // One page for kinds 0, 1 and 2, and one with 7, which is outside the known range.
    sql("INSERT INTO SIDE (Title, Comment, \"File name\", Edit) VALUES ('A new', '', '/w/a.htm', 0), "
        "('B free', '', '/w/b.htm', 1), ('C quick', '', '/w/c.htm', 2), ('D odd', '', '/w/d.htm', 7)");
    // Programs that exist: transfer and preview follow the page kind.
    QFile ftp(folder.File("ftp")), browser(folder.File("browser"));
    // Opening for writing is enough to create the two files; they stay empty, as only their
    // existence is needed.
    ftp.open(QIODevice::WriteOnly);
    browser.open(QIODevice::WriteOnly);
    QFile ini(folder.IniFile());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Has to be on disk before open(), so that the window starts with both programs configured.
    ini.write(QStringLiteral("[Configuration]\r\nFtp=%1\r\nBrowser=%2\r\n").arg(ftp.fileName(), browser.fileName()).toUtf8());
    ini.close();
    open();

    // The order of the rows matters. "D odd" comes right after "C quick" and so shows C's tools
    // under its own caption, and the final return to "A new" proves that tools are switched off
    // again and not only on.
    const struct {
        const char* title;
        Tools tools;
        const char* caption;
        bool previewAndTransfer;
    } cases[] = {
        {"A new", {true, true, false, false}, "Vornalis - (new)", false},
        {"B free", {false, true, false, true}, "Vornalis - B free", true},
        {"C quick", {true, false, true, true}, "Vornalis - C quick", true},
        {"D odd", {true, false, true, true}, "Vornalis - D odd", true}, // another kind leaves the tools
        {"A new", {true, true, false, false}, "Vornalis - (new)", false},
    };
    for (const auto& c : cases) {
        select(QString::fromLatin1(c.title));
        EXPECT_EQ(tools(), c.tools) << c.title;
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.caption));
        // The four preview buttons and the menu item go together, and the transfer with them.
        for (QToolButton* b : {w->sbPreview, w->sbNetscape, w->sbIexplore, w->sbMosaic, w->sbFtp})
            EXPECT_EQ(b->isEnabled(), c.previewAndTransfer) << c.title << " " << b->objectName().toStdString();
        EXPECT_EQ(w->Preview1->isEnabled(), c.previewAndTransfer) << c.title;
        EXPECT_EQ(w->Ftp1->isEnabled(), c.previewAndTransfer) << c.title;
        // These three do not depend on the kind of page, so they must be enabled for all rows of
        // the table.
        EXPECT_TRUE(w->sbUrl->isEnabled());
        EXPECT_TRUE(w->UrlManager1->isEnabled());
        EXPECT_TRUE(w->Preferences1->isEnabled());
    }
}

TEST_F(PageToolsTest, ToolsWithoutTheirWindowStayOff)
{
    // Only the generator is in the program.
    app::ToolWindows().ShowGenerate = [this](app::TfrmMain&) { opened << "Generate"; };
    sql("INSERT INTO SIDE (Title, Comment, \"File name\", Edit) VALUES ('A new', '', '/w/a.htm', 0), "
        "('C quick', '', '/w/c.htm', 2)");
    open();
    select("A new");
    // By its kind this page would offer QuickLinks and VNEdit; both are off because no window is
    // registered for them.
    EXPECT_EQ(tools(), (Tools{false, false, false, false}));
    select("C quick");
    // Kind 2 would allow QuickLinks, Change and Generate. Only Generate remains, since Change also
    // needs a registered function, the one that turns quick links into text.
    EXPECT_EQ(tools(), (Tools{false, false, false, true}));
    EXPECT_FALSE(w->sbUrl->isEnabled());
    EXPECT_FALSE(w->UrlManager1->isEnabled());
    // The preferences dialog is part of the main program itself.
    EXPECT_TRUE(w->Preferences1->isEnabled());
    expectNoPreviewOrTransfer();

    w->Generate1->trigger();
    w->sbExport->click();
    // Two entries because the menu item and the button were used once apiece and must open the
    // same window.
    EXPECT_EQ(opened, (QStringList{"Generate", "Generate"}));
}

TEST_F(PageToolsTest, CommandsOpenTheirWindowsAfterSettlingAPendingEdit)
{
    allTools();
    sql("INSERT INTO SIDE (Title, Comment, \"File name\", Edit) VALUES ('C quick', '', '/w/c.htm', 2)");
    open();
    // The window must be shown first: one that was not visible to begin with would pass the
    // hiddenWhileOpen check without having been hidden.
    w->show();
    w->tblSide->Edit();
    w->tblSide->FieldByName(QStringLiteral("Comment"))->SetAsString(QStringLiteral("typed"));
    w->sbExport->click();
    // Browse state alone could also mean that the edit was cancelled. The count read from the
    // database shows that it was stored.
    EXPECT_EQ(w->tblSide->State(), db::dsBrowse);
    EXPECT_EQ(value("SELECT count(*) FROM SIDE WHERE Comment = 'typed'"), 1);

    w->QuickLinks1->trigger();
    w->sbUrl->click();
    EXPECT_TRUE(hiddenWhileOpen);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(opened, (QStringList{"Generate", "QuickLinks", "UrlManager"}));
}

TEST_F(PageToolsTest, VnEditMakesANewPageFreeAndQuickLinksNeedsAPage)
{
    allTools();
    open();
    w->sbTmplt->click();
    // With an empty table the command stops at a message, and the QuickLinks window is not opened.
    EXPECT_EQ(support::Scripted().Texts(), QStringList{"No records in database"});
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtCustom);
    EXPECT_TRUE(opened.isEmpty());

    // With no page at all a new row is started and stored as a free page.
    w->sbData->click();
    EXPECT_EQ(value("SELECT count(*) FROM SIDE WHERE Edit = 1"), 1);
    EXPECT_EQ(opened, QStringList{"VnEdit"});

    sql("INSERT INTO SIDE (Title, Comment, \"File name\", Edit) VALUES ('A new', '', '/w/a.htm', 0)");
    // The row was inserted by a separate SQL statement, so the query is run again to bring it into
    // the list.
    w->qrySide->Close();
    w->qrySide->Open();
    select("A new");
    w->VNEdit1->trigger();
    // The page went from kind 0 to kind 1 in the database, not just on screen.
    EXPECT_EQ(value("SELECT Edit FROM SIDE WHERE Title = 'A new'"), 1);
    EXPECT_EQ(opened, (QStringList{"VnEdit", "VnEdit"}));
    // Still the one box from the QuickLinks click: turning a new page into a free one asks
    // nothing.
    EXPECT_EQ(support::Scripted().Boxes.size(), 1);
}

TEST_F(PageToolsTest, ChangeTypeStoresTheTextAndDropsTheTemplate)
{
    allTools();
    macroText = QStringList{"<html>", "<<CatID=1, h2, ul, Unsorted>>", "</html>"};
    sql("INSERT INTO SIDE (Id, Title, Comment, \"File name\", Edit) VALUES (5, 'C quick', '', '/w/c.htm', 2), "
        "(6, 'Other', '', '/w/o.htm', 2)");
    sql("INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd) VALUES "
        "(5, 3, 2, 2, 53, 1, 'C', 1), (6, 3, 2, 2, 53, 1, 'O', 1)");
    // Page 5 has the same row twice, so deleting only the first match would leave one behind. The
    // row of page 6 shows whether the deletion is limited to one page.
    sql("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (5, 1), (5, 1), (6, 1)");
    // An older text for the same page. One row afterwards means that it was replaced; two would
    // mean that the new text was added beside it.
    sql("INSERT INTO DATA (ID, Data) VALUES (5, 'an older text')");
    open();
    select("C quick");
    w->Change1->trigger();

    EXPECT_EQ(opened, QStringList{"MacroText"});
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty()); // no question
    EXPECT_EQ(value("SELECT count(*) FROM DATA WHERE ID = 5"), 1);
    // Lines end with CR LF, the last one included: three lines give three line ends.
    EXPECT_EQ(value("SELECT count(*) FROM DATA WHERE ID = 5 AND Data = '<html>' || char(13, 10) || "
                    "'<<CatID=1, h2, ul, Unsorted>>' || char(13, 10) || '</html>' || char(13, 10)"),
              1);
    EXPECT_EQ(value("SELECT count(*) FROM TEMPLATE WHERE ID = 5"), 0);
    EXPECT_EQ(value("SELECT count(*) FROM CAT2TMPT WHERE TmpltID = 5"), 0);
    EXPECT_EQ(value("SELECT Edit FROM SIDE WHERE Id = 5"), 1);
    // The other page keeps everything.
    EXPECT_EQ(value("SELECT count(*) FROM TEMPLATE WHERE ID = 6"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM CAT2TMPT WHERE TmpltID = 6"), 1);
    // The command must close the table again after storing the text.
    EXPECT_FALSE(w->tblData->Active());
    // The page now offers the free page's tools.
    select("C quick");
    EXPECT_EQ(tools(), (Tools{false, true, false, true}));

    // A page without a usable template becomes a free page with an empty text.
    macroText.clear();
    // This page still has its template row, but the fake now returns no lines, which stands for a
    // template that yields nothing.
    select("Other");
    w->Change1->trigger();
    // An empty text is stored as a row of its own, so the free page has content to edit.
    EXPECT_EQ(value("SELECT count(*) FROM DATA WHERE ID = 6"), 1);
    EXPECT_EQ(value("SELECT Edit FROM SIDE WHERE Id = 6"), 1);
}

TEST_F(PageToolsTest, ContentRowsAreDeletedForTheCurrentPageOnly)
{
    sql("INSERT INTO SIDE (Id, Title, Comment, \"File name\", Edit) VALUES (5, 'A', '', '/w/a.htm', 1), "
        "(6, 'B', '', '/w/b.htm', 2)");
    sql("INSERT INTO DATA (ID, Data) VALUES (5, 'a'), (6, 'b')");
    sql("INSERT INTO TEMPLATE (ID, Skille) VALUES (5, 53), (6, 53)");
    // Three rows in all, two of them equal and belonging to page 6; removing that page's template
    // must bring the count down to 1.
    sql("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (5, 1), (6, 1), (6, 1)");
    open();
    select("A");
    w->rmData();
    // Two rows less the one of page 5. The next check tells which one stayed, since the count
    // alone would also be 1 if the wrong row had gone.
    EXPECT_EQ(value("SELECT count(*) FROM DATA"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM DATA WHERE ID = 6"), 1);
    select("B");
    w->rmTmplt();
    EXPECT_EQ(value("SELECT count(*) FROM TEMPLATE"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM CAT2TMPT"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM CAT2TMPT WHERE TmpltID = 5"), 1);
    // rmTmplt() takes the rows of TEMPLATE and CAT2TMPT but leaves the text in DATA, even for the
    // same page.
    EXPECT_EQ(value("SELECT count(*) FROM DATA WHERE ID = 6"), 1);
}

} // namespace
