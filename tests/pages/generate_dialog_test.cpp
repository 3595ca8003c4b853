// The generator dialog through the main window: the current page, all pages of the list, files
// that cannot be created, and Change type with the real conversion.
#include "pages_fixture.h"

#include "app/main_window.h"
#include "app/tool_windows.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "pages/generate_dialog.h"
#include "pages/page_output.h"
#include "pages/register_tools.h"
#include "support/file_size_limit.h"
#include "support/modal.h"
#include "support/program_folder.h"
#include "support/raw_sql.h"
#include "support/scripted.h"
#include "vcl/exceptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Fixture for tests that drive the generator against a small catalogue in a temporary program
// folder. A test seeds rows with sql() and addPages(), calls open() for a real main window, and
// then runs the dialog either directly or through the window's own buttons.
class GenerateDialogTest : public support::ProgramFolderTest {
protected:
    // The copy in the initializer is taken before the body registers the page tools, so the
    // destructor can put back the table as it was before this test.
    GenerateDialogTest() : saved(app::ToolWindows())
    {
        pages::RegisterTools();
        // A fixed day and format make the output repeatable: every <<Date>> in a generated page
        // becomes 3/5/97.
        pages::PageDate().Today = [] { return QDate(1997, 3, 5); };
        pages::PageDate().Format = QStringLiteral("M/d/yy");
        // Cars gets both links through the GRUPPE rows below. Boats gets none, which gives the
        // tests an empty category to work with.
        sql("INSERT INTO KATEGORI (KatID, Kategori) VALUES (7, 'Cars'), (4, 'Boats')");
        sql("INSERT INTO URL (ID, Url, Navn) VALUES (1, 'a.htm', 'Alpha'), (2, 'b.htm', 'Beta')");
        sql("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (1, 7, 0), (2, 7, 0)");
    }
    ~GenerateDialogTest() override
    {
        // The window is null when a test skips or fails before open(). Otherwise it is closed and
        // any deferred deletes are delivered at once, because no event loop is running here to do
        // it before the base class tears down the folder.
        if (w) {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Both settings are process-wide, so leaving them changed would leak this test's tools and
        // its 1997 date into later tests.
        app::ToolWindows() = saved;
        pages::PageDate() = pages::TPageDate();
    }

    // Works on the database directly and not through the window's datasets, so a test can also
    // change rows behind an open window or dialog.
    void sql(const QString& statement) { support::ExecSql(folder.Database(), statement); }
    QString text(const QString& query) { return support::SqlText(folder.Database(), query); }
    // Makes an SQL string literal by doubling the quotes inside: O'Neil becomes 'O''Neil'. The
    // parameter is a copy, so the caller's string is left alone. File names need this because the
    // path of the folder is not under the test's control.
    static QString quoted(QString s) { return u'\'' + s.replace(u'\'', QStringLiteral("''")) + u'\''; }

    // A page of each kind: Q a Quick Links page, F a free page, N a new page, X an unknown kind,
    // E a Quick Links page without a template.
    void addPages()
    {
        const struct {
            int id;
            const char* title;
            const char* comment;
            int kind;
        } rows[] = {{1, "Q", "quick in", 2}, {2, "F", "free in", 1}, {3, "N", "new out", 0}, {4, "X", "odd in", 5},
                    {5, "E", "empty in", 2}};
        // Each page's file is its title plus .htm in the program folder, so pageFile() finds the
        // output again. The comment column exists for filter(): "in" matches every page here
        // except N.
        for (const auto& r : rows)
            sql(QStringLiteral("INSERT INTO SIDE (Id, Title, Comment, \"File name\", Edit) VALUES (%1, '%2', '%3', %4, %5)")
                    .arg(r.id)
                    .arg(QLatin1String(r.title), QLatin1String(r.comment), quoted(pageFile(r.title)))
                    .arg(r.kind));
        // The template has the id of page Q, and its heading becomes the h1 of that page. Page E
        // has id 5 and no template row, so its file comes out empty.
        sql("INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd) "
            "VALUES (1, 0, 2, 2, 51, 0, 'Quick', 1)");
        // Only Cars belongs to the template. Tests that need a second category add Boats (4)
        // themselves.
        sql("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (1, 7)");
        // The text of free page F, two lines joined by CR LF. It expands to a link to b.htm named
        // Beta, and 3/5/97; the x in the macro is not used, as the name comes from the URL row.
        sql("INSERT INTO DATA (ID, Data) VALUES (2, '<p><<UrlID=2, x>></p>' || char(13, 10) || '<<Date>>')");
    }
    QString pageFile(const QString& title) const { return folder.File(title + QStringLiteral(".htm")); }
    // The files of the program folder, hidden ones too, sorted by name.
    QStringList files() const
    {
        // Hidden and system files are included so that a temporary file left behind by a failed
        // write would show up in a comparison.
        return QDir(folder.Dir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // A file that does not exist reads as the text "missing", which keeps it apart from a page
    // that was written but is empty.
    QByteArray bytes(const QString& file) const { return pagestest::FileBytes(file); }
    static QByteArray page(const QStringList& lines) { return pagestest::PageBytes(lines); }

    void open()
    {
        // The fixture's destructor closes this window. Seed rows belong before this call if the
        // window's list is to show them from the start.
        w = new app::TfrmMain();
        w->CaptionPrefix = QStringLiteral("Vornalis - ");
    }
    // The list filtered on comments holding the text, in title order, as the user sets it.
    void filter(const QString& text)
    {
        // The text is set before the box is ticked, so the filter is switched on with its final
        // text.
        w->eFltr->setText(text);
        w->cbEnbl->setChecked(true);
    }
    void select(const QString& title)
    {
        // Moves the list's own cursor, scanning from the first row. If the title is filtered out
        // the failure is recorded but the test continues, with the cursor at the end of the list.
        for (w->qrySide->First(); !w->qrySide->Eof(); w->qrySide->Next())
            if (current() == title)
                return;
        ADD_FAILURE() << "no page " << title.toStdString();
    }
    QString current() const { return w->qrySide->FieldByName(QStringLiteral("Title"))->AsString(); }
    // After every run the catalogue is as it was: the same row, its controls following it.
    void expectRestored(const QString& title, const pages::TdlgGen& dialog)
    {
        // The list query and the page table are separate datasets. Both must stand on the same
        // title, or the user would see one page selected and edit another.
        EXPECT_EQ(current(), title);
        EXPECT_EQ(w->tblSide->FieldByName(QStringLiteral("Title"))->AsString(), title); // the page's own controls
        // A data source left disabled would leave the window's controls stuck, and a leftover
        // override cursor would keep the wait cursor on the whole application.
        EXPECT_TRUE(w->dsSide->Enabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The dialog's own tables must be closed after a failed run as well as a good one, since
        // this check is also used after exceptions.
        EXPECT_FALSE(dialog.tblSide->Active());
        EXPECT_FALSE(dialog.tblUrl->Active());
        EXPECT_FALSE(dialog.tblData->Active());
    }

    app::TToolWindows saved;
    // Null until open() is called; the destructor relies on that.
    app::TfrmMain* w = nullptr;
};

// The exact bytes expected for page Q: a UTF-8 byte order mark, then every line ended by CR LF.
// The empty last entry stands for a blank line after the closing html tag. Several tests compare
// against it, so a change to the seed rows must be matched here.
const QByteArray QuickPage = [] {
    QByteArray out("\xEF\xBB\xBF");
    for (const char* l : {"<!doctype html public \"-//ietf//dtd html 3.0//en\" \"html.dtd\">", "<html>", "<head>",
                          "<title>Q</title>", "</head>", "<body>", "<h1>Quick</h1>", "", "<h2>Cars</h2>", "<ul>",
                          "<li><a href=\"a.htm\">Alpha</a>", "<li><a href=\"b.htm\">Beta</a>", "</ul>", "<hr>", "",
                          "<p><address>", "Last updated 3/5/97</address>", "</body>", "</html>", ""})
        out += QByteArray(l) + "\r\n";
    return out;
}();

TEST_F(GenerateDialogTest, TheCurrentPageIsWrittenByItsKind)
{
    addPages();
    // These three pages produce no content. Old text is put in their files first, so an empty
    // result proves that the file was replaced and not merely left alone.
    for (const char* t : {"N", "X", "E"}) {
        QFile old(pageFile(QLatin1String(t)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier page");
    }
    open();
    pages::TdlgGen dialog;
    dialog.All->setChecked(true); // a caller's own sender generates the current page whatever it shows
    const struct {
        const char* title;
        QByteArray file;
    } cases[] = {
        {"Q", QuickPage},
        {"F", page({"<p><a href=\"b.htm\">Beta</a></p>", "3/5/97"})},
        {"N", QByteArray()}, // replaced by an empty file
        {"X", QByteArray()},
        {"E", QByteArray()},
    };
    // One dialog serves all five kinds in turn, so state left by one run would show in the next.
    for (const auto& c : cases) {
        select(QLatin1String(c.title));
        // A null sender is not the OK button, so the radio buttons are ignored and just the
        // selected page is generated, although All is checked.
        dialog.OKBtnClick(nullptr);
        EXPECT_EQ(bytes(pageFile(QLatin1String(c.title))), c.file) << c.title;
        expectRestored(QLatin1String(c.title), dialog);
    }
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    // Only the pages asked for were written.
    EXPECT_EQ(bytes(pageFile("Q")), QuickPage);
    // Z is no page at all. This confirms what the helper returns for an absent file, on which the
    // other tests depend.
    EXPECT_EQ(bytes(pageFile("Z")), QByteArray("missing"));
}

TEST_F(GenerateDialogTest, AllPagesInScopeWalksTheListAsSortedAndFiltered)
{
    addPages();
    open();
    filter("in"); // E F Q X, not N
    select("F");
    pages::TdlgGen dialog;
    // With the OK button as sender the radio buttons count. Current is still chosen, so only F is
    // written and Q stays missing.
    dialog.OKBtnClick(dialog.OKBtn); // Current is chosen
    EXPECT_EQ(bytes(pageFile("Q")), QByteArray("missing"));
    EXPECT_EQ(bytes(pageFile("F")).isEmpty(), false);

    dialog.All->setChecked(true);
    // The second run starts at the top of the filtered list and not at F: E comes before F in
    // title order and is written too.
    dialog.OKBtnClick(dialog.OKBtn);
    EXPECT_EQ(bytes(pageFile("Q")), QuickPage);
    EXPECT_EQ(bytes(pageFile("X")), QByteArray());
    EXPECT_EQ(bytes(pageFile("E")), QByteArray());
    EXPECT_EQ(bytes(pageFile("N")), QByteArray("missing"));
    // The walk ended on X, the last page, yet the list must be back on F, where the user left it.
    expectRestored("F", dialog);
}

TEST_F(GenerateDialogTest, ARunStopsAtAFailingPage)
{
    addPages();
    // <<Index>> lacks its column count and raises a list error. It stands on the second line, so
    // the page has already produced some good output when it fails.
    sql("UPDATE DATA SET Data = '<p>before</p>' || char(13, 10) || '<<Index>>' WHERE ID = 2");
    const QByteArray published = page({"<p>the page as published</p>"});
    {
        QFile old(pageFile("F"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(published);
    }
    open();
    // Taken after the window is open, so that files made by opening it are not counted as
    // leftovers of the run.
    const QStringList filesBefore = files();
    filter("in"); // E F Q X
    // X is last in the list and the run breaks off at F, so ending on X again shows that the
    // position was restored on the error path.
    select("X");
    pages::TdlgGen dialog;
    dialog.All->setChecked(true);
    try {
        dialog.OKBtnClick(dialog.OKBtn);
        ADD_FAILURE() << "the run went on";
    } catch (const vcl::EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds"));
    }
    // E comes before F and was finished when the error struck. A failing run keeps the pages
    // already written.
    EXPECT_EQ(bytes(pageFile("E")), QByteArray());
    // The failed page leaves the one published before, and nothing beside it.
    EXPECT_EQ(bytes(pageFile("F")), published);
    // E.htm is the one new file allowed. The list is sorted again because files() returns names in
    // order.
    QStringList expected = filesBefore + QStringList{"E.htm"};
    expected.sort();
    EXPECT_EQ(files(), expected);
    // Q and X follow F in the list and must never have been reached.
    EXPECT_EQ(bytes(pageFile("Q")), QByteArray("missing"));
    EXPECT_EQ(bytes(pageFile("X")), QByteArray("missing"));
    expectRestored("X", dialog);
}

TEST_F(GenerateDialogTest, TheMainWindowShowsTheDialogAndOkGeneratesAndCloses)
{
    addPages();
    // A category macro needs four parts: id, heading tag, list tag and title. This one has two, so
    // page F fails.
    sql("UPDATE DATA SET Data = '<<CatID=7, h2>>' WHERE ID = 2");
    open();
    filter("in"); // E F Q X
    select("X");
    {
        // The handler is set up before the click because the click does not return until the modal
        // dialog has closed.
        support::WhenModal cancel([](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click(); });
        w->sbExport->click();
    }
    EXPECT_EQ(bytes(pageFile("X")), QByteArray("missing"));
    {
        support::WhenModal all([](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Generate"));
            // The dialog starts on Current each time it is opened, so All has to be chosen here.
            EXPECT_TRUE(d->findChild<QRadioButton*>(QStringLiteral("Current"))->isChecked());
            d->findChild<QRadioButton*>(QStringLiteral("All"))->setChecked(true);
            d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        w->Generate1->trigger();
    }
    // The malformed macro's error is shown; the dialog has closed all the same.
    EXPECT_EQ(support::Scripted().Texts(), QStringList{"List index out of bounds"});
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtError);
    EXPECT_EQ(bytes(pageFile("E")), QByteArray());
    EXPECT_EQ(bytes(pageFile("F")), QByteArray("missing")); // the bad macro leaves no page where none was
    EXPECT_EQ(bytes(pageFile("Q")), QByteArray("missing"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(current(), QStringLiteral("X"));
}

TEST_F(GenerateDialogTest, ASecondOkDuringARunIsIgnored)
{
    addPages();
    sql("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (1, 4)"); // a second category: messages go through between
    open();
    filter("in"); // E F Q X
    select("X");
    // Counts the delayed click, so the test cannot pass just because the second click never came.
    int clicks = 0;
    {
        support::WhenModal doubleClick([&clicks](QWidget* d) {
            d->findChild<QRadioButton*>(QStringLiteral("All"))->setChecked(true);
            // The pointer turns null if the button is destroyed, and using the button as the
            // timer's context cancels the call in that case.
            QPointer<QPushButton> ok = d->findChild<QPushButton*>(QStringLiteral("OKBtn"));
            // The second click of a double click comes while the first run lets messages through.
            QTimer::singleShot(0, ok, [ok, &clicks] {
                ++clicks;
                ok->click();
            });
            // The timer must be queued before this click, because the click starts the run and the
            // timer can only fire inside it when messages are let through.
            ok->click();
        });
        w->Generate1->trigger();
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty()) << support::Scripted().Texts().join(u'\n').toStdString();
    // Boats is now in the template but has no links, so the page is the same as without it.
    EXPECT_EQ(bytes(pageFile("Q")), QuickPage);
    EXPECT_EQ(bytes(pageFile("F")), page({"<p><a href=\"b.htm\">Beta</a></p>", "3/5/97"}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(current(), QStringLiteral("X"));
    EXPECT_TRUE(w->dsSide->Enabled());
    // The flag that guards against a second run is shared by all dialogs. Left set, it would block
    // later runs.
    EXPECT_FALSE(pages::TdlgGen::Running());
}

TEST_F(GenerateDialogTest, EachRunShowsTheLinksAsTheyAreThen)
{
    addPages();
    // A page over 20 categories: the run reads every link at once.
    for (int k = 101; k <= 120; ++k) {
        // Every %1 is replaced by the same number, so k = 105 gives category Cat 105 with the
        // single link Link 105 to u105.htm. Together with Cars the template then has 21
        // categories.
        sql(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (%1, 'Cat %1')").arg(k));
        sql(QStringLiteral("INSERT INTO URL (ID, Url, Navn) VALUES (%1, 'u%1.htm', 'Link %1')").arg(k));
        sql(QStringLiteral("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (%1, %1, 0)").arg(k));
        sql(QStringLiteral("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (1, %1)").arg(k));
    }
    sql("UPDATE DATA SET Data = '<p><<UrlID=105, x>></p>' WHERE ID = 2");
    open();
    filter("in"); // E F Q X
    pages::TdlgGen dialog;
    dialog.All->setChecked(true);
    dialog.OKBtnClick(dialog.OKBtn);
    EXPECT_FALSE(dialog.Links().OnePass()); // let go of with the run
    QByteArray quick = bytes(pageFile("Q"));
    EXPECT_TRUE(quick.contains("<h2>Cat 110</h2>\r\n<ul>\r\n<li><a href=\"u110.htm\">Link 110</a>\r\n</ul>"));
    EXPECT_EQ(bytes(pageFile("F")), page({"<p><a href=\"u105.htm\">Link 105</a></p>"}));

    // One row is added, one renamed and one category emptied while window and dialog stay open.
    // Links kept from the first run would show the old state.
    sql("INSERT INTO URL (ID, Url, Navn) VALUES (200, 'new.htm', 'A new link')");
    sql("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (200, 110, 0)");
    sql("UPDATE URL SET Navn = 'Renamed' WHERE ID = 105");
    sql("DELETE FROM GRUPPE WHERE KatID = 111");
    dialog.OKBtnClick(dialog.OKBtn);
    quick = bytes(pageFile("Q"));
    // The new link stands first although its id, 200, is higher than 110, so the links do not
    // follow id order.
    EXPECT_TRUE(quick.contains("<h2>Cat 110</h2>\r\n<ul>\r\n<li><a href=\"new.htm\">A new link</a>\r\n"
                               "<li><a href=\"u110.htm\">Link 110</a>\r\n</ul>"));
    // Category 111 has lost its only link, and its heading goes with it.
    EXPECT_FALSE(quick.contains("Cat 111"));
    EXPECT_EQ(bytes(pageFile("F")), page({"<p><a href=\"u105.htm\">Renamed</a></p>"}));
}

TEST_F(GenerateDialogTest, AFileThatCannotBeCreated)
{
    addPages();
    // The parent folders do not exist, so creating the file fails while the name itself is valid.
    const QString missing = folder.File("no/such/folder/Q.htm");
    sql(QStringLiteral("UPDATE SIDE SET \"File name\" = %1 WHERE Id = 1").arg(quoted(missing)));
    // Gives Q, F and X one common comment, so the filter can pick these three and leave E and N
    // out.
    sql("UPDATE SIDE SET Comment = 'sel' WHERE Id IN (1, 2, 4)");
    open();
    filter("sel"); // F Q X
    select("F");
    pages::TdlgGen dialog;
    dialog.All->setChecked(true);

    // No: the page is skipped and the run goes on.
    support::Scripted().PushAnswer(vcl::mrNo);
    dialog.OKBtnClick(dialog.OKBtn);
    // Asserted, not just expected, because the next line reads the first box and would run past
    // the end of an empty list.
    ASSERT_EQ(support::Scripted().Boxes.size(), 1);
    EXPECT_TRUE(support::Scripted().Boxes[0].Text.startsWith(QStringLiteral("Could not create file ") + missing));
    // Answering No must not touch the stored name.
    EXPECT_EQ(text("SELECT \"File name\" FROM SIDE WHERE Id = 1"), missing);
    EXPECT_FALSE(bytes(pageFile("F")).isEmpty());
    EXPECT_EQ(bytes(pageFile("X")), QByteArray());
    expectRestored("F", dialog);

    // Yes and a file chosen in mixed case: written there, stored as chosen.
    const QString chosen = folder.File("Chosen Page.HTM");
    // Clears the box and answers of the first run. The new answers are queued before the run,
    // which asks for them in this order: the message box first, then the file name.
    support::Scripted().Reset();
    support::Scripted().PushAnswer(vcl::mrYes);
    support::Scripted().PushFile(chosen);
    // The first run wrote both files. Without removing them, the checks below would pass on old
    // output.
    QFile::remove(pageFile("F"));
    QFile::remove(pageFile("X"));
    dialog.OKBtnClick(dialog.OKBtn);
    EXPECT_EQ(bytes(chosen), QuickPage);
    EXPECT_EQ(text("SELECT \"File name\" FROM SIDE WHERE Id = 1"), chosen);
    // The list was refreshed on that page and the walk went on with the next one.
    EXPECT_EQ(bytes(pageFile("X")), QByteArray());
    EXPECT_NE(bytes(pageFile("F")), QByteArray("missing"));
    expectRestored("F", dialog);
}

TEST_F(GenerateDialogTest, AWriteErrorStopsThePageAndRestoresTheCatalogue)
{
    // /dev/full can be opened, but every write to it fails with "No space left on device". Where
    // it does not exist, the test cannot provoke the error.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no device that refuses writes";
    addPages();
    // A Quick Links page long enough to outgrow any write buffer, written where no byte fits.
    sql("WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO URL (ID, Url, Navn) SELECT i, 'http://example.org/' || i, 'Link ' || i FROM n");
    // Puts links 3 to 2000 into Cars. Links 1 and 2 already have their rows from the fixture.
    sql("INSERT INTO GRUPPE (ID, KatID, Status) SELECT ID, 7, 0 FROM URL WHERE ID > 2");
    sql("UPDATE SIDE SET \"File name\" = '/dev/full' WHERE Id IN (1, 2)");
    open();
    // Q is long and F has two short lines, which may sit in a buffer until it is flushed. Both an
    // early and a late write error must therefore surface as an exception.
    for (const char* title : {"Q", "F"}) {
        select(QLatin1String(title));
        pages::TdlgGen dialog;
        EXPECT_THROW(dialog.OKBtnClick(nullptr), vcl::EInOutError) << title;
        expectRestored(QLatin1String(title), dialog);
        // Queries used to build a Quick Links page must be closed on the error path too, not only
        // the tables checked above.
        EXPECT_FALSE(dialog.qryTmpl->Active());
        EXPECT_FALSE(dialog.qryKat->Active());
        EXPECT_FALSE(dialog.qryUrl->Active());
    }
    // The device is written in place, never replaced, and the message names the cause.
    support::Scripted().Reset();
    select(QStringLiteral("Q"));
    {
        pages::TdlgGen dialog;
        try {
            dialog.OKBtnClick(nullptr);
            ADD_FAILURE() << "no error";
        } catch (const vcl::EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("No space left on device"))) << e.what();
        }
    }
    // Writing to a temporary file and renaming it over the target would turn the device into a
    // regular file. It must still exist and still not be one.
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/full")).exists());
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());
    // The device's name is the one stored: nothing was written back.
    EXPECT_EQ(text("SELECT \"File name\" FROM SIDE WHERE Id = 1"), QStringLiteral("/dev/full"));
}

TEST_F(GenerateDialogTest, OnlyAChangedNameIsStoredAsOpened)
{
    addPages();
    const QString mixed = folder.File("Mixed Case.HTM");
    // Pads the path to exactly 100 characters: a folder path of 40 plus "Long" makes 44, followed
    // by 56 times P. The name has mixed case and no extension.
    QString longName = folder.Dir() + QStringLiteral("Long");
    longName += QString(100 - longName.size(), u'P');
    sql(QStringLiteral("UPDATE SIDE SET \"File name\" = %1 WHERE Id = 1").arg(quoted(mixed)));
    sql(QStringLiteral("UPDATE SIDE SET \"File name\" = %1 WHERE Id = 2").arg(quoted(longName)));
    sql("UPDATE SIDE SET Comment = 'sel' WHERE Id IN (1, 2, 5)");
    open();
    filter("sel"); // E F Q
    select("Q");
    pages::TdlgGen dialog;
    dialog.All->setChecked(true);
    dialog.OKBtnClick(dialog.OKBtn);

    // Both names must be used and kept letter for letter. Folding the case would write to another
    // file on a case-sensitive file system.
    EXPECT_EQ(bytes(mixed), QuickPage); // the walk went on after the stored name
    EXPECT_EQ(text("SELECT \"File name\" FROM SIDE WHERE Id = 1"), mixed);
    EXPECT_EQ(bytes(longName), page({"<p><a href=\"b.htm\">Beta</a></p>", "3/5/97"}));
    EXPECT_EQ(text("SELECT \"File name\" FROM SIDE WHERE Id = 2"), longName);
    EXPECT_EQ(bytes(pageFile("E")), QByteArray());
    expectRestored("Q", dialog);
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
}

TEST_F(GenerateDialogTest, LongNamesAreUsedWhole)
{
    addPages();
    // Two names far past 79 characters that differ only at their ends.
    const QString prefix = folder.Dir() + QString(120, u'p');
    // If names were cut at 79 characters both pages would land in one file, and the later one
    // would overwrite the other.
    const QString quick = prefix + QStringLiteral("-quick.htm");
    const QString free = prefix + QStringLiteral("-free.html");
    sql(QStringLiteral("UPDATE SIDE SET \"File name\" = %1 WHERE Id = 1").arg(quoted(quick)));
    sql(QStringLiteral("UPDATE SIDE SET \"File name\" = %1 WHERE Id = 2").arg(quoted(free)));
    sql("UPDATE SIDE SET Comment = 'sel' WHERE Id IN (1, 2)");
    open();
    filter("sel"); // F Q
    pages::TdlgGen dialog;
    dialog.All->setChecked(true);
    dialog.OKBtnClick(dialog.OKBtn);
    EXPECT_EQ(bytes(quick), QuickPage);
    EXPECT_EQ(bytes(free), page({"<p><a href=\"b.htm\">Beta</a></p>", "3/5/97"}));
    EXPECT_EQ(text("SELECT \"File name\" FROM SIDE WHERE Id = 1"), quick);
    EXPECT_EQ(text("SELECT \"File name\" FROM SIDE WHERE Id = 2"), free);
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
}

TEST_F(GenerateDialogTest, APageThatDoesNotFitLeavesTheOldOne)
{
    addPages();
    // A free page of some 400 KB; the old one is small.
    sql("UPDATE DATA SET Data = (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
        "SELECT group_concat('<p>a line of the page that is long enough</p>', char(13, 10)) FROM n) WHERE ID = 2");
    // A small earlier page that has to survive the failed write byte for byte.
    const QByteArray published = page({"<p>the page as published</p>"});
    {
        QFile old(pageFile("F"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(published);
    }
    open();
    select("F");
    const QStringList before = files();
    {
        pages::TdlgGen dialog;
        // The limit of 65536 bytes ends with this block, so it covers the failing run but not the
        // successful one below.
        support::FileSizeLimit limit(64 * 1024);
        try {
            dialog.OKBtnClick(nullptr);
            ADD_FAILURE() << "the page was written";
        } catch (const vcl::EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("File too large"))) << e.what();
        }
        expectRestored("F", dialog);
    }
    EXPECT_EQ(bytes(pageFile("F")), published);
    // No partly written file may remain next to the page.
    EXPECT_EQ(files(), before);
    // With room again the page is written whole.
    pages::TdlgGen dialog;
    dialog.OKBtnClick(nullptr);
    // 8000 lines of 45 characters plus CR LF come to about 376,000 bytes, so a page cut off at the
    // limit would fail this.
    EXPECT_GT(bytes(pageFile("F")).size(), 300000);
    EXPECT_EQ(files(), before);
}

TEST_F(GenerateDialogTest, ChangeTypeTurnsAQuickLinksPageIntoTheSameLinksAsAFreePage)
{
    addPages();
    // The column count of the template's index; it returns below as <<Index, 2>>.
    sql("UPDATE TEMPLATE SET \"Index\" = 2 WHERE ID = 1");
    sql("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (1, 4)");
    open();
    select("Q");
    // The command is offered for a Quick Links page. Once converted, the page is a free one and
    // the command is disabled, as checked further down.
    EXPECT_TRUE(w->Change1->isEnabled());
    w->Change1->trigger();
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    EXPECT_EQ(text("SELECT Edit FROM SIDE WHERE Id = 1"), QStringLiteral("1"));
    // The page now lives in DATA, so its template and the template's category rows must be gone.
    EXPECT_EQ(text("SELECT count(*) FROM TEMPLATE WHERE ID = 1"), QStringLiteral("0"));
    EXPECT_EQ(text("SELECT count(*) FROM CAT2TMPT WHERE TmpltID = 1"), QStringLiteral("0"));
    // The first six lines, from the doctype to the body tag, are skipped. The date stays a macro
    // in the converted text, so each later run puts in the current day.
    EXPECT_EQ(text("SELECT Data FROM DATA WHERE ID = 1").split(QStringLiteral("\r\n")).mid(6),
              (QStringList{"<h1>Quick</h1>", "<<Index, 2>>", "<<CatID=4, h2, ul, Boats>>", "<hr>",
                           "<a href=\"#Index\"><i>Index</i></a><br>", "<<CatID=7, h2, ul, Cars>>", "<hr>",
                           "<a href=\"#Index\"><i>Index</i></a><br>", "<p><address>", "Last updated <<Date>>",
                           "</address>", "", "</body>", "</html>", ""}));
    // Generated now as a free page, its links are those of the Quick Links page.
    select("Q");
    EXPECT_FALSE(w->Change1->isEnabled());
    pages::TdlgGen dialog;
    dialog.OKBtnClick(nullptr);
    const QString out = QString::fromUtf8(bytes(pageFile("Q")));
    EXPECT_TRUE(out.contains(QStringLiteral("<li><a href=\"a.htm\">Alpha</a>\r\n<li><a href=\"b.htm\">Beta</a>\r\n")));
    // A free page names an empty category and says so, whereas the Quick Links page in the tests
    // above leaves it out.
    EXPECT_TRUE(out.contains(QStringLiteral("<h2>Boats</h2>\r\n<i>Empty category</i><p>\r\n")));
}

} // namespace
