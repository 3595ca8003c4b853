// The export dialog: the URL lines, the scope of the Url Manager's filter, the category file,
// and files that read back through the imports.
#include "import_export_fixture.h"

#include "links/link_rules.h"
#include "links/url_export.h"
#include "links/url_import.h"
#include "support/modal.h"
#include "vcl/application.h"

#include <QApplication>
#include <QTest>
#include <QTextBrowser>

namespace {

using linkstest::ImportExportTest;

class UrlExportTest : public ImportExportTest {
protected:
    // GRUPPE rows hold ID, KatID and Status, and KatID 2, 3 and 4 are A, B and C. The memberships
    // of u1 go in as C, A, B, so a sorted list in the output cannot come from insertion order.
    UrlExportTest()
    {
        // u1 in three categories, u2 in one with no remark, u3 in none, u4 only in a category
        // that no longer exists.
        sql("INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (1, 'u1', 'Beta', 'd1'), (2, 'u2', 'Alpha', NULL),"
            " (3, 'u3', 'Gamma', 'x'), (4, 'u4', 'Delta', 'y');"
            "INSERT INTO GRUPPE VALUES (1, 4, 3), (1, 2, 1), (1, 3, 2), (2, 2, 0), (4, 99, 0)");
    }
    // Returns the bytes of a fresh export. The old file is removed first, so an export that writes
    // nothing reads as "<missing>" and not as the result of an earlier call.
    QByteArray exported(bool semicolon = false, bool scoped = false, const links::TExportScope& scope = {})
    {
        const QString path = folder.File(QStringLiteral("out.txt"));
        QFile::remove(path);
        // The second argument picks the dialog page: 0 exports URLs, 1 exports categories.
        exportTo(path, 0, semicolon, scoped, scope);
        return read(path);
    }
};

TEST_F(UrlExportTest, LinesHoldEveryFieldWithCategoriesInNameOrder)
{
    // Lines are sorted by name, so Alpha precedes Beta. u3 and u4 are left out because neither
    // belongs to an existing category. The NULL remark of u2 becomes an empty field, and the
    // statuses follow the order of the category names.
    EXPECT_EQ(exported(), QByteArray("u2\tAlpha\t\tA\t0\r\nu1\tBeta\td1\tA,B,C\t1,2,3\r\n"));
    // The choice of separator affects the fields only; the two lists keep their commas.
    EXPECT_EQ(exported(true), QByteArray("u2;Alpha;;A;0\r\nu1;Beta;d1;A,B,C;1,2,3\r\n"));
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(UrlExportTest, UrlsOfTheSameNameKeepTheirLinesWhole)
{
    // Two URLs named Beta, each in two categories: their memberships do not mix.
    sql("INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (5, 'u5', 'Beta', 'd5');"
        "INSERT INTO GRUPPE VALUES (5, 3, 7), (5, 2, 6); DELETE FROM GRUPPE WHERE ID = 1 AND KatID = 4");
    // Splitting at the line feed leaves the carriage return on each line and an empty piece after
    // the last one, so three lines give four pieces.
    const QList<QByteArray> lines = exported().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "u2\tAlpha\t\tA\t0\r");
    // Equal names leave the order of these two lines open, so either position is accepted.
    EXPECT_EQ(QList<QByteArray>({lines[1], lines[2]}).contains("u1\tBeta\td1\tA,B\t1,2\r"), true);
    EXPECT_EQ(QList<QByteArray>({lines[1], lines[2]}).contains("u5\tBeta\td5\tA,B\t6,7\r"), true);
}

TEST_F(UrlExportTest, UrlsInScopeFollowTheFilter)
{
    // u3 joins the category that is itself called "All", which brings it into the unfiltered
    // export and makes the second row below meaningful.
    sql("INSERT INTO KATEGORI (KatID, Kategori) VALUES (5, 'All'); INSERT INTO GRUPPE VALUES (3, 5, 0)");
    const QByteArray all = "u2\tAlpha\t\tA\t0\r\nu1\tBeta\td1\tA,B,C\t1,2,3\r\nu3\tGamma\tx\tAll\t0\r\n";
    // The filter selects URLs, not memberships: with "A" chosen, u1 is still written with A,B,C
    // and 1,2,3.
    struct Row {
        links::TExportScope scope;
        QByteArray lines;
    } rows[] = {
        {{"All", "0"}, all},
        {{"All", "5"}, all}, // a category named "All" is no filter either
        {{"", ""}, all},
        {{"B", "3"}, "u1\tBeta\td1\tA,B,C\t1,2,3\r\n"},
        {{"A", "2"}, "u2\tAlpha\t\tA\t0\r\nu1\tBeta\td1\tA,B,C\t1,2,3\r\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(exported(false, true, r.scope), r.lines) << r.scope.FilterText.toStdString();
    // "All" chosen ignores the filter.
    EXPECT_EQ(exported(false, false, {"B", "3"}), all);
}

TEST_F(UrlExportTest, AKeyThatIsNoNumberWritesNothing)
{
    // The key has to convert to an integer before the file is created. The conversion fails here,
    // so the message shows and no file exists.
    EXPECT_EQ(exported(false, true, {"B", "3) OR (1=1"}), QByteArray("<missing>"));
    EXPECT_EQ(texts(), QStringList{"'3) OR (1=1' is not a valid integer value"});
}

TEST_F(UrlExportTest, TheSaveDialogAndItsCancel)
{
    links::TdlgExport dialog;
    EXPECT_EQ(dialog.tnExport->currentIndex(), 0);
    EXPECT_EQ(dialog.rgUrls->ItemIndex(), 0);
    // Queued before the click, since the save dialog is asked for while OK is being handled.
    support::Scripted().PushCancel();
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted); // OK closes the dialog, written or not
    EXPECT_TRUE(dialog.OKBtn->isEnabled());
    // ASSERT, because the next line indexes the list.
    ASSERT_EQ(support::Scripted().FileDialogs.size(), 1);
    const vcl::FileRequest& r = support::Scripted().FileDialogs[0].Request;
    EXPECT_EQ(r.Kind, vcl::fdSave);
    EXPECT_EQ(r.Title, QStringLiteral("Save file"));
    EXPECT_EQ(r.Filter, QStringLiteral("Textfiles(*.txt)|*.txt|All files(*.*)|*.*"));
    EXPECT_TRUE(r.Options.testFlag(vcl::ofOverwritePrompt));
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(UrlExportTest, CategoriesOnePerLineInNameOrder)
{
    // A lower-case name tells the sort orders apart: by character code "apple" would come after
    // "Unsorted", but ignoring case it falls between A and B.
    sql("INSERT INTO KATEGORI (KatID, Kategori) VALUES (6, 'apple')");
    const QString path = folder.File(QStringLiteral("cats.txt"));
    exportTo(path, 1);
    EXPECT_EQ(read(path), QByteArray("A\r\napple\r\nB\r\nC\r\nUnsorted\r\n"));
    // Read back into the same database every name is there already.
    importCategories(path);
    EXPECT_EQ(texts(), QStringList{"Imported 0 categories\r\n5 categories were not imported  because\r\nthey already "
                                   "were in the database."});
}

TEST_F(UrlExportTest, AnExportedFileReadsBackAsTheSameLinks)
{
    const QString address255 = "http://long.example/" + QString(235, u'p');
    // These rows cover the awkward values of a round trip: separators of a query string,
    // characters outside ASCII, an empty remark, a negative status and 32767, the largest 16-bit
    // one.
    sql("INSERT INTO URL (ID, Url, Navn, Merknad) VALUES"
        " (5, 'https://ex.example/a/b~c/index.php?x=1&y=%20z#top', 'A & B 100%', 'query strings'),"
        " (6, '" + address255 + "', '\u00C6ble \u20AC', '');"
        "INSERT INTO GRUPPE VALUES (5, 3, -7), (5, 1, 32767), (6, 4, 0)");
    const QByteArray before = exported();
    EXPECT_TRUE(before.contains((address255 + u'\t').toUtf8()));

    links::DeleteAllUrls();
    // The letters tick the boxes for name, description, categories and statuses, which must match
    // the fields the export wrote.
    importUrls(write(QStringLiteral("back.txt"), before), QStringLiteral("NDCS"));
    EXPECT_EQ(texts(), QStringList{"Imported 4 records."});
    // IDs are not part of the file, so equal bytes show equal content even where the import
    // numbered the rows differently.
    EXPECT_EQ(exported(), before);
    // 3 for u1, 1 for u2, 2 for u5 and 1 for u6. The membership of u4 in category 99 was never
    // exported and does not come back.
    EXPECT_EQ(members().size(), 7);
}

} // namespace

namespace {

TEST_F(UrlExportTest, SeparatorsAndCommasInTextAreWrittenUnchanged)
{
    sql("UPDATE URL SET Navn = 'Al;pha' WHERE ID = 2; UPDATE KATEGORI SET Kategori = 'A,a' WHERE KatID = 2");
    // Text is neither quoted nor escaped, so the line of u2 splits into six pieces at the
    // semicolons, although it has five fields.
    EXPECT_EQ(exported(true), QByteArray("u2;Al;pha;;A,a;0\r\nu1;Beta;d1;A,a,B,C;1,2,3\r\n"));
}

TEST_F(UrlExportTest, ALineLongerThanTenThousandCharactersIsWrittenWhole)
{
    QString statements;
    QStringList names;
    // 220 names of 41 characters with 219 commas make 9239 characters, and the statuses with their
    // commas add 769. With the other fields the line reaches 10018, just past the ten thousand.
    for (int k = 0; k < 220; ++k) {
        // Padding to three digits makes name order equal number order, so the expected lists can
        // be built in the loop's order.
        const QString name = QStringLiteral("Category with a long name number %1 ....").arg(k, 3, 10, QLatin1Char('0'));
        names << name;
        // KatID starts at 100 to stay clear of the fixture's categories. The first arg() fills
        // both places marked %1.
        statements += QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (%1, '%2');"
                                     "INSERT INTO GRUPPE VALUES (9, %1, %3);")
                          .arg(100 + k)
                          .arg(name)
                          .arg(k);
    }
    sql("INSERT INTO URL (ID, Url, Navn) VALUES (9, 'u9', 'Zed');" + statements);
    const QList<QByteArray> lines = exported().split('\n');
    ASSERT_EQ(lines.size(), 4);
    // Alpha and Beta come before Zed, so the long line is the third.
    const QByteArray last = lines[2];
    EXPECT_GT(last.size(), 10000);
    QStringList statuses;
    for (int k = 0; k < 220; ++k)
        statuses << QString::number(k);
    EXPECT_EQ(QString::fromUtf8(last), "u9\tZed\t\t" + names.join(u',') + u'\t' + statuses.join(u',') + u'\r');
}

TEST_F(UrlExportTest, AFileThatCannotBeCreatedIsReported)
{
    // The parent folders do not exist, and the export does not create them.
    const QString path = folder.File(QStringLiteral("no/such/folder/out.txt"));
    exportTo(path, 0);
    exportTo(path, 1);
    EXPECT_EQ(texts(), (QStringList{"Cannot create file " + path, "Cannot create file " + path}));
}

TEST_F(UrlExportTest, AWriteThatFailsIsReportedWithItsCause)
{
    // Opening /dev/full succeeds and writing to it fails for lack of space, which tests a failure
    // after the file was opened. Systems without the device skip the test.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no device that refuses writes";
    // Both exports are small enough to wait in the write buffer until the file closes.
    exportTo(QStringLiteral("/dev/full"), 0);
    exportTo(QStringLiteral("/dev/full"), 1);
    const QString failed = QStringLiteral("Cannot write to file /dev/full: No space left on device");
    EXPECT_EQ(texts(), (QStringList{failed, failed}));
}

TEST_F(UrlExportTest, HelpKeyAndHelpButtonOpenEachDialogsTopic)
{
    vcl::Application.HelpFile = QStringLiteral(VORNALIS_HELP_FILE);
    links::TdlgExport exporter;
    links::TfrmImport importer;
    // The topic is the fragment of the address shown in the help window, or empty while there is
    // no such window.
    const auto topic = [] {
        return vcl::Application.HelpWindow() ? vcl::Application.HelpWindow()->source().fragment() : QString();
    };
    // In turns, so that every step changes the topic shown.
    for (QDialog* dialog : {static_cast<QDialog*>(&exporter), static_cast<QDialog*>(&importer)}) {
        dialog->show();
        // Keyboard focus depends on the active window, so the key press has to wait for
        // activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // F1 goes to the focused child, as it would from the keyboard, so the child has to pass it
        // on to the dialog.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_F1);
        EXPECT_EQ(topic(), dialog == &exporter ? QStringLiteral("context-80") : QStringLiteral("context-70"));
        dialog->hide();
    }
    // The loop ended on the import topic, so the export button comes first to force a change.
    exporter.HelpBtn->click();
    EXPECT_EQ(topic(), QStringLiteral("context-80"));
    importer.HelpBtn->click();
    EXPECT_EQ(topic(), QStringLiteral("context-70"));
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(UrlExportTest, TheDialogsRunModallyAndCloseThemselves)
{
    const QString path = folder.File(QStringLiteral("modal.txt"));
    support::Scripted().PushFile(path);
    // Set up before Execute(), which does not return until the dialog closes; the click has to
    // come from inside the modal loop.
    support::WhenModal ok([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); });
    links::TdlgExport::Execute({});
    EXPECT_TRUE(ok.Ran());
    EXPECT_EQ(read(path), QByteArray("u2\tAlpha\t\tA\t0\r\nu1\tBeta\td1\tA,B,C\t1,2,3\r\n"));

    support::WhenModal close([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click(); });
    links::TfrmImport::Execute();
    EXPECT_TRUE(close.Ran());
}

} // namespace
