// Imports that meet a full disk: the summary counts only what was stored and says from which
// line on nothing was, and why; the reports are written to their ends or the failure is shown.
#include "import_export_fixture.h"

#include "links/url_import.h"
#include "support/file_size_limit.h"

namespace {

using linkstest::ImportExportTest;

QString stopped(const QString& cause, const QString& what, qint64 line)
{
    return QStringLiteral("\r\nThe import stopped: %1\r\nThe %2 from line %3 on were not stored.").arg(cause, what).arg(line);
}

QString urlSummary(qint64 imported, qint64 present)
{
    QString s = QStringLiteral("Imported %1 records.").arg(imported);
    if (present)
        s += QStringLiteral("\r\n%1 records were not imported because they already were in the database.").arg(present);
    return s;
}

// Enough lines that what they store outgrows the limit in the database file and its log
// together, whenever the log is copied back.
constexpr int Lines = 100000;

TEST_F(ImportExportTest, ADiskFullPartWayCountsAndReportsOnlyWhatWasStored)
{
    // Every 1000th line repeats the first address: a key violation, reported in ERROR.TXT.
    QByteArray file;
    for (int i = 1; i <= Lines; ++i)
        file += "http://e.example/" + QByteArray::number(i % 1000 == 0 ? 1 : i) + "\r\n";
    const QString path = write(QStringLiteral("big.txt"), file);
    {
        // The first batch fits, the whole file does not.
        support::FileSizeLimit full(7'500'000);
        importUrls(path, QString());
    }
    const int n = text(QStringLiteral("SELECT count(*) FROM URL")).toInt();
    ASSERT_GT(n, 0);
    ASSERT_LT(n, Lines - Lines / 1000);
    // The stored records are the file's first ones, whole, with the counter beside them.
    EXPECT_EQ(counter(), QString::number(n));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM URL WHERE ID = CAST(substr(Url, 18) AS INTEGER) - (ID - 1) / 999")),
              QString::number(n));
    const qint64 present = n / 999;
    const qint64 firstLost = n + present + 1;
    ASSERT_EQ(texts().size(), 2);
    const QString cause = texts()[1];
    EXPECT_TRUE(cause.startsWith(QStringLiteral("Database error: "))) << cause.toStdString();
    EXPECT_EQ(texts()[0], urlSummary(n, present) + stopped(cause, QStringLiteral("records"), firstLost));
    // The report holds the rejected lines before that line, and no others.
    EXPECT_EQ(read(folder.File(QStringLiteral("ERROR.TXT"))),
              QByteArray("http://e.example/1\tKey violation\r\n").repeated(int(present)));
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(ImportExportTest, ADiskFullPartWayCountsOnlyTheCategoriesStored)
{
    QByteArray file;
    for (int i = 1; i <= Lines; ++i)
        file += "Category " + QByteArray::number(i) + "\r\n";
    const QString path = write(QStringLiteral("cats.txt"), file);
    {
        support::FileSizeLimit full(2'000'000);
        importCategories(path);
    }
    const int n = text(QStringLiteral("SELECT count(*) FROM KATEGORI WHERE KatID > 4")).toInt();
    ASSERT_GT(n, 0);
    ASSERT_LT(n, Lines);
    // They are the file's first names.
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM KATEGORI WHERE KatID > 4 AND Kategori = 'Category ' || (KatID - 4)")),
              QString::number(n));
    ASSERT_EQ(texts().size(), 2);
    EXPECT_EQ(texts()[0], QStringLiteral("Imported %1 categories").arg(n) + stopped(texts()[1], QStringLiteral("categories"), n + 1));
    EXPECT_FALSE(exists(QStringLiteral("ErrorCat.txt")));
}

// A report whose last lines do not fit: the failure is shown naming the file and the cause, and
// the summary and the report agree on what was stored.
struct ReportCase {
    const char* name;
    const char* refuse; // SQL that has every line of the file rejected
    QString report;
    bool categories;
    QString summary; // of nothing stored
};

void PrintTo(const ReportCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReportCut : public ImportExportTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportCut, TheLastLinesOfAReportAreCheckedToo)
{
    const ReportCase& c = GetParam();
    sql(QLatin1String(c.refuse));
    // Lines of 1316 bytes in the report: its last ones are still buffered when the file closes.
    const QByteArray line = "u1\t" + QByteArray(1297, 'x');
    constexpr int count = 100;
    const QString path = write(QStringLiteral("in.txt"), (line + "\r\n").repeated(count));
    const qint64 reportBytes = qint64(line.size() + (c.categories ? 2 : 16)) * count;
    {
        support::FileSizeLimit full(rlim_t(reportBytes - 600));
        if (c.categories)
            importCategories(path);
        else
            importUrls(path, QStringLiteral("N"));
    }
    const QString cause = QStringLiteral("Cannot write to file %1: File too large").arg(folder.File(c.report));
    const QString what = c.categories ? QStringLiteral("categories") : QStringLiteral("records");
    EXPECT_EQ(texts(), (QStringList{c.summary + stopped(cause, what, 1), cause}));
    EXPECT_FALSE(exists(c.report)); // nothing stored, nothing reported
    EXPECT_FALSE(database.InTransaction());
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportCut,
    ::testing::Values(ReportCase{"ErrorTxt", "INSERT INTO URL (ID, Url, Navn) VALUES (1, 'u1', 'One'); UPDATE COUNT SET Url = 1",
                                 QStringLiteral("ERROR.TXT"), false, urlSummary(0, 0)},
                      ReportCase{"ErrorCatTxt",
                                 "CREATE TRIGGER refuse BEFORE INSERT ON KATEGORI BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                 QStringLiteral("ErrorCat.txt"), true, QStringLiteral("Imported 0 categories")}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

} // namespace
