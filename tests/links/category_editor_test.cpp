// The category editor on its own and through the Url Manager's Categories command.
#include "links/category_editor.h"

#include "url_manager_fixture.h"

#include "components/bcombo.h"
#include "components/valcombo.h"
#include "db/field.h"
#include "db/table.h"
#include "dbctrls/dbgrid.h"
#include "dbctrls/dbnavigator.h"
#include "support/modal.h"
#include "support/raw_sql.h"
#include "support/scripted.h"
#include "vcl/dialogs.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using links_test::UrlManagerTest;
using CategoryEditorTest = UrlManagerTest;

// Collects the names in the table's current order, which is what the order checks rely on. The
// walk leaves the cursor at the end, so a caller must seek its record afterwards.
QStringList names(db::TTable& t)
{
    QStringList out;
    for (t.First(); !t.Eof(); t.Next())
        out << t.FieldByName(QStringLiteral("Kategori"))->AsString();
    return out;
}

TEST_F(CategoryEditorTest, ListsInNameOrderAndGuardsCategoriesInUse)
{
    // Category 5 is chosen by a Quick Links page but holds no URL.
    sql(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (5, 'Chosen');"
                       "INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (1, 5)"));
    links::TdlgKategori d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Categories"));
    EXPECT_EQ(d.size(), QSize(278, 251));
    EXPECT_EQ(names(*d.tblKat), (QStringList{"Books", "Chosen", "Empty", "News", "Unsorted"}));
    EXPECT_FALSE(d.tblKat->FieldByName(QStringLiteral("KatID"))->Visible());
    EXPECT_FALSE(d.DBNavigator->IsButtonVisible(dbctrls::nbEdit));
    EXPECT_FALSE(d.DBNavigator->IsButtonVisible(dbctrls::nbPost));

    // Unsorted (1) is where new URLs go; it holds none of them here.
    sql(QStringLiteral("DELETE FROM GRUPPE WHERE KatID = 1"));
    const struct {
        const char* name;
        const char* refusal; // none: deleted
    } cases[] = {{"Books", "Category is not empty, can not delete."},
                 {"Unsorted", "This is the default category for new Urls, can not delete."},
                 {"Empty", nullptr},
                 {"Chosen", nullptr}};
    for (const auto& c : cases) {
        const bool deleted = !c.refusal;
        support::Scripted().Reset();
        ASSERT_TRUE(d.tblKat->FindKey({QLatin1String(c.name)}));
        support::Scripted().PushAnswer(vcl::mrOk); // the navigator's question
        d.DBNavigator->Button(dbctrls::nbDelete)->click();
        QStringList expected{QStringLiteral("Delete record?")};
        if (!deleted)
            expected << QLatin1String(c.refusal);
        EXPECT_EQ(support::Scripted().Texts(), expected) << c.name;
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM KATEGORI WHERE Kategori = '%1'").arg(QLatin1String(c.name))),
                  deleted ? 0 : 1)
            << c.name;
        if (!deleted) {
            EXPECT_EQ(support::Scripted().Boxes.last().Type, vcl::mtCustom); // a plain box
        }
    }
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE KatID = 2")), 2);
}

TEST_F(CategoryEditorTest, ClosingStoresTheNameBeingEditedAndAddsInOrder)
{
    {
        links::TdlgKategori d;
        d.show();
        ASSERT_TRUE(d.tblKat->FindKey({QStringLiteral("News")}));
        // The new name is left unposted on purpose: the Insert button has to store the pending
        // edit before it opens a new row, which the query after it proves.
        d.tblKat->Edit();
        d.tblKat->FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Journals"));
        d.DBNavigator->BtnClick(dbctrls::nbInsert);
        EXPECT_EQ(text(QStringLiteral("SELECT Kategori FROM KATEGORI WHERE KatID = 3")), QStringLiteral("Journals"));
        d.tblKat->FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Art"));
        d.tblKat->Post();
        EXPECT_EQ(d.tblKat->RecNo(), 1); // stored at its place in name order
        // The last record is Unsorted, which this edit turns into Zebra. Nothing posts it here, so
        // closing through the button has to.
        d.tblKat->Last();
        d.tblKat->Edit();
        d.tblKat->FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Zebra"));
        d.SpeedButton1->click();
        EXPECT_FALSE(d.isVisible());
        // The dialog closes its table as well as its window.
        EXPECT_FALSE(d.tblKat->Active());
    }
    // Read straight from the database once the dialog is gone: News has become Journals, Unsorted
    // has become Zebra, and Art is new.
    EXPECT_EQ(support::SqlColumn(folder.Database(), QStringLiteral("SELECT Kategori FROM KATEGORI ORDER BY Kategori")),
              (QStringList{"Art", "Books", "Empty", "Journals", "Zebra"}));
}

TEST_F(CategoryEditorTest, TheKeysGoToTheGridAlsoAfterInsert)
{
    {
        links::TdlgKategori d;
        d.show();
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_TRUE(d.DBGrid1->hasFocus());
        QTest::mouseClick(d.DBNavigator->Button(dbctrls::nbInsert), Qt::LeftButton);
        EXPECT_EQ(d.tblKat->State(), db::dsInsert);
        ASSERT_TRUE(d.DBGrid1->isAncestorOf(QApplication::focusWidget()) || d.DBGrid1->hasFocus());
        // The blank is part of the name; it presses no button.
        for (QChar c : QStringLiteral("Web sites"))
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        EXPECT_TRUE(d.isVisible());
        d.SpeedButton1->click();
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM KATEGORI WHERE Kategori = 'Web sites'")), 1);
}

TEST_F(CategoryEditorTest, CancelDropsANewRow)
{
    links::TdlgKategori d;
    d.DBNavigator->BtnClick(dbctrls::nbInsert);
    d.tblKat->FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Never"));
    // Cancelling comes before closing, since closing would store a row still being edited. The
    // count stays at the fixture's four categories.
    d.DBNavigator->BtnClick(dbctrls::nbCancel);
    d.close();
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM KATEGORI")), 4);
}

TEST_F(CategoryEditorTest, TheUrlManagerTakesTheChangesIntoItsLists)
{
    open();
    chooseFilter(QStringLiteral("Empty")); // index 2
    // Prepared before the click below, because the click opens the dialog modally and does not
    // return until it is closed. The cast relies on the category editor being the dialog that this
    // click opens.
    support::WhenModal edit([](QWidget* dialog) {
        auto* d = static_cast<links::TdlgKategori*>(dialog);
        d->tblKat->Append();
        d->tblKat->FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Art"));
        d->tblKat->Post();
        ASSERT_TRUE(d->tblKat->FindKey({QStringLiteral("Unsorted")}));
        d->tblKat->Edit();
        d->tblKat->FieldByName(QStringLiteral("Kategori"))->SetAsString(QStringLiteral("Misc"));
        // Ends the modal loop, which lets the click return and the Url Manager refresh its lists.
        d->close();
    });
    w->SpeedCat->click();
    EXPECT_TRUE(edit.Ran());
    QStringList filter;
    for (int i = 0; i < w->ComboFilter->count(); ++i)
        filter << w->ComboFilter->itemText(i);
    // Both changes show up in name order. Art comes in ahead of Books, so position 2, which was
    // Empty, is now Books.
    EXPECT_EQ(filter, (QStringList{"All", "Art", "Books", "Empty", "Misc", "News"}));
    // The drop-down offers the same categories without "All", which is a filter choice and no
    // category to store.
    EXPECT_EQ(w->DBLookupCombo1->Items(), filter.mid(1));
    // The filter keeps its position, which now stands for another category; the list is not rebuilt.
    EXPECT_EQ(w->ComboFilter->currentText(), QStringLiteral("Books"));
    EXPECT_TRUE(listRows().isEmpty());
}

} // namespace
