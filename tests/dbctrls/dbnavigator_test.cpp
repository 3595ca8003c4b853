/*
 * Tests of a row of buttons that drives a dataset through its data source. Clicks reach the
 * dataset as moves, inserts, edits, posts, cancels and deletes; its state and position come back
 * as the set of enabled buttons. The fixture's query is live, sorted by title and starts closed,
 * so tests that need rows add them and then open it. The delete question takes its answer from a
 * script, which must hold that answer before the click.
 */
#include "dbctrls/dbnavigator.h"
#include "dbctrls_fixture.h"
#include "db/query.h"
#include "support/scripted.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace dbctrls;

class DBNavigatorTest : public dbctrls_test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        query.DatabaseName = QStringLiteral("Link");
        query.RequestLive = true;
        query.SQL = QStringList{QStringLiteral("Select * from SIDE order by Title")};
        source.SetDataSet(&query);
        nav.SetDataSource(&source);
    }

    // The enabled buttons, as a string of their initials: First Prior Next Last Insert Delete
    // Edit Post Cancel Refresh.
    std::string enabled() const
    {
        // Indexed by the button's enum value, so the order must match TNavigateBtn. Post is
        // written O because P stands for Prior.
        static const char letters[] = "FPNLIDEOCR";
        std::string out;
        for (int b = 0; b < NavigateBtnCount; ++b)
            out += nav.Button(TNavigateBtn(b))->isEnabled() ? letters[b] : '-';
        return out;
    }

    // Reads the current row, so it tells where a click has moved the cursor.
    QString title() { return query.FieldByName(QStringLiteral("Title"))->AsString(); }

    // Destroyed from the bottom up: the navigator goes before the source it is bound to, and the
    // source before the query.
    db::TQuery query;
    db::TDataSource source;
    TDBNavigator nav;
};

TEST_F(DBNavigatorTest, ButtonsFollowTheStateAndPosition)
{
    EXPECT_EQ(enabled(), "----------");
    query.Open();
    // Without rows there is nowhere to move and nothing to delete, but inserting, editing and
    // refreshing are still offered.
    EXPECT_EQ(enabled(), "----I-E--R") << "empty";
    query.Close();

    addPages(3);
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* buttons;
    };
    // Each case goes on from the state the one before it left, so their order is fixed. Editing on
    // the first row gives "--NLID-OCR": no way back, Edit off, Post and Cancel on.
    const Case cases[] = {
        {"opened on the first row", [&] { query.Open(); }, "--NLIDE--R"},
        {"in the middle", [&] { query.Next(); }, "FPNLIDE--R"},
        {"at the last row", [&] { query.Last(); }, "FP--IDE--R"},
        {"back at the first", [&] { query.First(); }, "--NLIDE--R"},
        {"editing", [&] { query.Edit(); }, "--NLID-OCR"},
        {"inserting", [&] { query.Cancel(); query.Insert(); }, "FPNLID-OCR"},
        {"source switched off", [&] { query.Cancel(); source.SetEnabled(false); }, "----------"},
        // The cancelled insert left the cursor off the beginning.
        {"source on again", [&] { source.SetEnabled(true); }, "FPNLIDE--R"},
        {"closed", [&] { query.Close(); }, "----------"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.act();
        EXPECT_EQ(enabled(), k.buttons);
    }
}

TEST_F(DBNavigatorTest, ButtonsMoveAndChangeRows)
{
    addPages(3);
    query.Open();
    nav.Button(nbLast)->click();
    EXPECT_EQ(title(), QStringLiteral("Page 003"));
    nav.Button(nbPrior)->click();
    EXPECT_EQ(title(), QStringLiteral("Page 002"));
    nav.Button(nbFirst)->click();
    EXPECT_EQ(title(), QStringLiteral("Page 001"));
    nav.Button(nbNext)->click();
    EXPECT_EQ(title(), QStringLiteral("Page 002"));

    nav.Button(nbInsert)->click();
    EXPECT_EQ(query.State(), db::dsInsert);
    nav.Button(nbCancel)->click();
    EXPECT_EQ(query.State(), db::dsBrowse);
    nav.Button(nbEdit)->click();
    query.FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Page 002b"));
    nav.Button(nbPost)->click();
    EXPECT_EQ(query.State(), db::dsBrowse);
    EXPECT_EQ(title(), QStringLiteral("Page 002b"));
    // None of the clicks above may raise a question; a box shown on the way would be recorded
    // here.
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
}

TEST_F(DBNavigatorTest, DeleteAsksWhenToldTo)
{
    addPages(4);
    query.Open();
    struct Case {
        bool confirm;
        int answer; // -1: no question expected
        int rowsAfter;
    };
    // The row counts carry over: 4 after Cancel, 3 after Ok, 2 after the delete without a
    // question.
    for (const Case k : {Case{true, vcl::mrCancel, 4}, Case{true, vcl::mrOk, 3}, Case{false, -1, 2}}) {
        SCOPED_TRACE(k.rowsAfter);
        // Starts the pass with no recorded boxes, so the count below belongs to this click alone.
        support::Scripted().Reset();
        if (k.answer >= 0)
            support::Scripted().PushAnswer(k.answer);
        nav.ConfirmDelete = k.confirm;
        nav.Button(nbDelete)->click();
        if (k.answer >= 0) {
            ASSERT_EQ(support::Scripted().Boxes.size(), 1);
            EXPECT_EQ(support::Scripted().Boxes[0].Text, QStringLiteral("Delete record?"));
            EXPECT_EQ(support::Scripted().Boxes[0].Caption, QStringLiteral("Confirm"));
            EXPECT_EQ(support::Scripted().Boxes[0].Buttons, vcl::mbOKCancel);
        } else {
            EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
        }
        EXPECT_EQ(query.RecordCount(), k.rowsAfter);
    }
}

TEST_F(DBNavigatorTest, VisibleButtonsShareTheWidthAndCarryTheirHints)
{
    nav.SetVisibleButtons({nbInsert, nbDelete, nbCancel});
    // Two hints cover the first two buttons; Insert and Cancel, further along, keep their built-in
    // texts.
    nav.SetHints({QStringLiteral("First record"), QStringLiteral("Previous record")});
    nav.resize(76, 25);
    nav.show();
    EXPECT_FALSE(nav.Button(nbFirst)->isVisibleTo(&nav));
    EXPECT_TRUE(nav.Button(nbInsert)->isVisibleTo(&nav));
    // 76 / 3 is 25 with 1 left over: the three visible buttons start at 0, 25 and 50, and the last
    // one is 26 wide, so no gap stays at the right edge.
    EXPECT_EQ(nav.Button(nbInsert)->geometry(), QRect(0, 0, 25, 25));
    EXPECT_EQ(nav.Button(nbDelete)->geometry(), QRect(25, 0, 25, 25));
    EXPECT_EQ(nav.Button(nbCancel)->geometry(), QRect(50, 0, 26, 25));
    EXPECT_EQ(nav.Button(nbPrior)->toolTip(), QStringLiteral("Previous record"));
    EXPECT_EQ(nav.Button(nbInsert)->toolTip(), QStringLiteral("Insert record"));
    EXPECT_EQ(nav.Button(nbCancel)->toolTip(), QStringLiteral("Cancel edit"));
}

} // namespace
