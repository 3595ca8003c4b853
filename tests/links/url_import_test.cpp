// The URL import through the import dialog's Urls page: the line and field rules, the
// memberships, ERROR.TXT, the summary, real-world input and the choices at the limits.
#include "import_export_fixture.h"

#include "links/url_import.h"

#include <QRegularExpression>

namespace {

using linkstest::ImportExportTest;

// Takes the length from the array, less the closing zero, so a file text may contain NUL bytes; a
// plain QByteArray(s) would stop at the first one. Some literals below are written in two parts,
// as in "\xC6" "ble", because a hex escape would otherwise swallow the b as another digit.
template<std::size_t N>
QByteArray B(const char (&s)[N])
{
    return QByteArray(s, qsizetype(N - 1));
}

// What read() returns when the file does not exist.
const QString Missing = QStringLiteral("<missing>");

// boxes holds a letter per ticked box: N name, D description, C categories, S statuses; the URL
// itself needs none. urls lists "ID|Url|Navn|Merknad" and members "ID|KatID|Status".
struct Case {
    const char* name;
    QString boxes;
    bool semicolon;
    QByteArray file;
    QStringList urls;
    QStringList members;
    QStringList boxesShown;
    QByteArray errorTxt; // "<missing>": no ERROR.TXT is left
};

// Builds the closing message the dialog should show. The second and third sentences appear only
// for counts above zero: summary(2, 0, 1) gives the first and the last.
QString summary(int imported, int present = 0, int failed = 0)
{
    QString s = QStringLiteral("Imported %1 records.").arg(imported);
    if (present)
        s += QStringLiteral("\r\n%1 records were not imported because they already were in the database.").arg(present);
    if (failed)
        s += QStringLiteral("\r\n%1 records were not imported, unknown errorcause.").arg(failed);
    return s;
}

// GoogleTest finds this overload by its parameter type and prints the case name when a test fails.
// It must stay in the namespace of Case, or the raw bytes are printed instead.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the database and dialog fixture with the parameter, so each Case runs on a newly built
// fixture.
class UrlImportCases : public ImportExportTest, public ::testing::WithParamInterface<Case> {};

TEST_P(UrlImportCases, StoresWhatTheRulesSay)
{
    const Case& c = GetParam();
    importUrls(write(QStringLiteral("links.txt"), c.file), c.boxes, c.semicolon);
    EXPECT_EQ(urls(), c.urls);
    EXPECT_EQ(members(), c.members);
    EXPECT_EQ(texts(), c.boxesShown);
    // A null errorTxt, written {} in the table, stands for no file. A case that expects a report
    // gives its bytes, even if they are just a line end.
    EXPECT_EQ(read(folder.File(QStringLiteral("ERROR.TXT"))), c.errorTxt.isNull() ? Missing.toUtf8() : c.errorTxt);
    // The counter stands at the last ID stored: nothing issued is lost or issued twice.
    EXPECT_EQ(counter(), QString::number(urls().size()));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM KATEGORI")), QStringLiteral("4")); // none created
}

// A field is cut at this length, and so is a category list before it is split: 253 Z and ",A" fill
// 255 characters, so the unknown name goes to category 1, A is found, and B and the Cs are lost.
const QString Long255 = QString(255, u'y');

// Statuses pair with categories by position. A,B with the single status 1 gives B a 0, and A with
// 1,2 puts the spare 2 into category 1. Names are not trimmed, so " B" is unknown and goes to
// category 1 too. The line with 1400 x loses its second tab to the cut at 1300; only two of three
// fields remain, which makes the file invalid. Blank lines depend on the boxes: with several
// fields one ends the import, but with the URL alone it counts as a failed record.
INSTANTIATE_TEST_SUITE_P(
    Files, UrlImportCases,
    ::testing::Values(
        Case{"OnlyUrlTakesItsAddressAsName", "", false, B("http://a.example/\r\nhttp://b.example/\r\n"),
             {"1|http://a.example/|http://a.example/|", "2|http://b.example/|http://b.example/|"},
             {"1|1|0", "2|1|0"}, {summary(2)}, {}},
        Case{"TheSameUrlTwiceIsAKeyViolation", "N", false, B("u1\tOne\r\nu1\tAgain\r\n"), {"1|u1|One|"}, {"1|1|0"},
             {summary(1, 1)}, B("u1\tAgain\tKey violation\r\n")},
        Case{"CategoriesAndStatusesPairUp", "CS", false, B("u1\tA,B\t1\r\nu2\tA\t1,2\r\n"), {"1|u1|u1|", "2|u2|u2|"},
             {"1|2|1", "1|3|0", "2|2|1", "2|1|2"}, {summary(2)}, {}},
        Case{"UnknownNamesAndBlanksGoToCategoryOne", "C", false, B("u1\tA, B,Nope\r\n"), {"1|u1|u1|"},
             {"1|2|0", "1|1|0", "1|1|0"}, {summary(1)}, {}},
        Case{"EmptyListsGiveOneDefaultMembership", "CS", false, B("u1\t\t\r\n"), {"1|u1|u1|"}, {"1|1|0"},
             {summary(1)}, {}},
        Case{"AnEmptyLineEndsAMultiFieldImport", "N", false, B("u1\tOne\r\n\r\nu2\tTwo\r\n"), {"1|u1|One|"}, {"1|1|0"},
             {"Not a valid import-file", summary(1)}, {}},
        Case{"AnEmptyLineAsLastLineIsInvalidToo", "N", false, B("u1\tOne\r\n\r\n"), {"1|u1|One|"}, {"1|1|0"},
             {"Not a valid import-file", summary(1)}, {}},
        Case{"AnEmptyUrlFailsAndIsReported", "", false, B("u1\r\n\r\nu2\r\n"), {"1|u1|u1|", "2|u2|u2|"},
             {"1|1|0", "2|1|0"}, {summary(2, 0, 1)}, B("\r\n")},
        Case{"ASeparatorFirstBelongsToTheUrl", "N", false, B("\tu1\tName\r\n"), {"1|\tu1|Name|"}, {"1|1|0"},
             {summary(1)}, {}},
        Case{"AnOverLongLineIsCutAfter1300", "ND", false,
             "u1\t" + QByteArray(1400, 'x') + "\tdesc\r\nu2\tTwo\tD\r\n", {}, {}, {"Not a valid import-file", summary(0)},
             {}},
        Case{"FieldsAreCutAt255", "N", false, "u1\t" + QByteArray(1400, 'y') + "\r\n", {"1|u1|" + Long255 + "|"},
             {"1|1|0"}, {summary(1)}, {}},
        Case{"ALongCategoryListIsReadIn255Characters", "C", false,
             "u1\t" + QByteArray(253, 'Z') + ",A,B" + QByteArray(",C").repeated(20) + "\r\n", {"1|u1|u1|"},
             {"1|1|0", "1|2|0"}, {summary(1)}, {}},
        Case{"CtrlZEndsTheFile", "", false, B("u1\r\nu2\x1au3\r\n"), {"1|u1|u1|", "2|u2|u2|"}, {"1|1|0", "2|1|0"},
             {summary(2)}, {}},
        Case{"CrAloneEndsALine", "N", false, B("u1\tOne\ru2\tTwo\r"), {"1|u1|One|", "2|u2|Two|"}, {"1|1|0", "2|1|0"},
             {summary(2)}, {}},
        Case{"LfAloneEndsALine", "N", false, B("u1\tOne\nu2\tTwo"), {"1|u1|One|", "2|u2|Two|"}, {"1|1|0", "2|1|0"},
             {summary(2)}, {}},
        Case{"AByteOrderMarkIsNoText", "N", false, B("\xEF\xBB\xBFu1\t\xC3\x86" "ble\r\n"), {"1|u1|\u00C6ble|"},
             {"1|1|0"}, {summary(1)}, {}},
        Case{"AByteOrderMarkBeforeWindows1252IsNoText", "N", false, B("\xEF\xBB\xBFu1\t\xC6" "ble\r\n"),
             {"1|u1|\u00C6ble|"}, {"1|1|0"}, {summary(1)}, {}},
        Case{"Windows1252IsReadWhenNotUtf8", "N", false, B("u1\t\xC6" "ble \x80\r\n"), {"1|u1|\u00C6ble \u20AC|"},
             {"1|1|0"}, {summary(1)}, {}},
        Case{"ReportsAreWrittenInUtf8", "N", false, B("u1\t\xC6" "ble\r\nu1\t\xC6" "ble\r\n"), {"1|u1|\u00C6ble|"},
             {"1|1|0"}, {summary(1, 1)}, B("u1\t\xC3\x86" "ble\tKey violation\r\n")},
        Case{"ANulEndsTheLinesText", "N", false, B("u1\tOne\0junk\tmore\r\nu2\tTwo\r\n"), {"1|u1|One|", "2|u2|Two|"},
             {"1|1|0", "2|1|0"}, {summary(2)}, {}},
        Case{"SemicolonSeparatesAndTabIsText", "ND", true, B("u1;One\tand;Desc\r\n"), {"1|u1|One\tand|Desc"},
             {"1|1|0"}, {summary(1)}, {}},
        Case{"AnEmptyFileImportsNothing", "NDCS", false, QByteArray(""), {}, {}, {summary(0)}, {}},
        Case{"RealLinksComeThroughUnchanged", "N", false,
             B("https://ex.example/a/b~c/index.php?x=1&y=%20z;w#top\tA & B 100%\r\n"),
             {"1|https://ex.example/a/b~c/index.php?x=1&y=%20z;w#top|A & B 100%|"}, {"1|1|0"}, {summary(1)}, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(ImportExportTest, AUrlAlreadyStoredIsReportedAndKeepsItsRow)
{
    // The counter has to match the row put in by hand, so that the next ID issued is 8.
    sql("INSERT INTO URL (ID, Url, Navn) VALUES (7, 'u1', 'Old'); INSERT INTO GRUPPE VALUES (7, 2, 0);"
        "UPDATE COUNT SET Url = 7");
    importUrls(write(QStringLiteral("l.txt"), B("u1\tNew\r\nu2\tTwo\r\n")), QStringLiteral("N"));
    // u2 gets 8 and not 9, so the rejected u1 used up no ID.
    EXPECT_EQ(urls(), (QStringList{"7|u1|Old|", "8|u2|Two|"}));
    EXPECT_EQ(texts(), QStringList{summary(1, 1)});
    EXPECT_EQ(read(folder.File(QStringLiteral("ERROR.TXT"))), B("u1\tNew\tKey violation\r\n"));
}

TEST_F(ImportExportTest, AnInvalidLineIsAnErrorShownWithoutTheHourglass)
{
    // The second line lacks the name field that "N" requires. The import stops there, so u3 is not
    // stored although its own line is complete.
    importUrls(write(QStringLiteral("l.txt"), B("u1\tOne\r\nu2\r\nu3\tThree\r\n")), QStringLiteral("N"));
    ASSERT_EQ(support::Scripted().Boxes.size(), 2);
    const auto& invalid = support::Scripted().Boxes[0];
    EXPECT_EQ(invalid.Text, QStringLiteral("Not a valid import-file"));
    EXPECT_EQ(invalid.Type, vcl::mtError);
    EXPECT_EQ(invalid.Buttons, vcl::TMsgDlgButtons(vcl::mbOK));
    // The cursor is recorded as the box opens, so this shows that the wait cursor was already gone
    // by then.
    EXPECT_NE(invalid.Cursor, Qt::WaitCursor);
    EXPECT_EQ(support::Scripted().Boxes[1].Type, vcl::mtInformation);
    EXPECT_EQ(urls(), QStringList{"1|u1|One|"});
}

TEST_F(ImportExportTest, AMembershipRefusedAfterItsUrlKeepsTheIdInUse)
{
    // 40000 does not fit the small-integer Status: the second membership is refused.
    importUrls(write(QStringLiteral("l.txt"), B("u1\tA,B\t1,40000\r\nu2\tC\t5\r\n")), QStringLiteral("CS"));
    EXPECT_EQ(urls(), (QStringList{"1|u1|u1|", "2|u2|u2|"}));
    // The first membership of u1 stays although the second was refused. ID 1 therefore remains
    // taken, and u2 continues with 2.
    EXPECT_EQ(members(), (QStringList{"1|2|1", "2|4|5"}));
    EXPECT_EQ(counter(), QStringLiteral("2"));
    EXPECT_EQ(texts(), QStringList{summary(1, 0, 1)});
    // The line is reported as it was read, without the "Key violation" field that a duplicate
    // gets.
    EXPECT_EQ(read(folder.File(QStringLiteral("ERROR.TXT"))), B("u1\tA,B\t1,40000\r\n"));
}

TEST_F(ImportExportTest, AStatusThatIsNoNumberEndsTheImportAfterTheSummary)
{
    importUrls(write(QStringLiteral("l.txt"), B("u1\tA\t1\r\nu2\tA,B\t3,x\r\nu3\tB\t1\r\n")), QStringLiteral("CS"));
    // The summary counts u1 alone: u2 broke off in its statuses, and u3 was not reached.
    EXPECT_EQ(texts(), (QStringList{summary(1), "'x' is not a valid integer value"}));
    ASSERT_EQ(support::Scripted().Boxes.size(), 2);
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtInformation);
    EXPECT_EQ(support::Scripted().Boxes[1].Type, vcl::mtError);
    // The hourglass is gone before the summary shows.
    EXPECT_NE(support::Scripted().Boxes[0].Cursor, Qt::WaitCursor);
    // The record's URL row and the memberships before the bad entry stay; its ID stays used.
    EXPECT_EQ(urls(), (QStringList{"1|u1|u1|", "2|u2|u2|"}));
    EXPECT_EQ(members(), (QStringList{"1|2|1", "2|2|3"}));
    EXPECT_EQ(counter(), QStringLiteral("2"));
    // The bad status ends the run instead of rejecting a record, so there is nothing to report.
    EXPECT_FALSE(exists(QStringLiteral("ERROR.TXT")));
    // The import must close its transaction on this path as well, and the rows checked above show
    // that it kept the work.
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(ImportExportTest, ListsBeyondTwentyOneEntriesFailTheRecordWhole)
{
    // Twenty times "A," and a B make 21 entries, the most a list may hold; ",C" makes it 22.
    const QByteArray names21 = QByteArray("A,").repeated(20) + "B";
    const QByteArray line22 = "u2\t" + names21 + ",C\r\n";
    importUrls(write(QStringLiteral("l.txt"), "u1\t" + names21 + "\r\n" + line22 + "u3\tC\r\n"), QStringLiteral("C"));
    // u3 gets ID 2, so the long record was turned down before an ID was issued for it.
    EXPECT_EQ(urls(), (QStringList{"1|u1|u1|", "2|u3|u3|"}));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM GRUPPE WHERE ID = 1")), QStringLiteral("21"));
    // The row inserted last comes first, and KatID 3 is B, so the 21st entry was stored and not
    // dropped.
    EXPECT_EQ(text(QStringLiteral("SELECT KatID FROM GRUPPE WHERE ID = 1 ORDER BY rowid DESC")), QStringLiteral("3"));
    EXPECT_EQ(members().filter(QRegularExpression("^2\\|")), QStringList{"2|4|0"});
    EXPECT_EQ(counter(), QStringLiteral("2"));
    EXPECT_EQ(texts(), QStringList{summary(2, 0, 1)});
    EXPECT_EQ(read(folder.File(QStringLiteral("ERROR.TXT"))), line22);
}

TEST_F(ImportExportTest, AnImportOfErrorTxtItselfLeavesTheUsersFile)
{
    const QByteArray mine = B("u1\tOne\r\nu1\tTwo\r\n");
    // The import reads the very file its report would normally be written to, so the report has to
    // go to another name.
    importUrls(write(QStringLiteral("ERROR.TXT"), mine), QStringLiteral("N"));
    EXPECT_EQ(read(folder.File(QStringLiteral("ERROR.TXT"))), mine);
    EXPECT_EQ(read(folder.File(QStringLiteral("ERROR2.TXT"))), B("u1\tTwo\tKey violation\r\n"));
    EXPECT_EQ(urls(), QStringList{"1|u1|One|"});

    // Nothing rejected: the report goes, the user's file stays.
    importUrls(write(QStringLiteral("ERROR.TXT"), B("u5\tFive\r\n")), QStringLiteral("N"));
    EXPECT_EQ(read(folder.File(QStringLiteral("ERROR.TXT"))), B("u5\tFive\r\n"));
    // The ERROR2.TXT of the first run is gone too, so an import without rejects leaves no outdated
    // report.
    EXPECT_FALSE(exists(QStringLiteral("ERROR2.TXT")));
}

TEST_F(ImportExportTest, AFileThatCannotBeOpenedImportsNothing)
{
    importUrls(folder.File(QStringLiteral("gone.txt")), QStringLiteral("N"));
    // The one message is the open error: no summary follows, and no report file is created.
    EXPECT_EQ(texts(), QStringList{"Cannot open file " + folder.File(QStringLiteral("gone.txt"))});
    EXPECT_FALSE(exists(QStringLiteral("ERROR.TXT")));
    EXPECT_TRUE(urls().isEmpty());
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(ImportExportTest, CancelInTheFileDialogDoesNothing)
{
    links::TfrmImport dialog;
    // A reply is queued ahead of each click, since the file dialog is asked for during the click.
    support::Scripted().PushCancel();
    dialog.btnImport->click();
    support::Scripted().PushCancel();
    dialog.ImpCat->click();
    EXPECT_TRUE(texts().isEmpty());
    ASSERT_EQ(support::Scripted().FileDialogs.size(), 2);
    const vcl::FileRequest& r = support::Scripted().FileDialogs[0].Request;
    EXPECT_EQ(r.Title, QStringLiteral("Select file to import"));
    EXPECT_EQ(r.Filter, QStringLiteral("Textfiles(*.txt)|*.txt|All files(*.*)|*.*"));
    EXPECT_EQ(r.DefaultExt, QStringLiteral("txt"));
    EXPECT_TRUE(r.Options.testFlag(vcl::ofFileMustExist));
}

TEST_F(ImportExportTest, TheDialogOpensWithUrlOnlyAndTab)
{
    links::TfrmImport dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import"));
    EXPECT_EQ(dialog.tnImport->count(), 3);
    EXPECT_EQ(dialog.tnImport->tabText(2), QStringLiteral("Delete Urls"));
    EXPECT_TRUE(dialog.CheckBox1->isChecked());
    // Ticked and disabled, so the user cannot take the URL out of the chosen fields.
    EXPECT_FALSE(dialog.CheckBox1->isEnabled());
    EXPECT_EQ(dialog.ChosenFields(), QStringList{"Url"});
    EXPECT_EQ(dialog.rgDelim->ItemIndex(), 0);
    // Ticked in reverse on purpose: ChosenFields() must follow the order of the fields in the
    // file, not the order of the clicks.
    dialog.CheckBox5->setChecked(true);
    dialog.CheckBox3->setChecked(true);
    EXPECT_EQ(dialog.ChosenFields(), (QStringList{"Url", "Merknad", "Status"}));
}

TEST_F(ImportExportTest, CountsPastSixteenBitsAreTrue)
{
    // 70000 is past the 65535 that 16 bits can hold; a counter of that size would show 4464. The
    // repeated first address at the end adds one duplicate to the summary.
    QByteArray file;
    for (int i = 1; i <= 70000; ++i)
        file += "http://e.example/" + QByteArray::number(i) + "\r\n";
    file += "http://e.example/1\r\n";
    importUrls(write(QStringLiteral("big.txt"), file), QString());
    EXPECT_EQ(texts(), QStringList{summary(70000, 1)});
    EXPECT_EQ(counter(), QStringLiteral("70000"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM GRUPPE")), QStringLiteral("70000"));
}

TEST(SplitPCharTest, CountsEveryPartAndStoresAtMostTwentyOne)
{
    struct Row {
        QString text;
        int parts;
        QStringList stored;
    };
    // 30 commas separate 31 empty parts. The count runs on after storing stops at 21, so a result
    // above 21 tells the caller that entries were left out.
    const QString many = QString(30, u',');
    const Row rows[] = {
        {"", 1, {""}},
        {"a,b", 2, {"a", "b"}},
        {",a,", 3, {"", "a", ""}},
        {many, 31, QStringList(21, QString())},
    };
    for (const Row& r : rows) {
        // SplitPChar takes a pointer to characters without a length, so it gets a copy of its own
        // with a terminating null.
        std::vector<QChar> buf(r.text.begin(), r.text.end());
        buf.push_back(QChar());
        links::TPartStarts starts{};
        EXPECT_EQ(links::SplitPChar(starts, buf.data(), u','), r.parts) << r.text.toStdString();
        vcl::TStringList list;
        // Both ways of splitting must agree on the count; SplitLine also shows which parts were
        // kept.
        EXPECT_EQ(links::SplitLine(list, r.text, u','), r.parts);
        EXPECT_EQ(QStringList(list), r.stored);
    }
}

} // namespace
