// The data-aware value combo box over the membership table's KatID and Status and a category's
// name: the shown text for the stored key, storing the chosen key, and its part in the edit cycle.
#include "components/valcombo.h"

#include "db/database.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/table.h"
#include "dbctrls/dbctrls_fixture.h"
#include "support/scripted.h"
#include "win/beep.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds the chain that the tests drive: a table, a data source on it and the box bound to one
// field. A test calls open or openNames to build the chain, then acts on the box and checks the
// table, or the other way round.
class ValComboTest : public dbctrls_test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database.Execute(QStringLiteral("DELETE FROM GRUPPE"));
        // Record 1 holds key 7 and comes first by ID, so a box on KatID starts out showing News.
        // Record 2 holds key 3, which is Books.
        database.Execute(QStringLiteral("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (1, 7, 5), (2, 3, 1)"));
    }
    // Builds a new chain over GRUPPE. A further call in the same test replaces the table first,
    // while the old source and box still exist, so these have to cope with losing their dataset.
    void open(const QString& fieldName, components::TComboBoxStyle style = components::csDropDownList,
              bool readOnly = false)
    {
        table = std::make_unique<db::TTable>();
        table->DatabaseName = QStringLiteral("Link");
        table->TableName = QStringLiteral("GRUPPE.DB");
        table->IndexFieldNames = QStringLiteral("ID");
        table->ReadOnly = readOnly;
        source = std::make_unique<db::TDataSource>();
        source->SetDataSet(table.get());
        box = std::make_unique<components::TDBValueComboBox>();
        box->SetStyle(style);
        box->SetItems({QStringLiteral("Books"), QStringLiteral("News"), QStringLiteral("Tools")});
        // Values pair with items by position: a stored 3 shows Books, 7 shows News and 12 shows
        // Tools.
        box->SetValues({QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("12")});
        box->SetDataSource(source.get());
        box->SetDataField(fieldName);
        // Opened last, when the box is bound and has both lists, so the first record is shown
        // through the finished setup.
        table->Open();
    }
    // A box with an edit part over a category's name, which holds name.
    void openNames(const QString& name,
                   const QStringList& values = {QStringLiteral("b"), QStringLiteral("n"), QStringLiteral("t")})
    {
        // The name is pasted into the statement as it stands, so it must not hold an apostrophe.
        database.Execute(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (1, '%1')").arg(name));
        table = std::make_unique<db::TTable>();
        table->DatabaseName = QStringLiteral("Link");
        table->TableName = QStringLiteral("KATEGORI.DB");
        source = std::make_unique<db::TDataSource>();
        source->SetDataSet(table.get());
        // The style is left at its default here, unlike in open; the tests that type free text
        // need the edit part that comes with it.
        box = std::make_unique<components::TDBValueComboBox>();
        box->SetItems({QStringLiteral("Books"), QStringLiteral("News"), QStringLiteral("Tools")});
        box->SetValues(values);
        box->SetDataSource(source.get());
        box->SetDataField(QStringLiteral("Kategori"));
        table->Open();
    }
    // A choice with the mouse: the list selects the entry and reports it.
    void choose(int index)
    {
        box->setCurrentIndex(index);
        // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal has to
        // be sent by hand, after the index is in place.
        emit box->activated(index);
    }
    // Reads the field of the table's current record, so the answer changes when the table moves.
    int stored(const QString& field) { return table->FieldByName(field)->AsInteger(); }

    // The order of these three matters: members are destroyed in reverse, so the box goes before
    // its source and the source before its table.
    std::unique_ptr<db::TTable> table;
    std::unique_ptr<db::TDataSource> source;
    std::unique_ptr<components::TDBValueComboBox> box;
};

TEST_F(ValComboTest, ShowsTheKeysTextAndStoresTheChosenKey)
{
    open(QStringLiteral("KatID"));
    EXPECT_EQ(box->currentText(), QStringLiteral("News"));
    choose(2);
    // The choice alone has put the table into edit mode; the test never calls Edit.
    EXPECT_EQ(table->State(), db::dsEdit);
    table->Post();
    EXPECT_EQ(stored(QStringLiteral("KatID")), 12);
    EXPECT_EQ(box->currentText(), QStringLiteral("Tools"));
    table->Next();
    EXPECT_EQ(box->currentText(), QStringLiteral("Books"));
}

TEST_F(ValComboTest, AnUnknownKeyShowsNothingAndStaysUntilChanged)
{
    openNames(QStringLiteral("zz"));
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->currentText(), QString());
    // The box shows no entry at this point. An edit in which it was not touched must not write
    // that emptiness over the stored zz.
    table->Edit();
    table->Post();
    EXPECT_EQ(table->FieldByName(QStringLiteral("Kategori"))->AsString(), QStringLiteral("zz"));

    box->setFocus();
    QTest::keyClicks(box.get(), QStringLiteral("Nothing"));
    table->Post();
    // Text that was typed but matches no item has no key to store, so the field becomes null.
    EXPECT_TRUE(table->FieldByName(QStringLiteral("Kategori"))->IsNull());
}

TEST_F(ValComboTest, TypedTextIsMatchedWithoutRegardToCase)
{
    openNames(QStringLiteral("zz"));
    box->setFocus();
    QTest::keyClicks(box.get(), QStringLiteral("tOOLS"));
    // No focus change comes before this: Post itself has to fetch the typed text from the box. It
    // matches Tools, whose key is t.
    table->Post();
    EXPECT_EQ(table->FieldByName(QStringLiteral("Kategori"))->AsString(), QStringLiteral("t"));
}

TEST_F(ValComboTest, NewListsShowTheCurrentKeyAtOnce)
{
    open(QStringLiteral("KatID"));
    box->SetValues({QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("12")});
    // The record still holds 7, which is now the first value, so the first item is shown.
    EXPECT_EQ(box->currentText(), QStringLiteral("Books"));
    // Two items now stand against three values. Key 7 has position 0 and still finds its text,
    // Cars.
    box->SetItems({QStringLiteral("Cars"), QStringLiteral("Boats")});
    EXPECT_EQ(box->currentText(), QStringLiteral("Cars"));
}

TEST_F(ValComboTest, KeysMatchWithoutRegardToCase)
{
    openNames(QStringLiteral("abc"), {QStringLiteral("x"), QStringLiteral("ABC"), QStringLiteral("y")});
    // The stored abc matches ABC at position 1, and position 1 of the items is News.
    EXPECT_EQ(box->currentText(), QStringLiteral("News"));
}

TEST_F(ValComboTest, AReadOnlyDataSetRefusesKeysAndMouse)
{
    open(QStringLiteral("KatID"), components::csDropDownList, true);
    box->show();
    box->setFocus();
    QTest::keyClick(box.get(), Qt::Key_Down);
    EXPECT_EQ(box->currentText(), QStringLiteral("News"));
    choose(0);
    // choose sets the index to Books by itself, so seeing News here means that the box put the
    // stored entry back.
    EXPECT_EQ(box->currentText(), QStringLiteral("News"));
    EXPECT_EQ(table->State(), db::dsBrowse);
}

TEST_F(ValComboTest, ArrowKeysStartTheEditAndEscapeGivesTheStoredValueBack)
{
    open(QStringLiteral("KatID"));
    box->show();
    box->setFocus();
    QTest::keyClick(box.get(), Qt::Key_Down);
    EXPECT_EQ(table->State(), db::dsEdit);
    // Down moves one entry on, from News at position 1 to Tools at position 2.
    EXPECT_EQ(box->currentText(), QStringLiteral("Tools"));
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_EQ(box->currentText(), QStringLiteral("News"));
    // Storing after Escape must not bring the dropped choice back: the key stays 7, not 12.
    table->Post();
    EXPECT_EQ(stored(QStringLiteral("KatID")), 7);
}

TEST_F(ValComboTest, TheEditPartTakesTheCharactersOfTheFieldsType)
{
    const struct {
        const char* field;
        const char* accepted;
        const char* refused;
    } cases[] = {
        {"KatID", "0123456789+-", "aZ. ,e"},  // integer
        {"Status", "0123456789+-", "aZ. ,e"}, // small integer
    };
    for (const auto& c : cases) {
        for (const char* chars : {c.accepted, c.refused}) {
            // This compares pointers, not text. It works because the inner loop takes its values
            // from the same two members.
            const bool accepted = chars == c.accepted;
            for (const QChar ch : QString::fromLatin1(chars)) {
                // A new table and box for each character, so that an edit started by the character
                // before cannot hide a missing or unwanted one.
                open(QLatin1String(c.field), components::csDropDown);
                // Takes away the shown News, so that the text afterwards is the one character or
                // nothing. Clearing must not start an edit by itself, since the refused characters
                // expect dsBrowse.
                box->lineEdit()->clear();
                // The counter keeps running over the cases, so the difference is what is checked:
                // none for an accepted character, one for a refused one.
                const int beeps = win::MessageBeepCount();
                box->TypeCharacter(QString(ch));
                const std::string what = std::string(c.field) + " '" + QString(ch).toStdString() + "'";
                EXPECT_EQ(win::MessageBeepCount(), beeps + (accepted ? 0 : 1)) << what;
                EXPECT_EQ(box->lineEdit()->text(), accepted ? QString(ch) : QString()) << what;
                EXPECT_EQ(table->State(), accepted ? db::dsEdit : db::dsBrowse) << what;
            }
        }
    }
    // A text field takes every character.
    openNames(QStringLiteral("zz"));
    box->lineEdit()->clear();
    const int beeps = win::MessageBeepCount();
    for (const QChar ch : QStringLiteral("aZ9+-. ,"))
        box->TypeCharacter(QString(ch));
    EXPECT_EQ(win::MessageBeepCount(), beeps);
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("aZ9+-. ,"));
}

TEST_F(ValComboTest, TypingInTheListChoosesTheEntryByTheBeginningOfItsName)
{
    open(QStringLiteral("KatID")); // a drop-down list over an integer key
    const int beeps = win::MessageBeepCount();
    // The edit part of a box on this field refuses letters, but here the letter searches the item
    // names, so t is taken without a beep and finds Tools.
    box->TypeCharacter(QStringLiteral("t"));
    EXPECT_EQ(win::MessageBeepCount(), beeps);
    EXPECT_EQ(box->currentText(), QStringLiteral("Tools"));
    EXPECT_EQ(table->State(), db::dsEdit);
    table->Post();
    EXPECT_EQ(stored(QStringLiteral("KatID")), 12);
    // A new search after the typing pause; Escape gives the stored entry back.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    // Within the pause the B would have continued the search as tB, which begins no item.
    box->TypeCharacter(QStringLiteral("B"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Books"));
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_EQ(box->currentText(), QStringLiteral("Tools"));
}

TEST_F(ValComboTest, AValueTheFieldRefusesKeepsTheFocusInTheBox)
{
    open(QStringLiteral("KatID"));
    // The third key cannot be stored in the integer field, so choosing Tools makes the store fail.
    box->SetValues({QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("not a number")});
    QWidget form;
    // The form becomes the box's Qt parent although the unique_ptr still owns the box, hence the
    // setParent(nullptr) at the end of the test.
    box->setParent(&form);
    auto* other = new QLineEdit(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    box->setFocus();
    choose(2);
    other->setFocus();
    // Handles the queued events first, so that the focus checked below is the settled one.
    QApplication::processEvents();
    EXPECT_EQ(support::Scripted().Boxes.size(), 1); // the refusal, shown
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(table->FieldByName(QStringLiteral("KatID"))->AsInteger(), 7);
    // Another choice can then be stored.
    choose(0);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(table->FieldByName(QStringLiteral("KatID"))->AsInteger(), 3);
    // Takes the box out of the form before the form is destroyed. A QWidget deletes its children,
    // and the unique_ptr would then delete the box a second time.
    box->setParent(nullptr);
}

TEST_F(ValComboTest, LeavingTheBoxStoresTheChoiceInTheRecord)
{
    open(QStringLiteral("KatID"));
    QWidget form;
    box->setParent(&form);
    auto* other = new QLineEdit(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    box->setFocus();
    choose(0);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(table->FieldByName(QStringLiteral("KatID"))->AsInteger(), 3); // written, not yet posted
    EXPECT_EQ(table->State(), db::dsEdit);
    // As above, the box must leave the form before the form deletes its children.
    box->setParent(nullptr);
}

TEST_F(ValComboTest, AnEditStartedOnAnEmptyDataSetShowsTheNewRow)
{
    // The edit that the box starts on an empty dataset starts a new row, whose key is given when
    // it is inserted: opening the list shows it, a choice made with the mouse goes on over it.
    database.Execute(QStringLiteral("DELETE FROM GRUPPE"));
    for (const bool choice : {false, true}) {
        SCOPED_TRACE(choice ? "a choice" : "opening the list");
        open(QStringLiteral("KatID"));
        // Runs inside the insert that the box itself starts, so key 7 arrives while the box is
        // still dealing with the user's action.
        table->AfterInsert = [](db::TDataSet& ds) {
            ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
            ds.FieldByName(QStringLiteral("KatID"))->SetAsInteger(7);
        };
        ASSERT_TRUE(table->IsEmpty());
        ASSERT_EQ(box->currentText(), QString());
        if (choice) {
            // The new row gets 7 (News) on the way, but the choice made before it has to win, so
            // 12 is stored below.
            choose(2); // Tools
            EXPECT_EQ(box->currentText(), QStringLiteral("Tools"));
        } else {
            // Nothing has been chosen here: opening the list is enough to start the row, and the
            // box must show the key that AfterInsert gave it.
            box->showPopup();
            EXPECT_EQ(box->currentText(), QStringLiteral("News"));
            box->hidePopup();
            EXPECT_EQ(box->currentText(), QStringLiteral("News"));
        }
        EXPECT_EQ(table->State(), db::dsInsert);
        table->Post();
        EXPECT_EQ(stored(QStringLiteral("KatID")), choice ? 12 : 7);
        // The second pass needs an empty table again.
        database.Execute(QStringLiteral("DELETE FROM GRUPPE"));
    }
}

} // namespace
