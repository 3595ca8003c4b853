// The Quick Links editor on the real main window: opening new and stored templates, the dual
// list, the separator choice, OK and closing without it, and the New separator dialog.
#include "editor_fixture.h"

#include "components/bcombo.h"
#include "components/sorted_list.h"
#include "components/spin_edit.h"
#include "dbctrls/dbcheckbox.h"
#include "dbctrls/dbedit.h"
#include "dbctrls/dbradiogroup.h"
#include "pages/new_separator.h"
#include "pages/quick_links_editor.h"
#include "support/modal.h"
#include "vcl/application.h"
#include "vcl/exceptions.h"

#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>

namespace {

using pages::TfrmTemplate;

// Runs the editor against a main window and checks both the controls and the rows it leaves. The
// four category ids follow neither the names nor the order of insertion: by name they read 9, 4,
// 7, 3. A result in that order can therefore only come from sorting by name, and the lower-case
// "boats" between Art and Cars shows that case is ignored.
class QuickLinksEditorTest : public editor_test::EditorTest {
protected:
    QuickLinksEditorTest()
    {
        sql("INSERT INTO KATEGORI (KatID, Kategori) VALUES (7, 'Cars'), (4, 'boats'), (9, 'Art'), (3, 'Dogs')");
    }
    QString templateRow(int id)
    {
        // Joins the row to one text in the order Index, ListeType, Head, Skille, Mail, Heading,
        // ListeInd. In SQL a NULL in one column makes the whole text NULL. Index is quoted because
        // it is an SQL keyword.
        return text(QStringLiteral("SELECT \"Index\" || ',' || ListeType || ',' || Head || ',' || Skille || ',' || Mail "
                                   "|| ',' || Heading || ',' || ListeInd FROM TEMPLATE WHERE ID = %1")
                        .arg(id));
    }
    QStringList chosen(int id)
    {
        // Sorting by rowid gives the rows in the order they were inserted, which is the order in
        // which OK wrote the categories.
        return column(QStringLiteral("SELECT CatID FROM CAT2TMPT WHERE TmpltID = %1 ORDER BY rowid").arg(id));
    }
    QString kind(int id) { return text(QStringLiteral("SELECT Edit FROM SIDE WHERE Id = %1").arg(id)); }
    // Replaces the selection with the entries whose text equals one of the names, case included.
    // Entries sharing a name are all selected, and a name that is not in the list is passed over.
    static void pick(components::TSortedListBox* list, std::initializer_list<const char*> names)
    {
        list->clearSelection();
        for (const char* n : names)
            for (int i = 0; i < list->Count(); ++i)
                if (list->Strings(i) == QLatin1String(n))
                    list->SetSelected(i, true);
    }
};

// The radio groups count from 0 while the table holds other numbers: a heading index of 0 is
// stored as Head 2, and a list index of 1 as ListeType 2. The row written from untouched defaults,
// "3,2,2,53,1,Lost,1" in a later test, shows the same mapping.
TEST_F(QuickLinksEditorTest, ANewPageOpensWithTheDefaults)
{
    addPage(1, "Home", 0);
    open();
    {
        TfrmTemplate f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral(" Quick Links - Home"));
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->tblTmplt->State(), db::dsInsert);
        EXPECT_EQ(f.dbeHead->text(), QStringLiteral("Home"));
        EXPECT_EQ(f.seTmplt->value(), 3);
        EXPECT_TRUE(f.dbcbTmplt->isChecked());
        EXPECT_EQ(f.dbrgHead->ItemIndex(), 0);
        EXPECT_TRUE(f.dbcbItems->isChecked());
        EXPECT_TRUE(f.dbrgLst->isEnabled());
        EXPECT_EQ(f.dbrgLst->ItemIndex(), 1);
        EXPECT_EQ(f.SrcList->Items(), (QStringList{"Art", "boats", "Cars", "Dogs"}));
        EXPECT_EQ(f.DstList->Count(), 0);
        EXPECT_TRUE(f.IncludeBtn->isEnabled());
        EXPECT_TRUE(f.IncAllBtn->isEnabled());
        EXPECT_FALSE(f.ExcludeBtn->isEnabled());
        EXPECT_FALSE(f.ExAllBtn->isEnabled());
        EXPECT_EQ(f.cbHtml->currentText(), QStringLiteral("Line and top link"));
        EXPECT_EQ(f.cbHtml->SelectedValue(), QStringLiteral("53"));
        EXPECT_EQ(f.cbHtml->count(), 6); // the shipped separators
        // The checks on the main window and the tables come after the block, when the editor has
        // been both rejected and destroyed.
        f.reject();
    }
    // Cancel wrote nothing and gave the main window back.
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->tblTmplt->Active());
    EXPECT_EQ(text("SELECT count(*) FROM TEMPLATE"), QStringLiteral("0"));
    EXPECT_EQ(kind(1), QStringLiteral("0"));
}

TEST_F(QuickLinksEditorTest, OkStoresTemplateCategoriesInNameOrderAndTheKind)
{
    addPage(1, "Home", 0);
    open();
    TfrmTemplate f;
    // Boats and Dogs stand at 1 and 3 of Art, boats, Cars, Dogs. Once they are gone, position 1
    // holds Cars, so that is where the selection lands.
    pick(f.SrcList, {"Dogs", "boats"});
    f.IncludeBtnClick();
    EXPECT_EQ(f.DstList->Items(), (QStringList{"boats", "Dogs"}));
    EXPECT_EQ(f.SrcList->Items(), (QStringList{"Art", "Cars"}));
    // The entry that took the place of the first moved one is selected.
    EXPECT_EQ(f.GetFirstSelection(f.SrcList), 1);
    EXPECT_EQ(f.SrcList->Strings(1), QStringLiteral("Cars"));
    EXPECT_TRUE(f.ExcludeBtn->isEnabled());
    pick(f.SrcList, {"Art"});
    f.IncludeBtnClick();
    // The spin edit starts at the default 3, so two steps give the 5 that is expected in the
    // stored row.
    f.seTmplt->stepBy(2);
    f.dbrgHead->Button(2)->click();
    f.dbcbTmplt->click();
    // setText emits no textEdited signal, so it only empties the box; the new heading is typed key
    // by key to arrive as a user's input.
    f.dbeHead->setText(QString());
    QTest::keyClicks(f.dbeHead, QStringLiteral("Links"));
    f.cbHtml->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it to have the choice taken over.
    emit f.cbHtml->activated(0);
    const QString firstSeparator = f.cbHtml->SelectedValue();
    f.OKBtnClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // Art was moved last but comes first: the rows follow the sorted right-hand list, Art 9, boats
    // 4, Dogs 3, and not the order of the clicks.
    EXPECT_EQ(chosen(1), (QStringList{"9", "4", "3"}));
    EXPECT_EQ(templateRow(1), QStringLiteral("5,2,4,%1,0,Links,1").arg(firstSeparator));
    EXPECT_EQ(kind(1), QStringLiteral("2"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->tblTmplt->Active());
    // The main window offers the Quick Links tools now.
    EXPECT_TRUE(w->Change1->isEnabled());
}

TEST_F(QuickLinksEditorTest, AStoredTemplateOpensWithItsValuesAndCancelKeepsThem)
{
    addPage(2, "Stored", 2);
    sql("INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd) "
        "VALUES (2, 6, 3, 4, 51, 0, 'Kept', 0)");
    // The third row belongs to template 5. It checks that the lists are filtered by page, so Art
    // must stay on the available side.
    sql("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (2, 7), (2, 3), (5, 9)");
    open();
    {
        TfrmTemplate f;
        EXPECT_EQ(w->tblTmplt->State(), db::dsEdit);
        EXPECT_EQ(f.DstList->Items(), (QStringList{"Cars", "Dogs"}));
        EXPECT_EQ(f.SrcList->Items(), (QStringList{"Art", "boats"}));
        EXPECT_EQ(f.seTmplt->value(), 6);
        EXPECT_FALSE(f.dbcbTmplt->isChecked());
        // Head 4 shows as index 2 and ListeType 3 also as index 2, since the first group starts at
        // 2 and the second at 1.
        EXPECT_EQ(f.dbrgHead->ItemIndex(), 2);
        EXPECT_EQ(f.dbrgLst->ItemIndex(), 2);
        // Stored with the list off: the list kind is not offered.
        EXPECT_FALSE(f.dbcbItems->isChecked());
        EXPECT_FALSE(f.dbrgLst->isEnabled());
        f.dbcbItems->click();
        EXPECT_TRUE(f.dbrgLst->isEnabled());
        f.dbcbItems->click();
        EXPECT_FALSE(f.dbrgLst->isEnabled());
        EXPECT_EQ(f.cbHtml->currentText(), QStringLiteral("Line"));
        // Both the lists and a bound field are changed before closing, so the unchanged rows below
        // show that neither kind of edit leaks out without OK.
        f.ExcAllBtnClick();
        f.seTmplt->stepBy(1);
        f.close(); // the system menu
    }
    EXPECT_EQ(templateRow(2), QStringLiteral("6,3,4,51,0,Kept,0"));
    EXPECT_EQ(chosen(2), (QStringList{"7", "3"}));
    EXPECT_EQ(kind(2), QStringLiteral("2"));
}

// The page is marked as Quick Links but has no TEMPLATE row, so the editor goes by the missing row
// and inserts. The leftover category 7 is not shown, and OK must remove it rather than add 9
// beside it.
TEST_F(QuickLinksEditorTest, AQuickLinksPageWithoutTemplateOpensAsNewAndOkReplacesItsCategories)
{
    addPage(2, "Lost", 2);
    sql("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (2, 7)");
    open();
    TfrmTemplate f;
    EXPECT_EQ(w->tblTmplt->State(), db::dsInsert);
    EXPECT_EQ(f.DstList->Count(), 0);
    pick(f.SrcList, {"Art"});
    f.IncludeBtnClick();
    f.OKBtnClick();
    EXPECT_EQ(chosen(2), (QStringList{"9"}));
    EXPECT_EQ(templateRow(2), QStringLiteral("3,2,2,53,1,Lost,1"));
}

TEST_F(QuickLinksEditorTest, CategoriesOfTheSameNameKeepTheirOwnIds)
{
    sql("INSERT INTO KATEGORI (KatID, Kategori) VALUES (5, 'News'), (6, 'News'), (8, 'news')");
    addPage(1, "Home", 0);
    open();
    {
        TfrmTemplate f;
        // "News" selects both entries of that name, 5 and 6, and "news" adds 8. The names alone
        // cannot tell them apart, so each entry has to carry its id through every move.
        pick(f.SrcList, {"News", "news"});
        f.IncludeBtnClick();
        EXPECT_EQ(f.DstList->Items(), (QStringList{"News", "News", "news"}));
        f.OKBtnClick();
    }
    EXPECT_EQ(chosen(1), (QStringList{"5", "6", "8"}));
    // Reopened, moved out and back in with the move-all buttons: still each its own.
    TfrmTemplate f;
    EXPECT_EQ(f.DstList->Items(), (QStringList{"News", "News", "news"}));
    f.ExcAllBtnClick();
    pick(f.SrcList, {"Art"});
    f.IncludeBtnClick();
    f.ExcludeBtnClick();
    f.IncAllBtnClick();
    f.OKBtnClick();
    // By name the full list is Art 9, boats 4, Cars 7, Dogs 3, followed by the three news entries,
    // which still stand in the order 5, 6, 8.
    EXPECT_EQ(chosen(1), (QStringList{"9", "4", "7", "3", "5", "6", "8"}));
}

TEST_F(QuickLinksEditorTest, DualListEdgeCases)
{
    addPage(1, "Home", 0);
    open();
    TfrmTemplate f;
    // Nothing selected: nothing moves, the first available entry is selected.
    f.SrcList->clearSelection();
    f.IncludeBtnClick();
    EXPECT_EQ(f.DstList->Count(), 0);
    EXPECT_TRUE(f.SrcList->Selected(0));
    EXPECT_EQ(f.GetFirstSelection(f.SrcList), 0);
    // The last entry moved: the selection stays on the new last one.
    pick(f.SrcList, {"Dogs"});
    // Dogs was at index 3 and three entries remain, so the selection is held at the new last
    // index, 2.
    f.IncludeBtnClick();
    EXPECT_EQ(f.GetFirstSelection(f.SrcList), 2);
    f.IncAllBtnClick();
    EXPECT_EQ(f.DstList->Items(), (QStringList{"Art", "boats", "Cars", "Dogs"}));
    EXPECT_FALSE(f.IncludeBtn->isEnabled());
    EXPECT_FALSE(f.IncAllBtn->isEnabled());
    EXPECT_EQ(f.GetFirstSelection(f.SrcList), -1);
    // Double-click moves back.
    pick(f.DstList, {"Cars"});
    // The signal is emitted directly in place of a mouse event. Item 2 is Cars in the list Art,
    // boats, Cars, Dogs.
    emit f.DstList->itemDoubleClicked(f.DstList->item(2));
    EXPECT_EQ(f.SrcList->Items(), (QStringList{"Cars"}));
    f.ExcAllBtnClick();
    EXPECT_EQ(f.SrcList->Items(), (QStringList{"Art", "boats", "Cars", "Dogs"}));
    EXPECT_FALSE(f.ExAllBtn->isEnabled());
    f.reject();
}

TEST_F(QuickLinksEditorTest, NoCategoriesGivesEmptyListsAndOkWritesNone)
{
    sql("DELETE FROM KATEGORI");
    addPage(2, "Stored", 2);
    sql("INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd) "
        "VALUES (2, 6, 3, 4, 51, 0, 'Kept', 0)");
    // This link points to a category that no longer exists. It cannot appear in either list, yet
    // OK still clears it, because the page's links are replaced as a whole.
    sql("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (2, 7)");
    open();
    TfrmTemplate f;
    for (QPushButton* b : {f.IncludeBtn, f.IncAllBtn, f.ExcludeBtn, f.ExAllBtn})
        EXPECT_FALSE(b->isEnabled());
    f.OKBtnClick();
    EXPECT_TRUE(chosen(2).isEmpty());
}

TEST_F(QuickLinksEditorTest, SameNamedSeparatorsShowTheFirstAndStoreTheChosenOnesId)
{
    sql("INSERT INTO HTML (ID, KatID, Name, Html, Type) VALUES (70, 12, 'Line', '<hr width=1>', 1)");
    addPage(2, "Stored", 2);
    sql("INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd) "
        "VALUES (2, 6, 3, 4, 70, 0, 'Kept', 0)");
    open();
    TfrmTemplate f;
    const int first = f.cbHtml->findText(QStringLiteral("Line"));
    // The stored separator is 70, but the combo finds its entry by name and so stops at the first
    // "Line", which has id 51.
    EXPECT_EQ(f.cbHtml->ItemIndex(), first);
    EXPECT_EQ(f.cbHtml->SelectedValue(), QStringLiteral("51"));
    int second = -1;
    // Values runs parallel to the entries of the combo and holds their ids, so the second "Line"
    // can only be found there and not by its text.
    for (int i = 0; i < f.cbHtml->count(); ++i)
        if (f.cbHtml->Values[i] == QLatin1String("70"))
            second = i;
    ASSERT_GE(second, 0);
    f.cbHtml->setCurrentIndex(second);
    emit f.cbHtml->activated(second);
    f.OKBtnClick();
    EXPECT_EQ(text("SELECT Skille FROM TEMPLATE WHERE ID = 2"), QStringLiteral("70"));
}

// The combo has no entry for 999 and shows nothing. OK must leave the field as it was, so an empty
// display may not be written back as an empty or zero separator.
TEST_F(QuickLinksEditorTest, AMissingSeparatorSelectsNoneAndKeepsTheValue)
{
    addPage(2, "Stored", 2);
    sql("INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd) "
        "VALUES (2, 6, 3, 4, 999, 0, 'Kept', 0)");
    open();
    TfrmTemplate f;
    EXPECT_EQ(f.cbHtml->ItemIndex(), -1);
    f.OKBtnClick();
    EXPECT_EQ(text("SELECT Skille FROM TEMPLATE WHERE ID = 2"), QStringLiteral("999"));
}

TEST_F(QuickLinksEditorTest, NewSeparatorBecomesTheTemplatesSeparatorAndStaysAfterCancel)
{
    addPage(1, "Home", 0);
    open();
    {
        TfrmTemplate f;
        // Installed before the button is clicked, because the click blocks in the modal dialog
        // until the handler has closed it.
        support::WhenModal add([](QWidget* d) {
            auto* dialog = static_cast<pages::TfrmAddSkille*>(d);
            QTest::keyClicks(dialog->EditName, QStringLiteral("Stars"));
            QTest::keyClicks(dialog->EditHtml, QStringLiteral("<p>***</p>"));
            dialog->btnOk->click();
        });
        f.btnNySkl->click();
        EXPECT_EQ(f.cbHtml->currentText(), QStringLiteral("Stars"));
        const QString id = text("SELECT ID FROM HTML WHERE Name = 'Stars' AND KatID = 12 AND Type = 1");
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(f.cbHtml->SelectedValue(), id);
        // The new id goes straight into the open template record. Rejecting the editor drops that
        // record, while the HTML row has been stored by the dialog and survives.
        EXPECT_EQ(w->tblTmplt->FieldByName(QStringLiteral("Skille"))->AsString(), id);
        f.reject();
    }
    EXPECT_EQ(text("SELECT count(*) FROM HTML WHERE Name = 'Stars'"), QStringLiteral("1"));
    EXPECT_EQ(text("SELECT count(*) FROM TEMPLATE"), QStringLiteral("0"));
}

TEST_F(QuickLinksEditorTest, NewSeparatorNamedLikeAnOlderOneShowsTheOlderButStoresTheNew)
{
    addPage(1, "Home", 0);
    open();
    TfrmTemplate f;
    support::WhenModal add([](QWidget* d) {
        auto* dialog = static_cast<pages::TfrmAddSkille*>(d);
        QTest::keyClicks(dialog->EditName, QStringLiteral("Line"));
        QTest::keyClicks(dialog->EditHtml, QStringLiteral("<hr noshade>"));
        dialog->btnOk->click();
    });
    f.btnNySklClick();
    // What the combo shows and what the record holds differ here: the display is looked up by name
    // and gives 51, while the field already has the new id. OK must store the field and not
    // SelectedValue.
    EXPECT_EQ(f.cbHtml->SelectedValue(), QStringLiteral("51"));
    f.OKBtnClick();
    EXPECT_EQ(text("SELECT Skille FROM TEMPLATE WHERE ID = 1"),
              text("SELECT max(ID) FROM HTML WHERE Name = 'Line'"));
}

TEST_F(QuickLinksEditorTest, ARefusedOrCancelledSeparatorLeavesNoRowBehind)
{
    addPage(1, "Home", 0);
    open();
    TfrmTemplate f;
    const QString before = text("SELECT count(*) FROM HTML");
    support::WhenModal refuse([](QWidget* d) {
        auto* dialog = static_cast<pages::TfrmAddSkille*>(d);
        QTest::keyClicks(dialog->EditName, QStringLiteral("No text"));
        // The refusal brings up one error box and leaves the dialog open with its unsaved row, so
        // closing the dialog has to discard that row.
        dialog->btnOk->click(); // Html is required: refused, the dialog stays
        EXPECT_TRUE(dialog->isVisible());
        dialog->close();        // the system menu drops the row
    });
    f.btnNySklClick();
    EXPECT_FALSE(f.qryHtml->Active());
    EXPECT_EQ(text("SELECT count(*) FROM HTML"), before);
    ASSERT_EQ(support::Scripted().Boxes.size(), 1);
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtError);
    // Emptied so that the box from the refusal does not linger into the second half, where the
    // dialog is cancelled.
    support::Scripted().Boxes.clear();
    support::WhenModal cancel([](QWidget* d) { static_cast<pages::TfrmAddSkille*>(d)->btnCncl->click(); });
    f.btnNySklClick();
    EXPECT_EQ(text("SELECT count(*) FROM HTML"), before);
    f.reject();
}

TEST_F(QuickLinksEditorTest, IdsBeyondTheSmallIntegerFieldsAreRefusedBeforeAnythingChanges)
{
    // A page id the template tables cannot hold: the editor does not open.
    addPage(40000, "Far", 0);
    open();
    select("Far");
    // When a constructor throws, the destructor of the object does not run. The constructor must
    // therefore undo its own steps, showing the main window and closing the table. The id 40000 is
    // above 32767, the largest signed 16-bit number.
    EXPECT_THROW(TfrmTemplate{}, vcl::Exception);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->tblTmplt->Active());

    // A category id they cannot hold: OK stops before the page's categories are replaced.
    sql("INSERT INTO KATEGORI (KatID, Kategori) VALUES (40001, 'Huge')");
    addPage(2, "Stored", 2);
    sql("INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd) "
        "VALUES (2, 6, 3, 4, 51, 0, 'Kept', 0)");
    sql("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (2, 7)");
    // The page was added after the main window had been opened, so its list has to be read again
    // before the page can be selected.
    w->RefreshSide();
    select("Stored");
    TfrmTemplate f;
    f.IncAllBtnClick();
    EXPECT_THROW(f.OKBtnClick(), vcl::Exception);
    // The old link to 7 is still there: category 40001 was refused before the existing links were
    // deleted, so a failed OK does not cost the user the stored choice.
    EXPECT_EQ(chosen(2), (QStringList{"7"}));
    EXPECT_EQ(kind(2), QStringLiteral("2"));
    EXPECT_NE(f.result(), QDialog::Accepted); // the window stays for the user
    f.reject();
}

TEST_F(QuickLinksEditorTest, F1OpensTheEditorsTopicAndEscapeIsCancel)
{
    addPage(1, "Home", 0);
    open();
    {
        TfrmTemplate f;
        f.show();
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        // The key is sent to the heading box and not to the form, so this also checks that help
        // works from a control inside the editor.
        QTest::keyClick(f.dbeHead, Qt::Key_F1);
        QTextBrowser* help = vcl::Application.HelpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->source().fragment(), QStringLiteral("context-30"));
        help->close();
        QApplication::setActiveWindow(&f);
        pick(f.SrcList, {"Art"});
        f.IncludeBtnClick();
        // Escape is pressed in the list after a category has been moved, so there is an unsaved
        // change that has to be dropped.
        QTest::keyClick(f.SrcList, Qt::Key_Escape);
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(text("SELECT count(*) FROM TEMPLATE"), QStringLiteral("0"));
    EXPECT_EQ(kind(1), QStringLiteral("0"));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(QuickLinksEditorTest, MainWindowCommandOpensTheEditorOrSaysThereIsNoPage)
{
    open();
    // The handler is called directly, since this part checks its message when there is no page.
    w->sbTmpltClick();
    EXPECT_EQ(support::Scripted().Texts(), (QStringList{"No records in database"}));
    delete w;
    // Without this reset the pointer would still refer to the deleted window while the page is
    // added and the window opened again.
    w = nullptr;
    addPage(1, "Home", 0);
    open();
    EXPECT_TRUE(w->sbTmplt->isEnabled());
    bool opened = false;
    // The command runs the editor modally, so the handler is set up first. It notes the name of
    // the window and presses OK from inside the click below.
    support::WhenModal ok([&](QWidget* d) {
        opened = d->objectName() == QLatin1String("frmTemplate");
        static_cast<TfrmTemplate*>(d)->OKBtnClick();
    });
    w->sbTmplt->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(kind(1), QStringLiteral("2"));
    // The global pointer to the editor must be null again once the command returns, or later code
    // would reach a destroyed window.
    EXPECT_EQ(pages::frmTemplate, nullptr);
}

} // namespace
