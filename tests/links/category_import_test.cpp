// The import dialog's Categories and Delete Urls pages.
#include "import_export_fixture.h"

#include "links/url_import.h"

#include <QPlainTextEdit>

namespace {

using linkstest::ImportExportTest;

// N counts the literal's closing zero, so N - 1 bytes are kept: B("A\r\n") has N = 4 and gives 3
// bytes. Taking the length from the type also keeps a zero byte inside the literal, where a plain
// char pointer would stop at it.
template<std::size_t N>
QByteArray B(const char (&s)[N])
{
    return QByteArray(s, qsizetype(N - 1));
}

// The second sentence appears only for a nonzero notImported, so a line break in the result means
// that names were left out; AddsTheNewNames relies on this to tell whether a report is expected.
// The text is compared exactly, including the two blanks before "because".
QString summary(int imported, int notImported)
{
    QString s = QStringLiteral("Imported %1 categories").arg(imported);
    if (notImported)
        s += QStringLiteral("\r\n%1 categories were not imported  because\r\nthey already were in the database.").arg(notImported);
    return s;
}

struct Case {
    const char* name;
    QByteArray file;
    QStringList added; // the new categories, by KatID
    QString summary;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class CategoryImportCases : public ImportExportTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CategoryImportCases, AddsTheNewNames)
{
    const Case& c = GetParam();
    importCategories(write(QStringLiteral("cats.txt"), c.file));
    // KatID > 4 skips the shipped category and the fixture's A, B and C. The brackets make leading
    // and trailing blanks visible, and ifnull turns a nameless category stored as NULL into "[]".
    EXPECT_EQ(column(QStringLiteral("SELECT '[' || ifnull(Kategori, '') || ']' FROM KATEGORI WHERE KatID > 4 ORDER BY KatID")),
              c.added);
    EXPECT_EQ(texts(), QStringList{c.summary});
    // The report stays only when a name was left out (then it may well be empty).
    EXPECT_EQ(exists(QStringLiteral("ErrorCat.txt")), c.summary.contains(u'\n'));
    // read() answers "<missing>" for a file it cannot open, which keeps an empty report apart from
    // no report at all.
    EXPECT_EQ(read(folder.File(QStringLiteral("ErrorCat.txt"))),
              c.summary.contains(u'\n') ? QByteArray() : QByteArray("<missing>"));
}

// Some inputs need a second look. The 60 letters are cut to 50 and so equal the second line, which
// then counts as already there, giving summary(1, 1). Ctrl-Z (\x1a) ends the input, so the T after
// it is no category. "\xC6" stands in a literal of its own because the b of "ble" is a hex digit
// and would be read into the escape. C6 followed by b is not valid UTF-8, so that name has to be
// read as Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Files, CategoryImportCases,
    ::testing::Values(
        Case{"ThreeNewNames", B("Cars\r\nBoats\r\nPlanes\r\n"), {"[Cars]", "[Boats]", "[Planes]"}, summary(3, 0)},
        Case{"ANameAlreadyThereIsCounted", B("A\r\nNew\r\n"), {"[New]"}, summary(1, 1)},
        Case{"TheSameNewNameTwice", B("Twice\nTwice\n"), {"[Twice]"}, summary(1, 1)},
        Case{"ALongNameIsCutToFifty", QByteArray(60, 'n') + "\r\n" + QByteArray(50, 'n'),
             {"[" + QString(50, u'n') + "]"}, summary(1, 1)},
        Case{"ALeadingBlankMakesAnotherName", B(" A\r\nA \r\n"), {"[ A]", "[A ]"}, summary(2, 0)},
        Case{"EveryLineEndAndCtrlZ", B("P\rQ\nR\r\nS\x1aT\r\n"), {"[P]", "[Q]", "[R]", "[S]"}, summary(4, 0)},
        // An empty line is the nameless category: found by its empty key the second time.
        Case{"TwoEmptyLinesMakeOneNamelessCategory", B("\r\n\r\n"), {"[]"}, summary(1, 1)},
        Case{"LettersBeyondAToZInAnyCaseAreOneName", B("\xC3\x86r\xC3\xB8\r\n\xC3\xA6r\xC3\xB8\r\n\xC3\x86R\xC3\x98\r\n"),
             {"[\u00C6r\u00F8]"}, summary(1, 2)},
        Case{"Windows1252Names", B("\xC6" "ble\r\n"), {"[\u00C6ble]"}, summary(1, 0)}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(ImportExportTest, AnEmptyCategoryFileSaysSo)
{
    importCategories(write(QStringLiteral("cats.txt"), QByteArray()));
    EXPECT_EQ(texts(), QStringList{"No Categories in file"});
    EXPECT_EQ(support::Scripted().Boxes[0].Type, vcl::mtError);
    EXPECT_FALSE(exists(QStringLiteral("ErrorCat.txt")));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM KATEGORI")), QStringLiteral("4"));
}

TEST_F(ImportExportTest, ACategoryImportOfErrorCatItselfLeavesTheUsersFile)
{
    // A is already in the database, so this import has a name to report while its input holds the
    // report's usual name. The report must go to ErrorCat2.txt instead.
    const QByteArray mine = B("A\r\nFresh\r\n");
    importCategories(write(QStringLiteral("ErrorCat.txt"), mine));
    EXPECT_EQ(read(folder.File(QStringLiteral("ErrorCat.txt"))), mine);
    EXPECT_TRUE(exists(QStringLiteral("ErrorCat2.txt")));
    EXPECT_EQ(texts(), QStringList{summary(1, 1)});

    // Nothing is left out this time, so the ErrorCat2.txt of the first import must be gone
    // afterwards.
    importCategories(write(QStringLiteral("ErrorCat.txt"), B("Newer\r\n")));
    EXPECT_EQ(read(folder.File(QStringLiteral("ErrorCat.txt"))), B("Newer\r\n"));
    EXPECT_FALSE(exists(QStringLiteral("ErrorCat2.txt")));
}

TEST_F(ImportExportTest, DeleteUrlsAsksThenEmptiesTheUrlTablesAndTheCounter)
{
    sql("INSERT INTO URL (ID, Url, Navn) VALUES (1, 'u1', 'One'), (2, 'u2', 'Two');"
        "INSERT INTO GRUPPE VALUES (1, 2, 0), (2, 3, 0); UPDATE COUNT SET Url = 2");
    links::TfrmImport dialog;
    dialog.tnImport->setCurrentIndex(2);
    EXPECT_EQ(dialog.Memo1->toPlainText().split(u'\n').size(), 11);
    EXPECT_FALSE(dialog.Memo1->isEnabled());

    // The answer is queued before the click, since the question is asked and answered within it.
    // After No, both records and the counter must stand.
    support::Scripted().PushAnswer(vcl::mrNo);
    dialog.btnDel->click();
    EXPECT_EQ(urls().size(), 2);
    EXPECT_EQ(counter(), QStringLiteral("2"));

    support::Scripted().PushAnswer(vcl::mrYes);
    dialog.btnDel->click();
    // Texts pile up over both clicks, so the second question is Boxes[1]. The extra parentheses
    // keep the macro from splitting the list at its comma.
    EXPECT_EQ(texts(), (QStringList{"Delete all Urls?", "Delete all Urls?"}));
    EXPECT_EQ(support::Scripted().Boxes[1].Type, vcl::mtConfirmation);
    EXPECT_EQ(support::Scripted().Boxes[1].Buttons, vcl::mbYes | vcl::mbNo);
    EXPECT_TRUE(urls().isEmpty());
    EXPECT_TRUE(members().isEmpty());
    EXPECT_EQ(counter(), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM KATEGORI")), QStringLiteral("4"));
    EXPECT_FALSE(database.InTransaction());

    // With the counter back at 0 the next record gets ID 1. No box is ticked, so the address
    // serves as the name too and the description stays empty.
    importUrls(write(QStringLiteral("l.txt"), B("u9\r\n")), QString());
    EXPECT_EQ(urls(), QStringList{"1|u9|u9|"});
}

} // namespace
