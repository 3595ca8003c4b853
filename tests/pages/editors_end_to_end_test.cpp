// The two kinds of page written from the program's own windows, as a user goes, and generated.
#include "editor_fixture.h"

#include "components/bcombo.h"
#include "components/sorted_list.h"
#include "components/spin_edit.h"
#include "dbctrls/dbcheckbox.h"
#include "dbctrls/dbmemo.h"
#include "pages/category_browser.h"
#include "pages/generate_dialog.h"
#include "pages/quick_links_editor.h"
#include "pages/vn_edit.h"
#include "support/modal.h"

#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTest>
#include <QToolButton>

namespace {

class EditorsEndToEndTest : public editor_test::EditorTest {
protected:
    EditorsEndToEndTest()
    {
        // The IDs run in another order than the names: Boats is 4, Cars 7 and Trains 9, but Cars
        // is inserted first. Trains gets no links, and no test puts it on a page.
        sql("INSERT INTO KATEGORI (KatID, Kategori) VALUES (7, 'Cars'), (4, 'Boats'), (9, 'Trains')");
        sql("INSERT INTO URL (ID, Url, Navn) VALUES (1, 'a.htm', 'Alpha'), (2, 'b.htm', 'Beta'), (3, 's.htm', 'Sail')");
        sql("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (1, 7, 0), (2, 7, 0), (3, 4, 0)");
    }
    // A new page made with the page navigator's insert, titled and stored.
    void newPage(const QString& title)
    {
        // Needs open to have run, since the row goes through the main window's own table. The
        // closing select leaves the page query on the new row, so the window's buttons pressed
        // next find it current.
        w->tblSide->Append();
        w->tblSide->FieldByName(QStringLiteral("Title"))->SetAsString(title);
        w->tblSide->FieldByName(QStringLiteral("File name"))->SetAsString(pageFile(title));
        w->tblSide->Post();
        select(title);
    }
    void generate()
    {
        // The dialog is never shown; its OK handler is called directly, so generating needs no
        // modal helper.
        pages::TdlgGen dialog;
        dialog.OKBtnClick(nullptr);
    }
};

TEST_F(EditorsEndToEndTest, AFreePageWrittenInVnEdit)
{
    open();
    w->Config.Name = QStringLiteral("Ann");
    w->Config.email = QStringLiteral("ann@example.org");
    newPage("Garage");
    // Set up before the click on sbData, because that click does not return until the modal editor
    // closes. The steps therefore run inside the click, and Ran tells afterwards whether they ran
    // at all.
    support::WhenModal edit([&](QWidget* d) {
        auto* f = static_cast<pages::TfrmData*>(d);
        // At the empty line of the skeleton's body.
        QTextCursor c(f->MemoData->document()->findBlockByNumber(6));
        // Blocks count from 0: the doctype is 0, the title 3 and the body tag 5, so block 6 is the
        // line between the body tags.
        f->MemoData->setTextCursor(c);
        f->btnKat->click();
        pages::TfrmKatListe* picker = f->KatListe();
        picker->tblKat->Last(); // Boats, Cars, Trains
        // Steps back from Trains to Cars, the category whose two links the page must show.
        picker->tblKat->Prior();
        picker->SpeedButton1->click();
        picker->close();
        f->sbHtml[12]->click(); // the separators' popup, by name: "Line" first
        f->pupHtml->actions().at(0)->trigger();
        f->pupHtml->hide();
        // Ends the line holding the separator, so the e-mail text lands on a line of its own below
        // it.
        QTest::keyClick(f->MemoData, Qt::Key_Return);
        f->sbEmail->click();
        f->Save1->trigger();
        f->btnGenerer->click();
        f->Close1->trigger();
    });
    w->sbData->click();
    ASSERT_TRUE(edit.Ran());
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    EXPECT_EQ(bytes(pageFile("Garage")),
              page({"<!doctype html public \"-//ietf//dtd html 3.0//en\" \"html.dtd\">", "<html>", "<head>",
                    "<title>Garage</title>", "</head>", "<body>", "<h2>Cars</h2>", "<ul>",
                    "<li><a href=\"a.htm\">Alpha</a>", "<li><a href=\"b.htm\">Beta</a>", "</ul>", "",
                    "<hr>", "Ann, <a href=\"mailto:ann@example.org\">ann@example.org</a>", "</body>", "</html>"}));
    EXPECT_EQ(text("SELECT Edit FROM SIDE WHERE Title = 'Garage'"), QStringLiteral("1"));
}

TEST_F(EditorsEndToEndTest, AQuickLinksPageLaidOutInTheEditor)
{
    open();
    newPage("Travel");
    support::WhenModal layout([&](QWidget* d) {
        auto* f = static_cast<pages::TfrmTemplate*>(d);
        f->dbcbTmplt->click(); // no e-mail footer
        f->seTmplt->setValue(0); // no index
        // Sets the state of every entry, chosen or not, so the result does not depend on what was
        // selected before. Boats and Cars go over to the page and Trains stays behind.
        for (int i = 0; i < f->SrcList->Count(); ++i)
            f->SrcList->SetSelected(i, f->SrcList->Strings(i) != QLatin1String("Trains"));
        f->IncludeBtn->click();
        const int line = f->cbHtml->findText(QStringLiteral("Line"));
        f->cbHtml->setCurrentIndex(line);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user, so the signal is sent by hand once the index is in place.
        emit f->cbHtml->activated(line);
        f->OKBtn->click();
    });
    w->sbTmplt->click();
    ASSERT_TRUE(layout.Ran());
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    generate();
    // Boats comes before Cars, and the chosen line follows each category's list. The date is the
    // fixture's fixed day, 5 March 1997, written as M/d/yy.
    EXPECT_EQ(bytes(pageFile("Travel")),
              page({"<!doctype html public \"-//ietf//dtd html 3.0//en\" \"html.dtd\">", "<html>", "<head>",
                    "<title>Travel</title>", "</head>", "<body>", "<h1>Travel</h1>", "", "<h2>Boats</h2>", "<ul>",
                    "<li><a href=\"s.htm\">Sail</a>", "</ul>", "<hr>", "", "<h2>Cars</h2>", "<ul>",
                    "<li><a href=\"a.htm\">Alpha</a>", "<li><a href=\"b.htm\">Beta</a>", "</ul>", "<hr>", "",
                    "<p><address>", "Last updated 3/5/97</address>", "</body>", "</html>", ""}));
}

} // namespace
