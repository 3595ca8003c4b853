// States, events, field values and notices of a dataset, seen through a table.
#include "db_fixture.h"

#include "db/catalogue.h"
#include "db/datasource.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/exceptions.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>

using namespace db;
using dbtest::ErrorOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// A control's view of a data source: which notices arrive.
class RecordingLink : public TDataLink {
public:
    // Oldest first; take empties it.
    QStringList notices;
    void ActiveChanged() override { notices << (Active() ? QStringLiteral("active") : QStringLiteral("inactive")); }
    void DataSetChanged() override { notices << QStringLiteral("changed"); }
    void DataSetScrolled(int distance) override { notices << QStringLiteral("scrolled %1").arg(distance); }
    void RecordChanged(TField* field) override
    {
        notices << (field ? QStringLiteral("record ") + field->FieldName() : QStringLiteral("record"));
    }
    void EditingChanged() override { notices << (Editing() ? QStringLiteral("editing") : QStringLiteral("browsing")); }
    void UpdateData() override
    {
        notices << QStringLiteral("update");
        // An invalid QVariant means that nothing is waiting, so an update without typed text
        // leaves the field alone.
        if (pending.isValid())
            DataSet()->FieldByName(QStringLiteral("Title"))->SetValue(pending);
        // Cleared once written, so that a later store does not write the same text again.
        pending = QVariant();
    }
    // Hands over the notices since the last call and starts afresh, so an expectation covers just
    // the steps before it.
    QStringList take()
    {
        QStringList out = notices;
        notices.clear();
        return out;
    }
    QVariant pending; // text typed into the control, not yet written
};

// Opens SIDE through a table that the tests share as side; it starts with two rows, on the first
// one.
class DataSetTest : public dbtest::DbTest {
protected:
    // Opening happens in the constructor, so the database has to be ready once DbTest is
    // constructed.
    DataSetTest()
    {
        // The object name begins the dataset's error messages, such as "tblSide: Field 'Titel' not
        // found".
        side.setObjectName(QStringLiteral("tblSide"));
        side.DatabaseName = QStringLiteral("Link");
        side.TableName = QStringLiteral("SIDE.DB");
        side.Open();
    }
    TField* title() { return side.FieldByName(QStringLiteral("Title")); }
    TTable side;
};

} // namespace

TEST_F(DataSetTest, EachStateChangeRunsItsEventsInOrder)
{
    dbtest::EventLog log(side);
    // The steps run in this order on one table, and each starts from the state the one before it
    // left. A step that is added, moved or removed can change the events after it and the titles
    // checked at the end.
    const struct {
        const char* step;
        std::function<void()> act;
        QStringList events;
        TDataSetState state;
    } steps[] = {
        {"append",
         [&] { side.Append(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"},
         dsInsert},
        {"post insert",
         [&] {
             title()->SetAsString(QStringLiteral("New"));
             side.Post();
         },
         {"BeforePost", "AfterPost"},
         dsBrowse},
        {"edit", [&] { side.Edit(); }, {"BeforeEdit", "AfterEdit"}, dsEdit},
        {"cancel", [&] { side.Cancel(); }, {"BeforeCancel", "AfterCancel"}, dsBrowse},
        {"insert",
         [&] { side.Insert(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"},
         dsInsert},
        {"cancel insert", [&] { side.Cancel(); }, {"BeforeCancel", "AfterCancel"}, dsBrowse},
        {"next",
         [&] {
             side.First();
             // Drops the events of going to the first row, which depend on where the steps before
             // ended; the Next below is what is checked.
             log.take();
             side.Next();
         },
         {"BeforeScroll", "AfterScroll"},
         dsBrowse},
        {"delete", [&] { side.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}, dsBrowse},
        {"close", [&] { side.Close(); }, {"BeforeClose", "AfterClose"}, dsInactive},
        {"open", [&] { side.Open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}, dsBrowse},
        // Moving off a changed row stores it first.
        {"move off an edit",
         [&] {
             side.Edit();
             title()->SetAsString(QStringLiteral("x"));
             // Drops the events of starting the edit, so the list shows what the move causes: the
             // store comes first, then the scroll.
             log.take();
             side.Next();
         },
         {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"},
         dsBrowse},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(log.take(), s.events) << s.step;
        EXPECT_EQ(side.State(), s.state) << s.step;
    }
    // The trace of the rows: New was added as the third, the canceled insert left nothing, the
    // second row was deleted and the first became x.
    EXPECT_EQ(
        value(QStringLiteral("SELECT group_concat(Title, ',') FROM (SELECT Title FROM SIDE ORDER BY Id)")).toString(),
        QLatin1String("x,New"));
}

TEST_F(DataSetTest, ABeforeEventThatAbortsLeavesEverythingAsItWas)
{
    const struct {
        const char* name;
        // A pointer to the event member lets the loop below set and clear a different event for
        // each case.
        TDataSetNotifyEvent TDataSet::*event;
        std::function<void()> prepare;
        std::function<void()> act;
        TDataSetState state;
    } cases[] = {
        {"BeforeInsert", &TDataSet::BeforeInsert, [] {}, [&] { side.Append(); }, dsBrowse},
        {"BeforeEdit", &TDataSet::BeforeEdit, [] {}, [&] { side.Edit(); }, dsBrowse},
        {"BeforePost", &TDataSet::BeforePost,
         [&] {
             side.Edit();
             title()->SetAsString(QStringLiteral("Kept"));
         },
         [&] { side.Post(); }, dsEdit},
        {"BeforeCancel", &TDataSet::BeforeCancel,
         [&] {
             side.Edit();
             title()->SetAsString(QStringLiteral("Kept"));
         },
         [&] { side.Cancel(); }, dsEdit},
        {"BeforeDelete", &TDataSet::BeforeDelete, [] {}, [&] { side.Delete(); }, dsBrowse},
        {"BeforeClose", &TDataSet::BeforeClose, [] {}, [&] { side.Close(); }, dsBrowse},
        {"BeforeScroll", &TDataSet::BeforeScroll, [] {}, [&] { side.Next(); }, dsBrowse},
    };
    for (const auto& c : cases) {
        // Each case starts on the first row, wherever the one before it ended.
        side.First();
        c.prepare();
        // Read after prepare, so for the cases with an open edit this is the typed Kept, which
        // must survive the abort.
        const QString before = title()->AsString();
        // Abort throws EAbort, which has to pass through the dataset to the caller instead of
        // being swallowed.
        side.*c.event = [](TDataSet&) { vcl::Abort(); };
        EXPECT_THROW(c.act(), vcl::EAbort) << c.name;
        // Taken off before the Cancel at the end of the loop, which the BeforeCancel handler would
        // otherwise abort too.
        side.*c.event = nullptr;
        EXPECT_EQ(side.State(), c.state) << c.name;
        EXPECT_EQ(title()->AsString(), before) << c.name;
        EXPECT_EQ(count(QStringLiteral("SIDE")), 2) << c.name;
        // Ends the edit that the aborted Post or Cancel left open, so the next case starts from
        // browsing.
        side.Cancel();
    }
    // Kept was typed in two cases but never reached the file: one store was aborted, and both
    // edits were canceled in the end.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SIDE WHERE Title = 'Kept'")).toInt(), 0);
}

TEST_F(DataSetTest, ClosingDropsARowNotStoredUnlessBeforeCloseStoresIt)
{
    side.Append();
    title()->SetAsString(QStringLiteral("Dropped"));
    // Closing does not store by itself: the new row is dropped without an error, and the table
    // keeps its two rows.
    side.Close();
    EXPECT_EQ(count(QStringLiteral("SIDE")), 2);

    side.Open();
    // The event comes before the row is dropped, so a handler can still store it. The check of the
    // state keeps it from calling Post when no new row is open.
    side.BeforeClose = [](TDataSet& ds) {
        if (ds.State() == dsInsert)
            ds.Post();
    };
    side.Append();
    title()->SetAsString(QStringLiteral("Stored"));
    side.Close();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SIDE WHERE Title = 'Stored'")).toInt(), 1);
}

TEST_F(DataSetTest, SettlingStoresAChangedRowAndCancelsAnUnchangedOne)
{
    dbtest::EventLog log(side);
    side.Edit();
    // Nothing was changed since Edit, so settling cancels and the file is not written.
    side.CheckBrowseMode();
    EXPECT_THAT(log.take(), ElementsAre("BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"));
    side.Edit();
    title()->SetAsString(QStringLiteral("Changed"));
    EXPECT_TRUE(side.Modified());
    // The same call now stores, because setting the title marked the row as modified.
    side.CheckBrowseMode();
    EXPECT_THAT(log.take(), ElementsAre("BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"));
    EXPECT_FALSE(side.Modified());
    EXPECT_EQ(value(QStringLiteral("SELECT Title FROM SIDE WHERE Id = 1")).toString(), QLatin1String("Changed"));
}

TEST_F(DataSetTest, EditOnAnEmptyDataSetStartsAnInsert)
{
    TTable data;
    data.DatabaseName = QStringLiteral("Link");
    data.TableName = QStringLiteral("data");
    data.Open();
    // Without this the test would prove nothing: on a table with a row, Edit edits that row.
    ASSERT_TRUE(data.IsEmpty());
    dbtest::EventLog log(data);
    data.Edit();
    EXPECT_EQ(data.State(), dsInsert);
    EXPECT_THAT(log.take(), ElementsAre("BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"));
    // A memo is read and written as lines, each stored with CR LF after it, so a last empty line
    // comes back too; a line also ends at LF alone.
    data.FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
    data.FieldByName(QStringLiteral("Data"))
        ->SetLines({QStringLiteral("<<Index>>"), QString(), QStringLiteral("end"), QString()});
    data.Post();
    // Four lines give four line ends: the empty second line is the CR LF on its own, and the empty
    // last line is the final one.
    EXPECT_EQ(value(QStringLiteral("SELECT Data FROM DATA WHERE ID = 7")).toString(),
              QStringLiteral("<<Index>>\r\n\r\nend\r\n\r\n"));
    // Reopened so that the lines below are read from the file and not from the row buffer.
    data.Close();
    data.Open();
    EXPECT_THAT(data.FieldByName(QStringLiteral("Data"))->Lines(), ElementsAre("<<Index>>", "", "end", ""));
    // The table has a row now, so this starts a real edit, not an insert.
    data.Edit();
    data.FieldByName(QStringLiteral("Data"))->SetAsString(QStringLiteral("one\ntwo\r\nthree"));
    // The last line counts although no line end follows it.
    EXPECT_THAT(data.FieldByName(QStringLiteral("Data"))->Lines(), ElementsAre("one", "two", "three"));
    data.Cancel();
}

TEST_F(DataSetTest, FieldsRefuseWhatTheyCannotHold)
{
    // Setting a value does not start an edit by itself; while browsing it is refused.
    EXPECT_EQ(ErrorOf([&] { title()->SetAsString(QStringLiteral("x")); }),
              QStringLiteral("tblSide: Dataset not in edit or insert mode"));
    EXPECT_EQ(ErrorOf([&] { side.FieldByName(QStringLiteral("Titel")); }),
              QStringLiteral("tblSide: Field 'Titel' not found"));
    // Names match without regard to case, and both lookups give the same field object.
    EXPECT_EQ(side.FindField(QStringLiteral("title")), title());

    side.Edit();
    // This field holds 16-bit integers, so the values below sit on the limits -32768 and 32767 and
    // one above.
    TField* kind = side.FieldByName(QStringLiteral("Edit"));
    kind->SetAsInteger(-32768);
    // Blanks around a number are accepted.
    kind->SetAsString(QStringLiteral(" 32767 "));
    EXPECT_EQ(kind->AsInteger(), 32767);
    EXPECT_THAT(ErrorOf([&] { kind->SetAsInteger(32768); }).toStdString(), HasSubstr("-32768 to 32767"));
    EXPECT_EQ(ErrorOf([&] { kind->SetAsString(QStringLiteral("abc")); }),
              QStringLiteral("'abc' is not a valid integer value"));
    // Two refused values later the field still holds the last good one: a refusal changes nothing.
    EXPECT_EQ(kind->AsInteger(), 32767);
    // The table is in edit mode here, so it is the field itself that refuses to be set.
    EXPECT_THROW(side.FieldByName(QStringLiteral("Id"))->SetAsInteger(9), vcl::EDatabaseError);

    // Text is cut to the width in characters; a character outside the BMP counts as one.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 254 letters and the smile make 255 characters, and tail is cut off. The smile takes two
    // UTF-16 units, so a cut after 255 units would leave half of it.
    title()->SetAsString(QString(254, QLatin1Char('a')) + smile + QStringLiteral("tail"));
    EXPECT_EQ(title()->AsString(), QString(254, QLatin1Char('a')) + smile);
    title()->SetAsString(QString());
    // Setting empty text makes the field null, and the file gets NULL as well, as the last check
    // shows.
    EXPECT_TRUE(title()->IsNull());
    side.Post();
    EXPECT_EQ(value(QStringLiteral("SELECT Edit FROM SIDE WHERE Id = 1")).toInt(), 32767);
    EXPECT_EQ(value(QStringLiteral("SELECT Title FROM SIDE WHERE Id = 1")), QVariant());
}

TEST_F(DataSetTest, RequiredFieldsAndKeysAreCheckedWhenStored)
{
    TTable url;
    url.DatabaseName = QStringLiteral("Link");
    url.TableName = QStringLiteral("URL.DB");
    url.Open();
    url.Append();
    url.FieldByName(QStringLiteral("ID"))->SetAsInteger(10);
    url.FieldByName(QStringLiteral("Navn"))->SetAsString(QStringLiteral("Name"));
    // ID and Navn are filled, so the message can be about Url alone.
    EXPECT_EQ(ErrorOf([&] { url.Post(); }), QStringLiteral("Field 'Url' must have a value"));
    // The row stays open with its values, which lets the caller correct it and store again.
    EXPECT_EQ(url.State(), dsInsert);
    // A name rule run just before storing fills the field in time.
    url.BeforePost = [](TDataSet& ds) {
        ds.FieldByName(QStringLiteral("Url"))->SetAsString(QStringLiteral("http://new/"));
    };
    // ID 2 is taken. BeforePost now supplies the Url, so the store gets past the check for missing
    // values and fails on the key.
    url.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
    EXPECT_THAT(ErrorOf([&] { url.Post(); }).toStdString(), HasSubstr("Key violation."));
    // A failed store can be repeated and fails in the same way; the message also names the table.
    EXPECT_THAT(ErrorOf([&] { url.Post(); }).toStdString(), HasSubstr("URL.DB"));
    EXPECT_EQ(url.State(), dsInsert);
    url.FieldByName(QStringLiteral("ID"))->SetAsInteger(10);
    // With a free ID the same open row is stored, the fourth in URL.
    url.Post();
    EXPECT_EQ(count(QStringLiteral("URL")), 4);
}

TEST_F(DataSetTest, ARowWhoseKeyIsLeftEmptyIsRefused)
{
    // Keys that are the row's number in the file: the file would make one up.
    const struct {
        const char* table;
        const char* key;
        // Fills in the required fields other than the key, so that the key is what the message is
        // about.
        std::function<void(TDataSet&)> fill;
    } cases[] = {
        {"URL.DB", "ID",
         [](TDataSet& t) {
             t.FieldByName(QStringLiteral("Url"))->SetAsString(QStringLiteral("http://new/"));
             t.FieldByName(QStringLiteral("Navn"))->SetAsString(QStringLiteral("New"));
         }},
        {"DATA.DB", "ID", [](TDataSet& t) { t.FieldByName(QStringLiteral("Data"))->SetAsString(QStringLiteral("<p>")); }},
        {"TEMPLATE.DB", "ID", [](TDataSet& t) { t.FieldByName(QStringLiteral("Heading"))->SetAsString(QStringLiteral("H")); }},
    };
    for (const auto& k : cases) {
        // A key that was set and then cleared must count as missing just like one never touched.
        for (bool cleared : {false, true}) {
            SCOPED_TRACE(std::string(k.table) + (cleared ? ", key cleared" : ", key never set"));
            TTable t;
            t.DatabaseName = QStringLiteral("Link");
            t.TableName = QLatin1String(k.table);
            t.Open();
            const int before = t.RecordCount();
            t.Append();
            k.fill(t);
            if (cleared) {
                t.FieldByName(QLatin1String(k.key))->SetAsInteger(77);
                t.FieldByName(QLatin1String(k.key))->Clear();
            }
            // SQLite gives a row with a null INTEGER PRIMARY KEY a number of its own, so the
            // dataset has to refuse the row before the file sees it.
            EXPECT_EQ(ErrorOf([&] { t.Post(); }), QStringLiteral("Field '%1' must have a value").arg(QLatin1String(k.key)));
            EXPECT_EQ(t.State(), dsInsert);
            t.Cancel();
            EXPECT_EQ(t.RecordCount(), before);
            // The catalogue turns a name like URL.DB into the table's name in the file, which the
            // count needs.
            EXPECT_EQ(count(db::FindTable(QLatin1String(k.table))->Name), before);
        }
    }
}

TEST_F(DataSetTest, RecordCountFollowsDeletesAndInsertsOfATableAndALiveQuery)
{
    // Adds IDs 10 to 209, 200 rows on top of the three in the fixture, hence the 203 below.
    exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM s WHERE i < 209) "
                        "INSERT INTO URL (ID, Url, Navn) SELECT i, printf('http://u%05d/', i), 'u' || i FROM s"));
    // Returns the base class pointer, as liveQuery does, so that both fit the one function type in
    // kinds.
    auto table = [] {
        auto t = std::make_unique<TTable>();
        t->DatabaseName = QStringLiteral("Link");
        t->TableName = QStringLiteral("URL.DB");
        return std::unique_ptr<TDataSet>(std::move(t));
    };
    auto liveQuery = [] {
        auto q = std::make_unique<TQuery>();
        q->DatabaseName = QStringLiteral("Link");
        q->SQL = QStringList{QStringLiteral("Select * from URL order by ID")};
        // Asks for a result that can be edited; the ASSERT on CanModify below depends on it.
        q->RequestLive = true;
        return std::unique_ptr<TDataSet>(std::move(q));
    };
    const std::pair<const char*, std::function<std::unique_ptr<TDataSet>()>> kinds[] = {{"table", table},
                                                                                        {"live query", liveQuery}};
    // Carried from the table to the query. A pass deletes two rows and adds two, so the second one
    // starts at 203 again.
    int rows = 203;
    // Goes on counting over both passes: 1001 and 1002 for the table, 1003 and 1004 for the query,
    // so no new key meets a row left by the first pass.
    int nextId = 1000;
    for (const auto& [what, make] : kinds) {
        SCOPED_TRACE(what);
        std::unique_ptr<TDataSet> ds = make();
        ds->Open();
        ASSERT_TRUE(ds->CanModify());
        // Counted before the rows were walked, and kept right without a walk.
        EXPECT_EQ(ds->RecordCount(), rows);
        // Goes to the 21st of 203 rows, so the delete and the insert happen well inside the data
        // and not at an end.
        ds->MoveBy(20);
        ds->Delete();
        EXPECT_EQ(ds->RecordCount(), --rows);
        ds->Insert();
        ++nextId;
        dbtest::SetUrlRow(*ds, nextId, QStringLiteral("http://new%1/").arg(nextId), QStringLiteral("new"));
        ds->Post();
        EXPECT_EQ(ds->RecordCount(), ++rows);
        ds->Append();
        ++nextId;
        dbtest::SetUrlRow(*ds, nextId, QStringLiteral("http://new%1/").arg(nextId), QStringLiteral("new"));
        ds->Post();
        EXPECT_EQ(ds->RecordCount(), ++rows);
        ds->Last();
        ds->Delete();
        EXPECT_EQ(ds->RecordCount(), --rows);
        // The number the dataset keeps is checked against the file, and below against a full walk.
        EXPECT_EQ(count(QStringLiteral("URL")), rows);
        int walked = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            ++walked;
        EXPECT_EQ(walked, rows);
    }
}

TEST_F(DataSetTest, SettingAFieldTellsTheLinksButStartsNothing)
{
    TDataSource source;
    source.SetDataSet(&side);
    RecordingLink link;
    link.SetDataSource(&source);
    QStringList changes;
    // A null field means that the whole record may have changed; it is logged as "-".
    source.OnDataChange = [&](TDataSource&, TField* f) { changes << (f ? f->FieldName() : QStringLiteral("-")); };
    // Drops the notices that attaching the link caused.
    link.take();

    EXPECT_FALSE(link.Editing());
    EXPECT_TRUE(link.Edit()); // AutoEdit lets the control start the edit
    EXPECT_THAT(link.take(), ElementsAre("editing", "record"));
    title()->SetAsString(QStringLiteral("typed"));
    EXPECT_THAT(link.take(), ElementsAre("record Title"));
    // The "-" comes from starting the edit, the second entry from setting the title.
    EXPECT_THAT(changes, ElementsAre("-", "Title"));

    // Storing asks the controls for their pending text first.
    link.pending = QStringLiteral("from the control");
    side.Post();
    // The text is fetched first, while the row can still be written. Writing Title inside
    // UpdateData gives no "record Title" notice of its own.
    EXPECT_THAT(link.take(), ElementsAre("update", "browsing", "changed"));
    EXPECT_EQ(value(QStringLiteral("SELECT Title FROM SIDE WHERE Id = 1")).toString(),
              QLatin1String("from the control"));

    source.AutoEdit = false;
    // Without AutoEdit a control's request to edit is turned down with false, not with an
    // exception, and the table goes on browsing.
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(side.State(), dsBrowse);
}

TEST_F(DataSetTest, DisabledControlsHearNothingUntilOneChangeNoticeAtTheEnd)
{
    TDataSource source;
    source.SetDataSet(&side);
    RecordingLink link;
    link.SetDataSource(&source);
    link.take();

    side.DisableControls();
    // Disabling nests: two calls here need two calls of EnableControls.
    side.DisableControls();
    side.Next();
    side.First();
    side.EnableControls();
    // One of the two disables is still open, so the Last below is not told either.
    EXPECT_TRUE(side.ControlsDisabled());
    side.Last();
    side.EnableControls();
    EXPECT_FALSE(side.ControlsDisabled());
    // Next, First and Last have shrunk to a single notice that tells the link to read everything
    // again.
    EXPECT_THAT(link.take(), ElementsAre("changed"));
    side.Prior();
    // With the controls enabled, a move tells its direction and distance: one row back is -1.
    EXPECT_THAT(link.take(), ElementsAre("scrolled -1"));
    // A state change while disabled is told as well.
    side.DisableControls();
    side.Edit();
    side.EnableControls();
    // The change of state is told before the general notice, so a control knows the mode when it
    // reads the data again.
    EXPECT_THAT(link.take(), ElementsAre("editing", "changed"));
    side.Cancel();
}

TEST_F(DataSetTest, ADisabledSourceDetachesItsLinksAndTellsThemAgainWhenEnabled)
{
    TDataSource source;
    source.SetDataSet(&side);
    RecordingLink link;
    link.SetDataSource(&source);
    int dataChanges = 0;
    source.OnDataChange = [&](TDataSource&, TField*) { ++dataChanges; };
    link.take();

    source.SetEnabled(false);
    // The table itself stays open and browsing; what the source and its links see is a closed one.
    EXPECT_EQ(source.State(), dsInactive);
    EXPECT_FALSE(link.Active());
    side.Next();
    side.Edit();
    side.Cancel();
    // A single notice from the moment of disabling: the move, the edit and the cancel never
    // reached the link.
    EXPECT_THAT(link.take(), ElementsAre("inactive"));
    EXPECT_EQ(dataChanges, 0);

    source.SetEnabled(true);
    EXPECT_THAT(link.take(), ElementsAre("active"));
    // Enabling counts as one data change, since the row may have moved meanwhile.
    EXPECT_EQ(dataChanges, 1);
    EXPECT_EQ(source.State(), dsBrowse);

    side.Close();
    EXPECT_THAT(link.take(), ElementsAre("inactive"));
}

TEST_F(DataSetTest, ABooleanFieldReadsAndWritesTruthValues)
{
    TTable tmpl;
    tmpl.DatabaseName = QStringLiteral("Link");
    tmpl.TableName = QStringLiteral("TEMPLATE.DB");
    tmpl.Open();
    tmpl.Append();
    tmpl.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    TField* mail = tmpl.FieldByName(QStringLiteral("Mail"));
    mail->SetAsBoolean(true);
    // A truth value reads as the word True, and the words are also accepted when writing; other
    // text such as maybe is refused.
    EXPECT_EQ(mail->AsString(), QLatin1String("True"));
    mail->SetAsString(QStringLiteral("False"));
    EXPECT_FALSE(mail->AsBoolean());
    EXPECT_THROW(mail->SetAsString(QStringLiteral("maybe")), vcl::EDatabaseError);
    tmpl.FieldByName(QStringLiteral("ListeInd"))->SetAsBoolean(true);
    tmpl.Post();
    // The file holds numbers: Mail, last set to False, is 0 and ListeInd is 1. Joining them with
    // || would give NULL if either had been stored as null.
    EXPECT_EQ(value(QStringLiteral("SELECT Mail || ListeInd FROM TEMPLATE")).toString(), QLatin1String("01"));
}

// An edit of a row that another program deleted meanwhile is refused when stored, in a table and
// in a live result alike, and the edit stays open instead of vanishing without a word.
TEST_F(DataSetTest, StoringAnEditOfARowThatAnotherProgramDeletedIsRefused)
{
    TQuery live;
    live.DatabaseName = QStringLiteral("Link");
    live.SQL = QStringList{QStringLiteral("Select * from SIDE order by TITLE")};
    live.RequestLive = true;
    // Both kinds go through the same steps as TDataSet. Each pass loses one of the two rows, so
    // the query starts with one.
    for (TDataSet* ds : {static_cast<TDataSet*>(&side), static_cast<TDataSet*>(&live)}) {
        SCOPED_TRACE(ds == &side ? "table" : "live query");
        ds->Open();
        ds->Last(); // a query has read all of its rows, so it holds no read of its own open
        // Read before the delete, because the statement has to name the very row that is being
        // edited.
        const int id = ds->FieldByName(QStringLiteral("Id"))->AsInteger();
        ds->Edit();
        ds->FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Lost?"));
        exec(QStringLiteral("DELETE FROM SIDE WHERE Id = %1").arg(id));
        // An UPDATE that finds no row is not an error in SQL, so the dataset has to notice for
        // itself that nothing was stored.
        EXPECT_THAT(ErrorOf([&] { ds->Post(); }).toStdString(), HasSubstr("Record not found"));
        EXPECT_EQ(ds->State(), dsEdit);
        // The edit can never be stored, so it is given up here; the table is then closed before
        // the query's turn.
        ds->Cancel();
        ds->Close();
        // The lost title must not have come back as a new row either.
        EXPECT_EQ(count(QStringLiteral("SIDE WHERE Title = 'Lost?'")), 0);
    }
}
