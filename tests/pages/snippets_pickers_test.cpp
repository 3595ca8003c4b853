// VN Edit's snippet menus, buttons and Add new Html, and the two pickers.
#include "editor_fixture.h"

#include "components/bcombo.h"
#include "components/placemnt.h"
#include "db/datasource.h"
#include "dbctrls/dbedit.h"
#include "dbctrls/dbmemo.h"
#include "pages/category_browser.h"
#include "pages/new_html.h"
#include "pages/url_browser.h"
#include "pages/vn_edit.h"
#include "support/modal.h"
#include "vcl/find_dialog.h"
#include "vcl/inifiles.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

using pages::TfrmData;

// Fixture with one selected page, Home, whose stored text is "text". The editor's caret starts at
// the beginning, so an inserted snippet shows up in stored() as a prefix of that word.
class SnippetsTest : public editor_test::EditorTest {
protected:
    // The rows go in before open(), and select() comes last because an editor made afterwards
    // works on the page selected in the main window.
    void SetUp() override
    {
        addPage(1, "Home", 1);
        sql("INSERT INTO DATA (ID, Data) VALUES (1, 'text')");
        open();
        select("Home");
    }
    // Shown without a modal loop, so the test goes on at once and drives the window itself. The
    // caller owns the form, and letting the pointer go destroys it.
    std::unique_ptr<TfrmData> edit()
    {
        auto f = std::make_unique<TfrmData>();
        f->show();
        return f;
    }
    // Lists one level of the menu: a separator becomes "-", and a submenu appears as its caption
    // without its contents.
    static QStringList captions(const QMenu* menu)
    {
        QStringList out;
        for (const QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // The first entry with that caption decides. Null comes back both when no entry has the
    // caption and when the entry has no submenu.
    static QMenu* submenu(const QMenu* menu, const QString& caption)
    {
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                return a->menu();
        return nullptr;
    }
    // Reads the database, not the memo, so an insertion is seen here after Save1Click and not
    // before.
    QString stored() { return text("SELECT Data FROM DATA WHERE ID = 1"); }
};

// Emptying category 11 leaves Head without snippets, while the row added to category 10 lands in
// Forms. Both changes come before edit(), because the menu is filled when the window opens.
TEST_F(SnippetsTest, TheHtmlMenuListsEveryCategoryWithItsSnippetsByName)
{
    sql("DELETE FROM HTML WHERE KatID = 11");
    sql("INSERT INTO HTML (KatID, Name, Html, Type) VALUES (10, 'A & B', '<b>&amp;</b>', 1)");
    auto f = edit();
    const QStringList items = captions(f->Html1);
    // Four fixed entries and fourteen categories make 18. This is an ASSERT because the indexes
    // used below would run past the end of a shorter list.
    ASSERT_GE(items.size(), 18);
    EXPECT_EQ(items.mid(0, 4), (QStringList{"&New Html...", "-", "&Insert email", "-"}));
    EXPECT_EQ(items[4], QStringLiteral("Headings"));
    EXPECT_EQ(items[5], QStringLiteral("Page"));
    EXPECT_EQ(items.last(), QStringLiteral("Macros"));
    // A category without snippets is a plain item.
    QAction* head = nullptr;
    for (QAction* a : f->Html1->actions())
        if (a->text() == QLatin1String("Head"))
            head = a;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->menu(), nullptr);
    // Choosing a category that has nothing to insert must not put the text row into editing.
    head->trigger();
    EXPECT_FALSE(f->Editing());
    // Sorted by name; "&" shown as typed.
    QMenu* forms = submenu(f->Html1, QStringLiteral("Forms"));
    ASSERT_NE(forms, nullptr);
    // A single "&" in a Qt menu caption marks the shortcut letter and is not drawn, so the name's
    // "&" has to be doubled to appear.
    EXPECT_EQ(captions(forms), (QStringList{"A && B", "Form", "Submit button", "Text box"}));
    // Index 0 is the "A & B" snippet because of the sort order. Its Html goes in unchanged, entity
    // included, ahead of the stored word.
    forms->actions()[0]->trigger();
    EXPECT_TRUE(f->Editing());
    f->Save1Click();
    EXPECT_EQ(stored(), QStringLiteral("<b>&amp;</b>text"));
}

// The popup is shared by the buttons and filled anew at each click, from the category number in
// the clicked button's Tag property.
TEST_F(SnippetsTest, ButtonsCarryTheirCategoryAndPopUpItsSnippets)
{
    // Done before the window is made, so button 13 finds no category row of its own and keeps tag
    // 0. The orphan snippet gives category 0 something to list.
    sql("DELETE FROM HTMLKAT WHERE KatID = 13");
    sql("INSERT INTO HTML (KatID, Name, Html, Type) VALUES (0, 'Orphan', 'o', 1)");
    auto f = edit();
    EXPECT_EQ(f->sbHtml[12]->property("Tag").toInt(), 12);
    EXPECT_EQ(f->sbHtml[12]->toolTip(), QStringLiteral("Separators"));
    f->sbHtml[12]->click();
    EXPECT_EQ(captions(f->pupHtml), (QStringList{"Line", "Line and top link", "Line break", "Paragraph break",
                                                 "Short line", "Thick line"}));
    // click() returns while the popup is still up, so the test hides it before going on to another
    // button.
    f->pupHtml->hide();
    // Missing from HTMLKAT.DB: tag 0, and the popup lists category 0.
    EXPECT_EQ(f->sbHtml[13]->property("Tag").toInt(), 0);
    f->sbHtml[13]->click();
    EXPECT_EQ(captions(f->pupHtml), (QStringList{"Orphan"}));
    f->pupHtml->actions()[0]->trigger();
    f->pupHtml->hide();
    f->Save1Click();
    EXPECT_EQ(stored(), QStringLiteral("otext"));
    // A snippet gone meanwhile inserts nothing.
    f->sbHtml[13]->click();
    // The popup still holds the item although its row is gone. Triggering it looks the snippet up
    // at that moment, finds none and leaves the text as it was.
    sql("DELETE FROM HTML WHERE Name = 'Orphan'");
    f->pupHtml->actions()[0]->trigger();
    f->pupHtml->hide();
    f->Save1Click();
    EXPECT_EQ(stored(), QStringLiteral("otext"));
}

// Follows a new snippet from the dialog into the table and then into the popup, and shows that the
// menu bar's list, filled earlier, does not pick it up.
TEST_F(SnippetsTest, AddNewHtmlOffersNoPageCategoryAndShowsInThePopupAtOnce)
{
    auto f = edit();
    QStringList offered;
    QString preselected;
    // Has to be set up before the click, which runs the dialog's modal loop and returns once the
    // dialog is gone. The lists are copied out here because the dialog cannot be relied on after
    // that.
    support::WhenModal add([&](QWidget* d) {
        auto* dialog = static_cast<pages::TfrmNewHtml*>(d);
        offered = dialog->cbHtmlCat->Items();
        preselected = dialog->cbHtmlCat->currentText();
        QTest::keyClicks(dialog->EditName, QStringLiteral("Aaa rule"));
        QTest::keyClicks(dialog->EditHtml, QStringLiteral("<hr class=a>"));
        dialog->cbHtmlCat->SetItemIndex(dialog->cbHtmlCat->findText(QStringLiteral("Separators")));
        dialog->btnOK->click();
    });
    f->sbNewHtml->click();
    EXPECT_FALSE(offered.contains(QStringLiteral("Page")));
    // The fourteen categories of the menu less Page.
    EXPECT_EQ(offered.size(), 13);
    EXPECT_EQ(preselected, QStringLiteral("Characters"));
    // The caption chosen in the box is turned back into its category number, here Separators into
    // 12.
    EXPECT_EQ(text("SELECT KatID || ',' || Type FROM HTML WHERE Name = 'Aaa rule'"), QStringLiteral("12,1"));
    f->sbHtml[12]->click();
    // "Aaa rule" sorts ahead of "Line", so it must come first. value(0) gives an empty string for
    // an empty list, which fails the check instead of reading out of range.
    EXPECT_EQ(captions(f->pupHtml).value(0), QStringLiteral("Aaa rule"));
    f->pupHtml->hide();
    // The menu was built at opening.
    EXPECT_FALSE(captions(submenu(f->Html1, QStringLiteral("Separators"))).contains(QStringLiteral("Aaa rule")));
}

// Covers two ways out of the dialog: closing it after a refused OK, and the Cancel button. Either
// way the table must return to browsing with the row count unchanged.
TEST_F(SnippetsTest, ARefusedOrClosedAddNewHtmlLeavesNoRowBehind)
{
    auto f = edit();
    const QString before = text("SELECT count(*) FROM HTML");
    support::WhenModal refuse([&](QWidget* d) {
        auto* dialog = static_cast<pages::TfrmNewHtml*>(d);
        QTest::keyClicks(dialog->EditName, QStringLiteral("No html"));
        // A name without Html is refused: one message appears and the dialog stays open, which the
        // next line checks before closing it.
        dialog->btnOK->click();
        EXPECT_TRUE(dialog->isVisible());
        dialog->close();
    });
    f->NewHtml1->trigger();
    EXPECT_EQ(f->tblHtml->State(), db::dsBrowse);
    EXPECT_EQ(text("SELECT count(*) FROM HTML"), before);
    ASSERT_EQ(support::Scripted().Boxes.size(), 1);
    // Emptied so that the refusal's message does not linger in the list of boxes for the second
    // half.
    support::Scripted().Boxes.clear();
    support::WhenModal cancel([](QWidget* d) { static_cast<pages::TfrmNewHtml*>(d)->btnCncl->click(); });
    f->sbNewHtmlClick();
    EXPECT_EQ(f->tblHtml->State(), db::dsBrowse);
    EXPECT_EQ(text("SELECT count(*) FROM HTML"), before);
}

// Adds three categories and four links. Alpha is in Cars, beta Max in Cars and Boats, Gamma in
// Boats, and Lonely in none. One category is itself called "All", like the filter's own first
// entry.
class PickersTest : public SnippetsTest {
protected:
    void SetUp() override
    {
        SnippetsTest::SetUp();
        // The numbers run against the alphabet: by KatID the order would be Boats, All, Cars, by
        // name it is All, Boats, Cars. A list sorted by the wrong column therefore fails.
        sql("INSERT INTO KATEGORI (KatID, Kategori) VALUES (7, 'Cars'), (4, 'Boats'), (5, 'All')");
        sql("INSERT INTO URL (ID, Url, Navn) VALUES (1, 'a.htm', 'Alpha'), (2, 'b.htm', 'beta Max'), "
            "(3, 'c.htm', 'Gamma'), (4, 'd.htm', 'Lonely')");
        sql("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (1, 7, 0), (2, 7, 0), (2, 4, 0), (3, 4, 0)");
    }
    // Walks the query from start to end and then returns to the first row, so a caller that moves
    // on afterwards starts from row 1.
    static QStringList names(pages::TfrmUrlListe& p)
    {
        QStringList out;
        db::TQuery* q = p.qryUrl;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QStringLiteral("Navn"))->AsString();
        q->First();
        return out;
    }
    // Setting the index in code does not emit activated(), which Qt keeps for a choice by the
    // user, so the signal is sent by hand. findText() takes the first match, so "All" means entry
    // 0 and the category of that name must be picked by index.
    static void filter(pages::TfrmUrlListe& p, const QString& shown)
    {
        const int i = p.ComboFilter->findText(shown);
        p.ComboFilter->setCurrentIndex(i);
        emit p.ComboFilter->activated(i);
    }
};

TEST_F(PickersTest, CategoryBrowserInsertsTheCategoryMacro)
{
    auto f = edit();
    f->btnKat->click();
    pages::TfrmKatListe* picker = f->KatListe();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(f->FKatListeCreated);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Category Browser"));
    // By name: All, Boats, Cars.
    picker->tblKat->Last();
    // The last row by name is Cars, number 7. With nothing else chosen in the picker, the macro
    // carries h2 and ul.
    picker->SpeedButton1->click();
    f->Save1Click();
    EXPECT_EQ(stored(), QStringLiteral("<<CatID=7, h2, ul, Cars>>\r\ntext"));
    // Closing only hides; the second use shows the same window on the same row.
    picker->SpeedButton2->click();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(picker->tblKat->Active());
    f->KategoriListe1->trigger();
    EXPECT_EQ(f->KatListe(), picker);
    EXPECT_TRUE(picker->tblKat->Active());
    // Closing the editor ends its picker too, and the global pointer is null again. The local
    // picker pointer must not be used from here on.
    f->close();
    EXPECT_EQ(pages::frmKatListe, nullptr);
    // Its placement is kept in the program's ini file.
    EXPECT_FALSE(vcl::TIniFile(folder.IniFile()).ReadString("frmKatListe", "PlaceNormPosR", QString()).isEmpty());
}

// Opens both pickers with no stored placement for three editor positions, and checks where they
// land against the editor's frame, its controls, its text and the screen.
TEST_F(PickersTest, APickerFirstOpensBesideVnEditAndNeverOverItsControls)
{
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        QRect editor;
        bool beside; // there is room beside it
    };
    const Case cases[] = {
        {"room on the right", QRect(screen.topLeft(), QSize(300, 300)), true},
        {"room on the left only", QRect(screen.right() - 299, screen.top(), 300, 300), true},
        {"no room beside it", screen, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        {
            // Closing the editor in the previous round stored the pickers' placement, which would
            // be restored in place of a first opening. The block ends the ini object before the
            // editor is made.
            vcl::TIniFile ini(folder.IniFile());
            ini.EraseSection(QStringLiteral("frmKatListe"));
            ini.EraseSection(QStringLiteral("frmUrlListe"));
        }
        auto f = edit();
        f->setGeometry(k.editor);
        // Lets the new geometry take effect before the frame and the memo are measured.
        QCoreApplication::processEvents();
        // The menu bar and the tool bar, from the window's top down to the text.
        const QRect controls(f->frameGeometry().topLeft(),
                             QPoint(f->frameGeometry().right(), f->MemoData->mapToGlobal(QPoint(0, 0)).y() - 1));
        // The viewport is the memo's inside without its scroll bars, which is the area a picker
        // may cover.
        const QWidget* textArea = f->MemoData->viewport();
        const QRect text(textArea->mapToGlobal(QPoint(0, 0)), textArea->size());
        f->btnKat->click();
        f->btnUrlListe->click();
        // The list's type is spelled out because the two pickers are of different classes, from
        // which no common element type would be deduced.
        for (QWidget* picker : std::initializer_list<QWidget*>{f->KatListe(), f->UrlListe()}) {
            SCOPED_TRACE(picker->objectName().toStdString());
            const QRect place = picker->frameGeometry();
            EXPECT_FALSE(place.intersects(controls)) << place.x() << "," << place.y();
            EXPECT_EQ(place.intersects(f->frameGeometry()), !k.beside) << place.x() << "," << place.y();
            // Over the editor, only over its text, not its scroll bars.
            if (!k.beside) {
                EXPECT_TRUE(text.contains(place)) << place.x() << "," << place.y() << " " << place.height();
            }
            EXPECT_TRUE(screen.contains(place)) << place.x() << "," << place.y() << " " << place.width() << "x"
                                                << place.height();
        }
        f->close();
    }
}

TEST_F(PickersTest, CategoryBrowserWithNoCategoriesInsertsNothing)
{
    // With an empty table there is no current category, so choosing must leave the text row out of
    // editing.
    sql("DELETE FROM KATEGORI");
    auto f = edit();
    f->btnKatClick();
    f->KatListe()->SpeedButton1Click();
    EXPECT_FALSE(f->Editing());
}

TEST_F(PickersTest, UrlBrowserFiltersByTheShownCategory)
{
    auto f = edit();
    f->btnUrlListe->click();
    pages::TfrmUrlListe* picker = f->UrlListe();
    ASSERT_NE(picker, nullptr);
    // The first "All" is the filter's own entry with value 0, the second is category 5.
    EXPECT_EQ(picker->ComboFilter->Items(), (QStringList{"All", "All", "Boats", "Cars"}));
    EXPECT_EQ(picker->ComboFilter->Values.first(), QStringLiteral("0"));
    EXPECT_EQ(picker->ComboFilter->currentText(), QStringLiteral("All"));
    // Once per category; a link in no category is not listed.
    EXPECT_EQ(names(*picker), (QStringList{"Alpha", "beta Max", "beta Max", "Gamma"}));
    filter(*picker, QStringLiteral("Boats"));
    EXPECT_EQ(names(*picker), (QStringList{"beta Max", "Gamma"}));
    // A category named "All" lists every link.
    picker->ComboFilter->setCurrentIndex(1);
    emit picker->ComboFilter->activated(1);
    EXPECT_EQ(names(*picker).size(), 4);
    filter(*picker, QStringLiteral("Cars"));
    // Cars lists Alpha and beta Max, so one step from the first row reaches link 2.
    picker->qryUrl->Next();
    picker->SpeedButton2->click();
    f->Save1Click();
    EXPECT_EQ(stored(), QStringLiteral("<<UrlID=2, beta Max>>\r\ntext"));
    // Hidden and shown again: the same filter.
    picker->SpeedButton3->click();
    // Hiding closes the query, and showing the window again reopens it with the filter still
    // applied.
    EXPECT_FALSE(picker->qryUrl->Active());
    f->btnUrlListe->click();
    EXPECT_EQ(picker->ComboFilter->currentText(), QStringLiteral("Cars"));
    EXPECT_EQ(names(*picker), (QStringList{"Alpha", "beta Max"}));
    f->close();
    EXPECT_EQ(pages::frmUrlListe, nullptr);
}

// Unfiltered, the rows are Alpha, beta Max, beta Max and Gamma, numbered 1 to 4, and the checks
// follow the current row through them.
TEST_F(PickersTest, UrlBrowserFindIgnoresCaseAndStopsAtTheEnd)
{
    auto f = edit();
    f->btnUrlListeClick();
    pages::TfrmUrlListe* picker = f->UrlListe();
    picker->SpeedButton1->click();
    EXPECT_TRUE(picker->FindDialog1->isVisible());
    picker->FindDialog1->SetFindText(QStringLiteral("MAX"));
    picker->FindDialog1->btnFindNext->click();
    EXPECT_EQ(picker->qryUrl->RecNo(), 2);
    // The search starts after the current row.
    picker->FindDialog1->btnFindNext->click();
    EXPECT_EQ(picker->qryUrl->RecNo(), 3);
    // The search must leave the data source enabled, since a disabled one no longer passes the
    // current row on to its controls.
    EXPECT_TRUE(picker->dsUrl->Enabled());
    // Nothing further: the last row is current.
    picker->FindDialog1->btnFindNext->click();
    EXPECT_EQ(picker->qryUrl->RecNo(), 4);
    // Searching up from row 4 reaches row 1, because "pha" is matched inside "Alpha" and not just
    // at the start of a name.
    picker->FindDialog1->rbUp->setChecked(true);
    picker->FindDialog1->SetFindText(QStringLiteral("pha"));
    picker->FindDialog1->btnFindNext->click();
    EXPECT_EQ(picker->qryUrl->RecNo(), 1);
    // The search that ran out of rows showed no message either.
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
}

} // namespace
