// The layer as the program's windows use it: a page table that follows the list and lets go
// while it edits, and a new URL stored through its first membership row.
#include "db_fixture.h"

#include "db/datasource.h"
#include "db/query.h"
#include "db/table.h"

#include <gmock/gmock.h>

using namespace db;
using dbtest::Column;
using ::testing::ElementsAre;

namespace {

// A live list of pages (qrySide) drives a one-page table (tblSide) through dsSide. The handlers
// cut that link while the page is edited or inserted and restore it after a post or a cancel, so
// moves in the list cannot pull the row away from under the edit.
class PageCatalogue : public dbtest::DbTest {
protected:
    PageCatalogue()
    {
        qrySide.DatabaseName = tblSide.DatabaseName = QStringLiteral("Link");
        qrySide.RequestLive = true;
        qrySide.SQL = QStringList{QStringLiteral("Select * from SIDE order by TITLE")};
        dsSide.SetDataSet(&qrySide);
        tblSide.TableName = QStringLiteral("SIDE.DB");
        tblSide.IndexFieldNames = QStringLiteral("Id");
        // Master and detail are two datasets on the same SIDE table, joined on Id: the detail
        // shows the one row the list stands on.
        tblSide.MasterSource = &dsSide;
        tblSide.MasterFields = QStringLiteral("Id");
        dsTSide.SetDataSet(&tblSide);

        // Clearing MasterSource stops the following but leaves the table on its row; setting it
        // again makes the table follow the list's current row.
        auto detach = [this](TDataSet&) { tblSide.MasterSource = nullptr; };
        auto attach = [this](TDataSet&) { tblSide.MasterSource = &dsSide; };
        tblSide.BeforeInsert = detach;
        tblSide.BeforeEdit = detach;
        tblSide.OnNewRecord = [](TDataSet& ds) { ds.FieldByName(QStringLiteral("Edit"))->SetAsInteger(0); };
        tblSide.AfterInsert = [](TDataSet& ds) {
            ds.FieldByName(QStringLiteral("File name"))->SetAsString(QStringLiteral("/web/NewFile.htm"));
        };
        // The order matters. The Id is read while the table still stands on the stored row, then
        // the list is run again and moved to that Id, and the link comes back last. Attached
        // earlier, the page would follow the list to its first row and lose the one just stored.
        tblSide.AfterPost = [this, attach](TDataSet& ds) {
            const int id = ds.FieldByName(QStringLiteral("Id"))->AsInteger();
            refreshList();
            findSideId(id);
            attach(ds);
        };
        tblSide.AfterCancel = attach;
        // Both sources are switched off while the row goes and the list is closed and opened, so
        // nothing linked to them reacts halfway; AfterDelete switches them on again once the list
        // is complete.
        tblSide.BeforeDelete = [this](TDataSet&) {
            dsSide.SetEnabled(false);
            dsTSide.SetEnabled(false);
        };
        tblSide.AfterDelete = [this](TDataSet&) {
            refreshList();
            dsSide.SetEnabled(true);
            dsTSide.SetEnabled(true);
        };
        qrySide.Open();
        tblSide.Open();
    }

    void refreshList()
    {
        qrySide.Close();
        qrySide.Open();
    }
    void findSideId(int id)
    {
        // With the controls disabled, the walk does not drag linked datasets through the rows in
        // between. An Id that is not in the list leaves it on the first row.
        qrySide.DisableControls();
        qrySide.First();
        while (!qrySide.Eof() && qrySide.FieldByName(QStringLiteral("Id"))->AsInteger() != id)
            qrySide.Next();
        if (qrySide.Eof())
            qrySide.First();
        qrySide.EnableControls();
    }
    QString page() { return tblSide.FieldByName(QStringLiteral("Title"))->AsString(); }
    QString listed() { return qrySide.FieldByName(QStringLiteral("Title"))->AsString(); }

    TQuery qrySide;
    TDataSource dsSide;
    TTable tblSide;
    TDataSource dsTSide;
};

} // namespace

TEST_F(PageCatalogue, ThePageRowFollowsTheListAndKeepsItsRowWhileEdited)
{
    // By title the list is About (Id 2), then Links (Id 1).
    EXPECT_EQ(page(), QLatin1String("About"));
    qrySide.Next();
    EXPECT_EQ(page(), QLatin1String("Links"));

    // Editing detaches the page row; the list may move meanwhile.
    tblSide.Edit();
    tblSide.FieldByName(QStringLiteral("Comment"))->SetAsString(QStringLiteral("edited"));
    qrySide.First();
    // The list is on About now, while the page still shows Links, the row being edited.
    EXPECT_EQ(page(), QLatin1String("Links"));
    EXPECT_EQ(tblSide.State(), dsEdit);
    tblSide.Post();
    // Stored: the list is run again, stands on the page, and the page row follows it again.
    EXPECT_EQ(listed(), QLatin1String("Links"));
    EXPECT_EQ(qrySide.FieldByName(QStringLiteral("Comment"))->AsString(), QLatin1String("edited"));
    qrySide.First();
    EXPECT_EQ(page(), QLatin1String("About"));

    // A cancelled edit attaches again too.
    tblSide.Edit();
    tblSide.Cancel();
    qrySide.Next();
    EXPECT_EQ(page(), QLatin1String("Links"));
}

TEST_F(PageCatalogue, ANewPageIsStoredListedAndCurrent)
{
    tblSide.Insert();
    EXPECT_EQ(tblSide.FieldByName(QStringLiteral("Edit"))->AsInteger(), 0);
    EXPECT_EQ(tblSide.FieldByName(QStringLiteral("File name"))->AsString(), QLatin1String("/web/NewFile.htm"));
    tblSide.FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Boats"));
    tblSide.Post();
    // The two rows of the fixture have 1 and 2, so the new page, stored without an Id of its own,
    // gets 3 and the dataset shows it after the post.
    EXPECT_EQ(tblSide.FieldByName(QStringLiteral("Id"))->AsInteger(), 3);
    EXPECT_EQ(listed(), QLatin1String("Boats"));
    EXPECT_EQ(page(), QLatin1String("Boats"));
    // Column leaves the list at its end, hence the explicit move to the last row below.
    EXPECT_THAT(Column(qrySide, QStringLiteral("Title")), ElementsAre("About", "Boats", "Links"));

    // Refreshing the list keeps its row.
    qrySide.Last();
    // The bookmark is taken before the list is closed and still finds Links in the reopened
    // result.
    TBookmark mark = qrySide.GetBookmark();
    refreshList();
    qrySide.GotoBookmark(mark);
    qrySide.FreeBookmark(mark);
    EXPECT_EQ(listed(), QLatin1String("Links"));
    EXPECT_EQ(page(), QLatin1String("Links"));
}

TEST_F(PageCatalogue, DeletingRemovesThePageRowWhileTheListIsRunAgain)
{
    // Moves to Links; the page follows, so the delete takes that row and About is left.
    qrySide.Next();
    tblSide.Delete();
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Title) FROM SIDE")).toString(), QLatin1String("About"));
    EXPECT_THAT(Column(qrySide, QStringLiteral("Title")), ElementsAre("About"));
    qrySide.First();
    EXPECT_EQ(page(), QLatin1String("About"));
}

class UrlManager : public dbtest::DbTest {};

TEST_F(UrlManager, ANewUrlIsStoredWithItsFirstMembership)
{
    TTable tblCurUrl, tblGruppe;
    TDataSource dsCurUrl;
    tblCurUrl.DatabaseName = tblGruppe.DatabaseName = QStringLiteral("Link");
    tblCurUrl.TableName = QStringLiteral("URL.DB");
    dsCurUrl.SetDataSet(&tblCurUrl);
    tblGruppe.TableName = QStringLiteral("GRUPPE.DB");
    tblGruppe.IndexFieldNames = QStringLiteral("ID");
    tblGruppe.MasterSource = &dsCurUrl;
    tblGruppe.MasterFields = QStringLiteral("ID");
    // An empty name is filled with the address, so the new row is stored with Navn equal to its
    // Url.
    tblCurUrl.BeforePost = [](TDataSet& ds) {
        if (ds.FieldByName(QStringLiteral("Navn"))->IsNull())
            ds.FieldByName(QStringLiteral("Navn"))->SetAsString(ds.FieldByName(QStringLiteral("Url"))->AsString());
    };
    // Takes the ID from the URL row that is itself not stored yet. That is why the test sets ID 4
    // before it appends the membership.
    tblGruppe.AfterInsert = [&](TDataSet& ds) {
        ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(tblCurUrl.FieldByName(QStringLiteral("ID"))->AsInteger());
        ds.FieldByName(QStringLiteral("KatID"))->SetAsInteger(1);
        ds.FieldByName(QStringLiteral("Status"))->SetAsInteger(0);
    };
    // Storing the membership stores its URL as well. The state check lets later memberships of a
    // URL already stored pass without posting it.
    tblGruppe.AfterPost = [&](TDataSet&) {
        if (tblCurUrl.State() == dsInsert)
            tblCurUrl.Post();
    };
    tblGruppe.Open();
    tblCurUrl.Open();
    // The detail was opened before its master and shows the rows of URL 1 as soon as the master is
    // open.
    EXPECT_THAT(Column(tblGruppe, QStringLiteral("KatID")), ElementsAre("1"));

    tblCurUrl.Append();
    tblCurUrl.FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    tblGruppe.Append();
    tblCurUrl.FieldByName(QStringLiteral("Url"))->SetAsString(QStringLiteral("http://d.example/"));
    tblGruppe.FieldByName(QStringLiteral("KatID"))->SetAsInteger(3);
    tblGruppe.Post();

    EXPECT_EQ(tblCurUrl.State(), dsBrowse);
    EXPECT_EQ(value(QStringLiteral("SELECT Navn FROM URL WHERE ID = 4")).toString(),
              QLatin1String("http://d.example/"));
    // The test's category 3 has replaced the 1 set in AfterInsert; Status keeps its 0.
    EXPECT_EQ(value(QStringLiteral("SELECT KatID || ',' || Status FROM GRUPPE WHERE ID = 4")).toString(),
              QLatin1String("3,0"));
    EXPECT_THAT(Column(tblGruppe, QStringLiteral("KatID")), ElementsAre("3"));
}
