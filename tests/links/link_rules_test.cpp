// The link rules over the shipped database, with the Url Manager's datasets wired as that window
// wires them: the URL table, its memberships linked on ID, a lookup view and the clean-up query.
#include "links/link_rules.h"

#include "db/database.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "support/program_folder.h"
#include "support/scripted.h"
#include "vcl/exceptions.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <limits>
#include <memory>

namespace {

// Runs the link rules without the window, on datasets connected by hand. A test calls openManager
// first, then works through the rules object and the dataset events, and checks the outcome with
// plain SQL on the same connection. That way a row counts only when it has really reached the
// tables. The tests of the ID counter and of deleting categories need no manager and leave those
// datasets unset.
class LinkRulesTest : public support::ProgramFolderTest {
protected:
    LinkRulesTest()
    {
        database.DatabaseName = QStringLiteral("Link");
        database.Params << QStringLiteral("PATH=") + folder.File(QStringLiteral("system"));
        database.Open();
    }

    void exec(const QString& sql) { database.Execute(sql); }
    // Returns the first column of the first row, or -1 when the query gives no row. A NULL reads
    // as 0, so the two cases stay apart.
    qint64 value(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        // This check does not stop the function. If the statement fails to prepare, st stays null,
        // the step yields no row and the result is -1; finalizing a null statement does nothing.
        EXPECT_EQ(sqlite3_prepare_v2(database.Handle(), sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sql.toStdString();
        qint64 v = -1;
        if (sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }
    qint64 counter() { return value(QStringLiteral("SELECT Url FROM COUNT")); }
    qint64 memberships(qint64 id) { return value(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = %1").arg(id)); }
    qint64 urls() { return value(QStringLiteral("SELECT count(*) FROM URL")); }

    // The Url Manager's datasets and the rules on their events.
    void openManager()
    {
        url = std::make_unique<db::TTable>();
        url->setObjectName(QStringLiteral("tblCurUrl"));
        url->DatabaseName = QStringLiteral("Link");
        url->TableName = QStringLiteral("URL.DB");
        dsUrl = std::make_unique<db::TDataSource>();
        dsUrl->SetDataSet(url.get());
        gruppe = std::make_unique<db::TTable>();
        gruppe->setObjectName(QStringLiteral("tblGruppe"));
        gruppe->DatabaseName = QStringLiteral("Link");
        gruppe->TableName = QStringLiteral("GRUPPE.DB");
        gruppe->IndexFieldNames = QStringLiteral("ID");
        // The memberships follow the current URL through dsUrl: moving in url narrows gruppe to
        // the rows with the same ID, and a row appended to gruppe takes that ID from the master.
        gruppe->MasterSource = dsUrl.get();
        gruppe->MasterFields = QStringLiteral("ID");
        lookup = std::make_unique<db::TTable>();
        lookup->DatabaseName = QStringLiteral("Link");
        lookup->TableName = QStringLiteral("URL.DB");
        del = std::make_unique<db::TQuery>();
        del->DatabaseName = QStringLiteral("Link");
        rules = std::make_unique<links::TUrlRules>(*url, *gruppe, *lookup, *del);
        // The events call through the rules member, so the rules object is created before the
        // datasets are opened and must outlive any posting on them.
        url->BeforePost = [this](db::TDataSet&) { rules->UrlBeforePost(); };
        gruppe->AfterInsert = [this](db::TDataSet&) { rules->MembershipAfterInsert(); };
        gruppe->AfterPost = [this](db::TDataSet&) { rules->MembershipAfterPost(); };
        url->Open();
        gruppe->Open();
    }

    // New, then the address and name typed, then the membership stored (the category grid left).
    int32_t storeNewUrl(const QString& address, const QString& name = QString())
    {
        // NewUrl takes the next ID and leaves both datasets inserting. That is why the ID can be
        // read at once and KatID can be set below without an Append.
        rules->NewUrl();
        const int32_t id = url->FieldByName(QStringLiteral("ID"))->AsInteger();
        url->FieldByName(QStringLiteral("Url"))->SetAsString(address);
        if (!name.isEmpty())
            url->FieldByName(QStringLiteral("Navn"))->SetAsString(name);
        gruppe->FieldByName(QStringLiteral("KatID"))->SetAsInteger(1);
        // Posting the membership also posts the pending URL through AfterPost, so no separate
        // url->Post is needed here.
        gruppe->Post();
        return id;
    }

    // Declared before the datasets so that it is destroyed after them, while the rules object,
    // declared last, is destroyed first.
    db::TDatabase database;
    std::unique_ptr<db::TTable> url, gruppe, lookup;
    std::unique_ptr<db::TDataSource> dsUrl;
    std::unique_ptr<db::TQuery> del;
    std::unique_ptr<links::TUrlRules> rules;
};

TEST_F(LinkRulesTest, CounterIssuesGivesBackAndWrapsAtThirtyTwoBits)
{
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(links::NextUrlID(), 1); // the first after a reset
    EXPECT_EQ(links::NextUrlID(), 2);
    links::ReleaseUrlID();
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(links::NextUrlID(), 2);

    // The largest 32-bit value. Adding one wraps to -2147483648, and giving that ID back wraps the
    // other way to 2147483647.
    exec(QStringLiteral("UPDATE COUNT SET Url = 2147483647"));
    EXPECT_EQ(links::NextUrlID(), std::numeric_limits<int32_t>::min());
    links::ReleaseUrlID();
    EXPECT_EQ(counter(), 2147483647);
}

TEST_F(LinkRulesTest, StoringTheFirstMembershipStoresTheNewUrlWithTheNameRule)
{
    openManager();
    const int32_t named = storeNewUrl(QStringLiteral("http://a.example/"), QStringLiteral("Alpha"));
    const int32_t unnamed = storeNewUrl(QStringLiteral("http://b.example/"));
    // Only the membership was posted by the helper, so a URL table back in browse state shows that
    // the URL was stored along with it.
    EXPECT_EQ(url->State(), db::dsBrowse);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM URL WHERE ID = %1 AND Navn = 'Alpha'").arg(named)), 1);
    // An empty name takes the address, in time for the required field.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM URL WHERE ID = %1 AND Navn = 'http://b.example/'").arg(unnamed)), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = %1 AND KatID = 1 AND Status = 0").arg(unnamed)), 1);
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
}

TEST_F(LinkRulesTest, UndoingANewUrlLeavesTheCounterAndNoMembershipBehind)
{
    openManager();
    const qint64 before = counter();
    // Nothing typed: storing the membership stores it, the engine refuses the URL's empty address.
    rules->NewUrl();
    const int32_t id = url->FieldByName(QStringLiteral("ID"))->AsInteger();
    // The membership is written before its URL is tried. When the URL is refused, the membership
    // row is already in the table and the URL is still being inserted, which the next two checks
    // confirm.
    EXPECT_THROW(gruppe->Post(), vcl::EDatabaseError);
    EXPECT_EQ(url->State(), db::dsInsert);
    EXPECT_EQ(memberships(id), 1);

    // Undoing has three parts: the stored membership is deleted, the insert is cancelled and the
    // ID goes back to the counter. If the membership stayed, the next URL given the same ID would
    // inherit it.
    rules->AbandonNewUrl();
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(memberships(id), 0);
    EXPECT_EQ(urls(), 0);
    EXPECT_EQ(url->State(), db::dsBrowse);
    // The ID is issued again, without a membership carried along.
    rules->NewUrl();
    EXPECT_EQ(url->FieldByName(QStringLiteral("ID"))->AsInteger(), id);
    rules->AbandonNewUrl();
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM GRUPPE")), 0);
}

TEST_F(LinkRulesTest, ADuplicateAddressIsRefusedOnlyForNewUrls)
{
    openManager();
    const int32_t first = storeNewUrl(QStringLiteral("http://a.example/"), QStringLiteral("Alpha"));
    const int32_t second = storeNewUrl(QStringLiteral("http://b.example/"), QStringLiteral("Beta"));
    const qint64 before = counter();

    rules->NewUrl();
    const int32_t refused = url->FieldByName(QStringLiteral("ID"))->AsInteger();
    url->FieldByName(QStringLiteral("Url"))->SetAsString(QStringLiteral("http://a.example/"));
    url->FieldByName(QStringLiteral("Navn"))->SetAsString(QStringLiteral("Again"));
    // The exception carries the address and name as typed, so a caller still has them after the
    // insert has been undone.
    try {
        gruppe->Post();
        ADD_FAILURE() << "the duplicate was stored";
    } catch (const links::EDuplicateUrl& e) {
        EXPECT_EQ(e.Url, QStringLiteral("http://a.example/"));
        EXPECT_EQ(e.Name, QStringLiteral("Again"));
    }
    ASSERT_EQ(support::Scripted().Boxes.size(), 1);
    EXPECT_EQ(support::Scripted().Boxes[0].Text, QStringLiteral("Key violation, url already exists."));
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtInformation);
    EXPECT_EQ(support::Scripted().Boxes[0].Buttons, vcl::TMsgDlgButtons(vcl::mbOK));
    // Here the rule cleans up by itself, with no call to AbandonNewUrl: the counter is back, the
    // membership is gone and only the two earlier URLs remain.
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(memberships(refused), 0);
    EXPECT_EQ(urls(), 2);
    // The lookup table is used only for the duplicate search and is closed again even when the
    // search ends in an exception.
    EXPECT_FALSE(lookup->Active());

    // An edit may give a URL the address of another.
    ASSERT_TRUE(url->FindKey({second}));
    // BeforePost runs for edits too, but the duplicate check applies only while inserting, so the
    // second URL may take the first one's address and no further message appears.
    url->Edit();
    url->FieldByName(QStringLiteral("Url"))->SetAsString(QStringLiteral("http://a.example/"));
    url->Post();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM URL WHERE Url = 'http://a.example/'")), 2);
    EXPECT_EQ(support::Scripted().Boxes.size(), 1);
    EXPECT_NE(first, second);
}

TEST_F(LinkRulesTest, AUrlKeepsAtLeastOneMembership)
{
    openManager();
    const int32_t id = storeNewUrl(QStringLiteral("http://a.example/"));
    exec(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (7, 'Cars')"));

    // The only membership is refused with a message and a false result, and the row stays.
    EXPECT_FALSE(rules->RemoveMembership());
    ASSERT_EQ(support::Scripted().Texts(),
              QStringList{QStringLiteral("Can not delete category. There must be at last one category")});
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtInformation);
    EXPECT_EQ(memberships(id), 1);

    // Appending takes the ID from the current URL; only the category has to be filled in. With two
    // memberships the removal below succeeds.
    gruppe->Append();
    EXPECT_EQ(gruppe->FieldByName(QStringLiteral("ID"))->AsInteger(), id);
    gruppe->FieldByName(QStringLiteral("KatID"))->SetAsInteger(7);
    gruppe->Post();
    ASSERT_EQ(memberships(id), 2);
    // Clears the message of the refused attempt, so the empty list below speaks for the second
    // removal alone.
    support::Scripted().Reset();
    EXPECT_TRUE(rules->RemoveMembership());
    EXPECT_TRUE(support::Scripted().Boxes.isEmpty());
    EXPECT_EQ(memberships(id), 1);
}

TEST_F(LinkRulesTest, DeletedIdsAreNotIssuedAgainUntilAllUrlsAreDeleted)
{
    openManager();
    const int32_t a = storeNewUrl(QStringLiteral("http://a.example/"));
    const int32_t b = storeNewUrl(QStringLiteral("http://b.example/"));
    ASSERT_TRUE(url->FindKey({b}));
    rules->DeleteUrl();
    EXPECT_EQ(memberships(b), 0);
    EXPECT_EQ(urls(), 1);
    // Deleting does not lower the counter. With a = 1 and b = 2, it stays at 2 after b is deleted
    // and the next URL gets 3, not 2 again.
    EXPECT_EQ(counter(), b);
    const int32_t c = storeNewUrl(QStringLiteral("http://c.example/"));
    EXPECT_EQ(c, b + 1);

    // Both datasets are closed first, so neither is left standing on rows that the bulk delete
    // removes behind it.
    url->Close();
    gruppe->Close();
    links::DeleteAllUrls();
    EXPECT_EQ(urls(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM GRUPPE")), 0);
    // Categories survive the bulk delete; only URLs and memberships go, and the counter restarts
    // at 0, so the next ID is 1.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM KATEGORI WHERE KatID = 1")), 1);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(links::NextUrlID(), 1);
    EXPECT_NE(a, c);
}

TEST_F(LinkRulesTest, ACategoryInUseCannotBeDeleted)
{
    // Category 7 gets one membership and category 8 none, which gives one refused and one allowed
    // delete.
    exec(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (7, 'Cars'), (8, 'Boats')"));
    exec(QStringLiteral("INSERT INTO URL (ID, Url, Navn) VALUES (1, 'http://a.example/', 'A')"));
    exec(QStringLiteral("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (1, 7, 0)"));
    db::TTable kat;
    kat.DatabaseName = QStringLiteral("Link");
    kat.TableName = QStringLiteral("KATEGORI.DB");
    kat.BeforeDelete = [](db::TDataSet& d) { links::CategoryBeforeDelete(d); };
    kat.Open();

    ASSERT_TRUE(kat.FindKey({7}));
    // The rule shows its own message and then stops the delete with the silent abort exception, so
    // the row is still there afterwards.
    EXPECT_THROW(kat.Delete(), vcl::EAbort);
    ASSERT_EQ(support::Scripted().Texts(), QStringList{QStringLiteral("Category is not empty, can not delete.")});
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtCustom); // the plain box
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM KATEGORI WHERE KatID = 7")), 1);

    ASSERT_TRUE(kat.FindKey({8}));
    kat.Delete();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM KATEGORI WHERE KatID = 8")), 0);
    // Still the one message from category 7: deleting the empty category asks and reports nothing.
    EXPECT_EQ(support::Scripted().Boxes.size(), 1);
}

} // namespace
