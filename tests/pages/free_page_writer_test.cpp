// The free-page writer: macro text in DATA.DB turned into the page file.
#include "pages_fixture.h"

#include "vcl/exceptions.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using pagestest::PagesTest;

// Page 20 is the free page under test, with rows picked for the edge cases: Boats has no links,
// the name of category 5 holds a comma, and URL 12 belongs to no category, so only a UrlID macro
// can bring it in. Beta has a lower ID than Alpha, so a list in ID order would show up as wrong.
class FreePageTest : public PagesTest {
protected:
    FreePageTest()
    {
        addPage(20, QStringLiteral("Free"), 1);
        addCategory(4, QStringLiteral("Boats"));
        addCategory(5, QStringLiteral("Cars, Boats"));
        addCategory(7, QStringLiteral("Cars"));
        addUrl(1, QStringLiteral("b.htm"), QStringLiteral("Beta"), {7});
        addUrl(2, QStringLiteral("a.htm"), QStringLiteral("Alpha"), {7});
        addUrl(3, QStringLiteral("c.htm"), QStringLiteral("Coupe"), {5});
        addUrl(12, QStringLiteral("u12.htm"), QStringLiteral("Twelve"), {});
    }

    // Reads the output file itself, for the tests where generateFree throws and returns nothing. A
    // file that cannot be opened reads as empty too.
    QByteArray written()
    {
        QFile f(path(QStringLiteral("out.htm")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // Builds the lines expected for an index, filled column by column. The number of columns must
    // not be 0. With no entries each column is still written, as an empty cell.
    static QStringList table(const QStringList& entries, int columns)
    {
        QStringList t{"<a name=\"Index\"</a><h3><i>Index</i></h3>", "<table cellpadding=20>", "<tr>"};
        qsizetype next = 0;
        for (int k = 0; k < columns; ++k) {
            t << "<td valign=top>";
            // The first columns take the remainder, one entry each: 5 entries in 2 columns give 3
            // and 2.
            const qsizetype take = entries.size() / columns + (k < entries.size() % columns ? 1 : 0);
            for (qsizetype i = 0; i < take; ++i, ++next)
                t << QStringLiteral("<a href=\"#%1\">%1</a><br>").arg(entries[next]);
            t << "</td>";
        }
        return t << "</tr>" << "</table>" << "";
    }
};

// The section as it comes out with no index before it: after an index, an anchor line would stand
// above the heading.
const QStringList Cars{"<h2>Cars</h2>", "<ul>", "<li><a href=\"a.htm\">Alpha</a>", "<li><a href=\"b.htm\">Beta</a>", "</ul>", ""};

// The cases pin how macros act on each other. Only the first index is expanded, and it lists the
// categories both above and below it, while anchors go only to sections below it. A category or
// index macro replaces its whole line, so text around it is lost; URL and date macros are replaced
// within the line. When an index and a category share a line, the index takes it, and the category
// line that follows stays as text.
TEST_F(FreePageTest, MacrosBecomeSectionsIndexesLinksAndDates)
{
    const struct {
        const char* what;
        QStringList text;
        QStringList page;
    } cases[] = {
        {"no macros", {"<p>plain</p>", "", "x >> y", "<<Date"}, {"<p>plain</p>", "", "x >> y", "<<Date"}},
        {"a zero index", {"<<Index, 0>>", "a"}, {"<<Index, 0>>", "a"}},
        {"an index without categories", {"<<Index, 2>>"}, table({}, 2)},
        {"an index after a category",
         {"<<CatID=7, h2, ul, Cars>>", "<<Index, 1>>", "<<CatID=4, h3, , Boats>>", "<<Index, 1>>"},
         Cars + table({"Cars", "Boats"}, 1) +
             QStringList{"<a name=\"Boats\"</a>", "<h3>Boats</h3>", "<i>Empty category</i><p>", "", "<<Index, 1>>"}},
        {"index and category on one line",
         {"x<<Index, 1>><<CatID=7, h2, ul, Cars>>y", "<<CatID=4, h2, ul, Boats>>"},
         table({"Cars", "Boats"}, 1) + QStringList{"<<CatID=4, h2, ul, Boats>>"}},
        {"no category macros", {"<<CatID=0, h2, ul, X>>", "<<catid=7, h2, ul, X>>"}, {"<<CatID=0, h2, ul, X>>", "<<catid=7, h2, ul, X>>"}},
        {"an empty category without heading", {"before <<CatID=4, , ul, Boats>> after"}, {""}},
        {"an unknown category", {"<<CatID=77, h4, ul, Gone>>"}, {"<h4>Gone</h4>", "<i>Empty category</i><p>", ""}},
        {"the same after an index",
         {"<<Index, 1>>", "<<CatID=4, , ul, Boats>>"},
         table({"Boats"}, 1) + QStringList{"<a name=\"Boats\"</a>", ""}},
        {"a title cut at a comma, the heading from the table",
         {"<<Index, 1>>", "<<CatID=5, h2, , Cars, Boats>>"},
         table({"Cars"}, 1) + QStringList{"<a name=\"Cars\"</a>", "<h2>Cars, Boats</h2>", "<a href=\"c.htm\">Coupe</a><br>", ""}},
        {"url and date macros",
         {"See <<UrlID=12, old text>> and <<UrlID=99, gone>>.", "<<UrlID=12, a>><<UrlID=1, b>> <<Date>>/<<Date>>",
          "Last updated <<Date>> by <a href=\"mailto:m\">m</a>"},
         {"See <a href=\"u12.htm\">Twelve</a> and .", "<a href=\"u12.htm\">Twelve</a><a href=\"b.htm\">Beta</a> 3/5/97/3/5/97",
          "Last updated 3/5/97 by <a href=\"mailto:m\">m</a>"}},
    };
    for (const auto& c : cases) {
        setText(20, c.text);
        // The expected pages leave out the empty entry that splitting gives after the last line
        // end, so it is added here for all of them.
        EXPECT_EQ(LinesOf(generateFree(20)), c.page + QStringList{""}) << c.what;
    }
}

TEST_F(FreePageTest, AConvertedQuickLinksPageComesOutWithItsEmptyCategories)
{
    addPage(21, QStringLiteral("Links"), 2);
    pagestest::Template t;
    addTemplate(21, t, {4, 7});
    QStringList text;
    // Page 21 is turned into macro text, which is then stored and generated as the text of page
    // 20. The checks below therefore cover the conversion and the free-page writer together.
    writer->QuickLinksToMacroText(21, text);
    setText(20, text);
    const QStringList lines = LinesOf(generateFree(20));
    // Entries 0 to 5 are the skeleton down to the body tag. The heading is entry 6, and the index
    // takes the next 12: 3 opening lines, 3 for each of the two columns and 3 closing ones. The
    // first section thus starts at entry 19.
    EXPECT_EQ(lines.mid(6, 13), QStringList{"<h1>My links</h1>"} + table({"Boats", "Cars"}, 2).mid(0, 12));
    const QStringList boats{"<a name=\"Boats\"</a>", "<h3>Boats</h3>", "<i>Empty category</i><p>", "", "<hr>",
                            "<a href=\"#Index\"><i>Index</i></a><br>"};
    EXPECT_EQ(lines.mid(19, 6), boats);
    // Counted from the end, so the check does not depend on how long the Cars section is.
    EXPECT_EQ(lines.mid(lines.size() - 7), (QStringList{"<p><address>", "Last updated 3/5/97", "</address>", "",
                                                        "</body>", "</html>", ""}));
}

TEST_F(FreePageTest, TheTextSplitsIntoLinesAsAStringListReadsIt)
{
    // A last line end starts no further line, and a line may end at LF alone.
    const struct {
        const char* text;
        QStringList page;
    } cases[] = {
        {"<p>a</p>\r\n<p>b</p>\r\n", {"<p>a</p>", "<p>b</p>"}},
        {"<p>a</p>\n<<Date>>\n", {"<p>a</p>", "3/5/97"}},
        {"<p>a</p>\r\n\r\n", {"<p>a</p>", ""}},
        {"<<Index, 1>>\n<<CatID=7, h2, , Cars>>\r\n", {"<a name=\"Index\"</a><h3><i>Index</i></h3>", "<table cellpadding=20>",
                                                     "<tr>", "<td valign=top>", "<a href=\"#Cars\">Cars</a><br>", "</td>",
                                                     "</tr>", "</table>", "", "<a name=\"Cars\"</a>", "<h2>Cars</h2>",
                                                     "<a href=\"a.htm\">Alpha</a><br>", "<a href=\"b.htm\">Beta</a><br>", ""}},
    };
    for (const auto& c : cases) {
        // The row is written directly instead of through setText, because the exact line ends are
        // what is tested. The old row goes first, so that page 20 has one text at a time.
        exec(QStringLiteral("DELETE FROM DATA WHERE ID = 20"));
        exec(QStringLiteral("INSERT INTO DATA (ID, Data) VALUES (20, '%1')").arg(QString::fromUtf8(c.text)));
        // Whatever line ends the text had, the page must have those of PageOf. In the third case
        // the second CR LF ends an empty line, so the page has two lines, not one or three.
        EXPECT_EQ(generateFree(20), PageOf(c.page)) << c.text;
    }
}

TEST_F(FreePageTest, NoTextGivesAnEmptyFile)
{
    // Must come before setText, which gives page 20 its text row.
    EXPECT_TRUE(generateFree(20).isEmpty()); // no text row
    setText(20, {});
    EXPECT_TRUE(generateFree(20).isEmpty()); // a text row without lines
    setText(30, {"<p>orphan</p>"});
    EXPECT_TRUE(generateFree(30).isEmpty()); // no page row
}

// Shows when each macro is read. A bad CatID macro leaves the file empty although a good line
// stands before it, so categories are read before the first line is written. A bad Index or UrlID
// macro is met only when its line is reached, and the lines before it are already in the file.
// Numbers are taken whole or refused: 7x1 is not read as 7.
TEST_F(FreePageTest, MalformedMacrosStopThePage)
{
    const struct {
        QStringList text;
        const char* message;
        QStringList written; // lines in the file when the page stopped
    } cases[] = {
        {{"<p>a</p>", "<<CatID=7, h2, ul>>"}, "List index out of bounds", {}},
        {{"<p>a</p>", "<<Index>>", "<p>b</p>"}, "List index out of bounds", {"<p>a</p>"}},
        {{"<p>a</p>", "<<CatID=7x1, h2, ul, X>>"}, "'7x1' is not a valid integer value", {}},
        {{"<p>a</p>", "<<Index, 1 2>>"}, "'1 2' is not a valid integer value", {"<p>a</p>"}},
        {{"<p>a</p>", "<<UrlID=1-2, x>>"}, "'1-2' is not a valid integer value", {"<p>a</p>"}},
    };
    for (const auto& c : cases) {
        setText(20, c.text);
        try {
            generateFree(20);
            // Does not end the test, so the file check and the remaining cases still run.
            ADD_FAILURE() << c.message << " did not stop the page";
        } catch (const vcl::Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
        // The third case follows one that left a line in the file, so its empty result also shows
        // that old content does not survive a stopped page.
        EXPECT_EQ(written(), c.written.isEmpty() ? QByteArray() : PageOf(c.written)) << c.message;
    }
}

} // namespace
