// The Quick Links page writer and the conversion of a Quick Links page to macro text.
#include "pages_fixture.h"

#include "db/query.h"
#include "pages/page_output.h"
#include "pages/page_writer.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using pagestest::PagesTest;
using pagestest::Template;

// Opens both the generated pages and the macro text, so the tests of the two outputs compare
// against the same line.
const QString Head1 = QStringLiteral("<!doctype html public \"-//ietf//dtd html 3.0//en\" \"html.dtd\">");

// Fills the tables for a page, lets the writer produce it and compares whole lines or bytes. Much
// of the checking is by line number, so a line added to or dropped from the output shifts the
// positions used in several tests.
class QuickLinksTest : public PagesTest {
protected:
    // The page of the worked example: Boats (no URLs), Cars, Planes and Trains.
    void examplePage(const Template& t = Template())
    {
        // The writer works from this config object at the time of generation, so a test may still
        // change it after this helper has run.
        config.BGColor = QStringLiteral("white");
        addPage(10, QStringLiteral("Links"), 2);
        addCategory(4, QStringLiteral("Boats"));
        addCategory(7, QStringLiteral("Cars"));
        addCategory(8, QStringLiteral("Planes"));
        addCategory(9, QStringLiteral("Trains"));
        // Beta has the lower id but Alpha must come first on the page, which separates sorting by
        // name from sorting by id.
        addUrl(1, QStringLiteral("b.htm"), QStringLiteral("Beta"), {7});
        addUrl(2, QStringLiteral("a.htm"), QStringLiteral("Alpha"), {7});
        addUrl(3, QStringLiteral("p.htm"), QStringLiteral("Plane"), {8});
        addUrl(4, QStringLiteral("t.htm"), QStringLiteral("Train"), {9});
        // Chosen in another order than the names': the page lists them by name.
        addTemplate(10, t, {9, 4, 8, 7});
    }
};

TEST_F(QuickLinksTest, TheWorkedExampleByteForByte)
{
    examplePage();
    // Builds the eight lines of each of the two one-link sections from the category's name:
    // "Planes" gives the address p.htm from its first letter and the text "Plane" by losing its
    // last.
    const QStringList section = [] {
        QStringList s;
        for (const char* name : {"Planes", "Trains"})
            s << QStringLiteral("<a name=\"%1\"</a>").arg(name) << QStringLiteral("<h3>%1</h3>").arg(name) << "<ul>"
              << QStringLiteral("<li><a href=\"%1.htm\">%2</a>").arg(QChar(name[0]).toLower()).arg(QString::fromLatin1(name).chopped(1))
              << "</ul>" << "<hr>" << "<a href=\"#Index\"><i>Index</i></a><br>" << "";
        return s;
    }();
    // Three categories have links, so two index columns take two and one: Cars and Planes, then
    // Trains. Boats has no links and appears neither in the index nor as a section.
    const QStringList expected = QStringList{Head1,
                                             "<html>",
                                             "<head>",
                                             "<title>Links</title>",
                                             "</head>",
                                             "<body BGColor=\"white\">",
                                             "<h1>My links</h1>",
                                             "<a name=\"Index\"</a><h3><i>Index</i></h3>",
                                             "<table cellpadding=20>",
                                             "<tr>",
                                             "<td valign=top>",
                                             "<a href=\"#Cars\">Cars</a><br>",
                                             "<a href=\"#Planes\">Planes</a><br>",
                                             "</td>",
                                             "<td valign=top>",
                                             "<a href=\"#Trains\">Trains</a><br>",
                                             "</td>",
                                             "</tr>",
                                             "</table>",
                                             "",
                                             "<a name=\"Cars\"</a>",
                                             "<h3>Cars</h3>",
                                             "<ul>",
                                             "<li><a href=\"a.htm\">Alpha</a>",
                                             "<li><a href=\"b.htm\">Beta</a>",
                                             "</ul>",
                                             "<hr>",
                                             "<a href=\"#Index\"><i>Index</i></a><br>",
                                             ""} +
                                 section +
                                 QStringList{"<p><address>", "Last updated 3/5/97</address>", "</body>", "</html>", ""};
    // The head, index and Cars section make 29 lines, the two generated sections 16 and the footer
    // 5. The count guards the list itself before it is used as the yardstick.
    ASSERT_EQ(expected.size(), 50);
    EXPECT_EQ(generateQuickLinks(10), PagesTest::PageOf(expected));
}

TEST_F(QuickLinksTest, TheMailLinkEndsTheDateLine)
{
    Template t;
    t.Mail = true;
    examplePage(t);
    config.email = QStringLiteral("kari@example.no");
    const QStringList lines = LinesOf(generateQuickLinks(10));
    // With the mail link the closing address tag moves to a line of its own, so the 50 lines
    // become 51. LinesOf adds one more empty entry for the text after the last CR LF.
    ASSERT_EQ(lines.size(), 51 + 1);
    EXPECT_EQ(lines[46], QStringLiteral("Last updated 3/5/97 by <a href=\"mailto:kari@example.no\">kari@example.no</a>"));
    EXPECT_EQ(lines[47], QStringLiteral("</address>"));
    EXPECT_EQ(lines[48], QStringLiteral("</body>"));

    config.email.clear();
    // An empty address does not suppress the link; only the Mail field of the template decides
    // whether it is written.
    EXPECT_EQ(LinesOf(generateQuickLinks(10))[46], QStringLiteral("Last updated 3/5/97 by <a href=\"mailto:\"></a>"));
}

TEST_F(QuickLinksTest, WithoutIndexThereAreNoAnchorsAndNoBackLinks)
{
    Template t;
    // An Index of 0 switches off the index table, and with it the anchors and the links back,
    // which would have nothing to point to.
    t.Index = 0;
    examplePage(t);
    config.BackGround = QStringLiteral("bg.gif");
    const QStringList lines = LinesOf(generateQuickLinks(10));
    EXPECT_EQ(lines.mid(5, 4), (QStringList{"<body BackGround=\"bg.gif\" BGColor=\"white\">", "<h1>My links</h1>", "",
                                             "<h3>Cars</h3>"}));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("name=")));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("#Index")));
    // One separator follows each section that has links, so Boats does not add a fourth.
    EXPECT_EQ(lines.count(QStringLiteral("<hr>")), 3);
}

TEST_F(QuickLinksTest, SurplusIndexColumnsAndEmptyCategoriesLeaveEmptyCells)
{
    Template t;
    t.Index = 4;
    examplePage(t);
    QStringList lines = LinesOf(generateQuickLinks(10));
    // Three categories over four columns give one to each of the first three. The fourth cell is
    // still opened and closed, so the number of cells follows the template and not the categories.
    EXPECT_EQ(lines.mid(10, 12), (QStringList{"<td valign=top>", "<a href=\"#Cars\">Cars</a><br>", "</td>",
                                              "<td valign=top>", "<a href=\"#Planes\">Planes</a><br>", "</td>",
                                              "<td valign=top>", "<a href=\"#Trains\">Trains</a><br>", "</td>",
                                              "<td valign=top>", "</td>", "</tr>"}));

    // Every chosen category empty: the head, an index of empty columns, an empty line, the footer.
    exec(QStringLiteral("DELETE FROM GRUPPE"));
    lines = LinesOf(generateQuickLinks(10));
    QStringList expected{Head1, "<html>", "<head>", "<title>Links</title>", "</head>", "<body BGColor=\"white\">",
                         "<h1>My links</h1>", "<a name=\"Index\"</a><h3><i>Index</i></h3>", "<table cellpadding=20>",
                         "<tr>"};
    for (int i = 0; i < 4; ++i)
        expected << "<td valign=top>" << "</td>";
    // The final two empty entries differ in origin: one is the empty line that ends the page, the
    // other is what LinesOf returns after the last CR LF.
    expected << "</tr>" << "</table>" << "" << "<p><address>" << "Last updated 3/5/97</address>" << "</body>"
             << "</html>" << "" << "";
    EXPECT_EQ(lines, expected);
}

TEST_F(QuickLinksTest, ListKindsAndHeadings)
{
    // ListeType 1, 2 and 3 give menu, ul and ol. A ListeType of 0 and a ListeInd that is off both
    // give plain links ending in a line break, and a NULL Head leaves out the heading line.
    const struct {
        bool listeInd;
        int listeType;
        const char* head;
        QStringList cars;
    } cases[] = {
        {true, 1, "2", {"<h2>Cars</h2>", "<menu>", "<li><a href=\"a.htm\">Alpha</a>", "<li><a href=\"b.htm\">Beta</a>", "</menu>"}},
        {true, 3, "4", {"<h4>Cars</h4>", "<ol>", "<li><a href=\"a.htm\">Alpha</a>", "<li><a href=\"b.htm\">Beta</a>", "</ol>"}},
        {true, 0, "3", {"<h3>Cars</h3>", "<a href=\"a.htm\">Alpha</a><br>", "<a href=\"b.htm\">Beta</a><br>", "<hr>"}},
        {false, 2, "3", {"<h3>Cars</h3>", "<a href=\"a.htm\">Alpha</a><br>", "<a href=\"b.htm\">Beta</a><br>", "<hr>"}},
        {true, 2, "NULL", {"<ul>", "<li><a href=\"a.htm\">Alpha</a>", "<li><a href=\"b.htm\">Beta</a>", "</ul>", "<hr>"}},
    };
    examplePage();
    for (const auto& c : cases) {
        // All three fields are set in each round, so no case depends on the one before it.
        exec(QStringLiteral("UPDATE TEMPLATE SET ListeInd = %1, ListeType = %2, Head = %3 WHERE ID = 10")
                 .arg(c.listeInd ? 1 : 0)
                 .arg(c.listeType)
                 .arg(QString::fromLatin1(c.head)));
        const QStringList lines = LinesOf(generateQuickLinks(10));
        // The anchor is used to find the section because it is written even when the heading is
        // left out.
        const qsizetype at = lines.indexOf(QStringLiteral("<a name=\"Cars\"</a>"));
        ASSERT_GT(at, 0);
        // Only as many lines as the case lists are compared. Where a case ends in the separator,
        // it also shows that no stray closing list tag comes before it.
        EXPECT_EQ(lines.mid(at + 1, c.cars.size()), c.cars) << c.listeType << " " << c.head;
    }
}

// Titles, names, addresses and snippets go into the page exactly as stored, so markup typed by the
// user works as markup. Escaping any of them would change existing pages.
TEST_F(QuickLinksTest, NothingIsEscaped)
{
    Template t;
    t.Index = 0;
    t.Heading = QStringLiteral("Cars & \"boats\" <b>");
    addPage(10, QStringLiteral("Q&A <x>"), 2);
    addCategory(7, QStringLiteral("R&D <\"x\">"));
    exec(QStringLiteral("INSERT INTO HTML (ID, KatID, Name, Html, Type) VALUES (90, 12, 'odd', '<hr class=\"a&b\">', 1)"));
    t.Skille = 90;
    addUrl(1, QStringLiteral("b?x=1&y=\"2\""), QStringLiteral("B <i>"), {7});
    addTemplate(10, t, {7});
    const QStringList lines = LinesOf(generateQuickLinks(10));
    EXPECT_EQ(lines[3], QStringLiteral("<title>Q&A <x></title>"));
    EXPECT_EQ(lines[6], QStringLiteral("<h1>Cars & \"boats\" <b></h1>"));
    EXPECT_EQ(lines[8], QStringLiteral("<h3>R&D <\"x\"></h3>"));
    EXPECT_EQ(lines[10], QStringLiteral("<li><a href=\"b?x=1&y=\"2\"\">B <i></a>"));
    EXPECT_EQ(lines[12], QStringLiteral("<hr class=\"a&b\">"));
}

// Every line of the page comes out whole, however long: a cut one would lose the end of its
// markup and swallow the next line.
TEST_F(QuickLinksTest, LongLinesAreWrittenWhole)
{
    // Most values are at or just below 255 characters, yet the lines built from them are longer.
    // The index line holds the 251-character name twice and comes to 10 + 251 + 2 + 251 + 8 = 522
    // characters.
    const QString title = QStringLiteral("T") + QString(300, u't');
    const QString heading = QString(255, u'h');
    const QString name = QStringLiteral("C") + QString(250, u'c');
    const QString url = QStringLiteral("http://x/") + QString(260, u'y');
    const QString text = QStringLiteral("L") + QString(250, u'l');
    Template t;
    t.Index = 1;
    t.Mail = true;
    t.Heading = heading;
    config.BackGround = QString(200, u'b');
    config.BGColor = QString(100, u'g');
    config.email = QString(240, u'e');
    addPage(10, title, 2);
    addCategory(7, name);
    addUrl(1, url, text, {7});
    addUrl(2, QStringLiteral("z.htm"), QStringLiteral("Z"), {7});
    addTemplate(10, t, {7});
    // The page and the macro text end their date lines with the same mail link, so it is built
    // once for both comparisons.
    const QString mail = QStringLiteral(" by <a href=\"mailto:") + config.email + QStringLiteral("\">") + config.email +
                         QStringLiteral("</a>");
    const QStringList expected{Head1,
                               "<html>",
                               "<head>",
                               QStringLiteral("<title>") + title + QStringLiteral("</title>"),
                               "</head>",
                               QStringLiteral("<body BackGround=\"") + config.BackGround + QStringLiteral("\" BGColor=\"") +
                                   config.BGColor + QStringLiteral("\">"),
                               QStringLiteral("<h1>") + heading + QStringLiteral("</h1>"),
                               "<a name=\"Index\"</a><h3><i>Index</i></h3>",
                               "<table cellpadding=20>",
                               "<tr>",
                               "<td valign=top>",
                               QStringLiteral("<a href=\"#") + name + QStringLiteral("\">") + name + QStringLiteral("</a><br>"),
                               "</td>",
                               "</tr>",
                               "</table>",
                               "",
                               QStringLiteral("<a name=\"") + name + QStringLiteral("\"</a>"),
                               QStringLiteral("<h3>") + name + QStringLiteral("</h3>"),
                               "<ul>",
                               QStringLiteral("<li><a href=\"") + url + QStringLiteral("\">") + text + QStringLiteral("</a>"),
                               "<li><a href=\"z.htm\">Z</a>",
                               "</ul>",
                               "<hr>",
                               "<a href=\"#Index\"><i>Index</i></a><br>",
                               "",
                               "<p><address>",
                               QStringLiteral("Last updated 3/5/97") + mail,
                               "</address>",
                               "</body>",
                               "</html>",
                               ""};
    // The extra empty entry stands for the text after the last CR LF, which LinesOf returns as an
    // entry of its own.
    EXPECT_EQ(LinesOf(generateQuickLinks(10)), expected + QStringList{""});

    // The same without a list, and the page's macro text.
    exec(QStringLiteral("UPDATE TEMPLATE SET ListeInd = 0 WHERE ID = 10"));
    const QStringList lines = LinesOf(generateQuickLinks(10));
    // With the list off, the list start tag disappears and the first link takes its place at 18,
    // right after the anchor and the heading.
    EXPECT_EQ(lines[18], QStringLiteral("<a href=\"") + url + QStringLiteral("\">") + text + QStringLiteral("</a><br>"));
    EXPECT_EQ(lines[19], QStringLiteral("<a href=\"z.htm\">Z</a><br>"));
    QStringList macroText;
    writer->QuickLinksToMacroText(10, macroText);
    EXPECT_EQ(macroText[3], expected[3]);
    EXPECT_EQ(macroText[5], expected[5]);
    EXPECT_EQ(macroText[6], expected[6]);
    // The third part of the macro names the list tag. It stays empty here, with its comma, because
    // ListeInd was set to 0 above.
    EXPECT_EQ(macroText[8], QStringLiteral("<<CatID=7, h3, , ") + name + QStringLiteral(">>"));
    EXPECT_EQ(macroText[12], QStringLiteral("Last updated <<Date>>") + mail);
}

// A page counts as usable only with a template row, an existing separator and at least one
// existing category. If one is lacking the file has no bytes at all, not even the byte-order mark
// or a bare head.
TEST_F(QuickLinksTest, APageWithoutUsableTemplateGivesAnEmptyFile)
{
    examplePage();
    addPage(11, QStringLiteral("No template"), 2);
    EXPECT_TRUE(generateQuickLinks(11).isEmpty());
    EXPECT_TRUE(generateQuickLinks(99).isEmpty()); // no page row either

    exec(QStringLiteral("DELETE FROM HTML WHERE ID = 51")); // its separator snippet deleted
    EXPECT_TRUE(generateQuickLinks(10).isEmpty());
    // Putting the separator back makes the page appear again, which proves that its absence alone
    // caused the empty result.
    exec(QStringLiteral("INSERT INTO HTML (ID, KatID, Name, Html, Type) VALUES (51, 12, 'Line', '<hr>', 1)"));
    EXPECT_FALSE(generateQuickLinks(10).isEmpty());

    exec(QStringLiteral("DELETE FROM KATEGORI WHERE KatID IN (4, 7, 8, 9)")); // no chosen category exists
    EXPECT_TRUE(generateQuickLinks(10).isEmpty());
    // Both queries must be closed on the failing path too, since the same writer is used for the
    // next page.
    EXPECT_FALSE(writer->qryTmpl->Active());
    EXPECT_FALSE(writer->qryKat->Active());
}

TEST_F(QuickLinksTest, ACategoryWithManyLinksIsWrittenWhole)
{
    Template t;
    t.Index = 0;
    addPage(10, QStringLiteral("Big"), 2);
    addCategory(7, QStringLiteral("Many"));
    // One transaction around the inserts spares SQLite a commit for each of the many statements.
    exec(QStringLiteral("BEGIN"));
    for (int i = 1; i <= 3000; ++i)
        addUrl(i, QStringLiteral("http://example.org/%1/").arg(i, 6, 10, QLatin1Char('0')) + QString(40, u'p'),
               QStringLiteral("Link %1").arg(i, 6, 10, QLatin1Char('0')), {7});
    exec(QStringLiteral("COMMIT"));
    addTemplate(10, t, {7});
    const QStringList lines = LinesOf(generateQuickLinks(10));
    // The links follow the list start directly, so link i stands at first + i. The numbers are
    // padded to six digits to make the order by name equal to the order by number.
    const qsizetype first = lines.indexOf(QStringLiteral("<ul>"));
    ASSERT_GT(first, 0);
    // Far beyond 60000 bytes, in name order, with the separator and the empty line after it.
    for (int i = 1; i <= 3000; ++i)
        ASSERT_EQ(lines[first + i], QStringLiteral("<li><a href=\"http://example.org/%1/%2\">Link %1</a>")
                                        .arg(i, 6, 10, QLatin1Char('0'))
                                        .arg(QString(40, u'p')));
    // The index is off, so no link back stands between the separator and the empty line.
    EXPECT_EQ(lines.mid(first + 3001, 3), (QStringList{"</ul>", "<hr>", ""}));
}

// A page over many of the categories reads every link at once; among many more categories it
// reads them one by one. Both give the same bytes.
TEST_F(QuickLinksTest, LinksReadInBulkGiveTheSamePages)
{
    addPage(10, QStringLiteral("Many"), 2);
    addPage(11, QStringLiteral("Free"), 1);
    QStringList text{"<h1>Free</h1>", "<<Index, 3>>"};
    // The names differ in case only, begin alike, hold an accent or a bracket, or are empty. Two
    // ways of reading that sort or compare differently would give different pages here.
    const QStringList names{"beta", "Beta", "ALPHA", "alpha", "Alp", "a\u00e9", "Zed", "zed", "[x]", ""};
    int id = 1;
    for (int k = 101; k <= 130; ++k) {
        addCategory(k, QStringLiteral("%1 cat %2").arg(k % 2 ? "Odd" : "even").arg(k));
        // The category links are inserted directly because addTemplate takes an initialiser list,
        // which cannot be filled in a loop; it is called below with an empty one.
        exec(QStringLiteral("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (10, %1)").arg(k));
        text << QStringLiteral("<<CatID=%1, h2, %2, Cat %1>>").arg(k).arg(k % 3 ? "ul" : "") << "<hr>";
        for (int i = 0; i < k % 5; ++i, ++id) // every fifth category has no links
            addUrl(id, QStringLiteral("http://x.example/%1").arg((id * 7) % 31), names[(id * 3 + k) % names.size()], {k});
    }
    // Link 3 exists and has the address number 3 * 7 % 31 = 21, which is looked for below. Link
    // 999 does not exist, so the comparison also covers a link that cannot be found.
    text << "<p><<UrlID=3, x>> <<UrlID=999, gone>></p>";
    setText(11, text);
    Template t;
    t.Index = 3;
    addTemplate(10, t, {});
    const QByteArray quick = generateQuickLinks(10);
    const QByteArray free = generateFree(11);
    EXPECT_TRUE(quick.contains("<h3>Odd cat 101</h3>"));
    // 105 is divisible by five, so the loop gave it no links and its section must be missing.
    EXPECT_FALSE(quick.contains("Odd cat 105"));
    EXPECT_TRUE(free.contains("<p><a href=\"http://x.example/21\">"));

    // Adds the 401 categories 200 to 600, none of them used by either page. The 30 chosen ones
    // become a small share of the table, while the expected bytes stay those of the first run.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 200 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                        "INSERT INTO KATEGORI (KatID, Kategori) SELECT i, 'Other ' || i FROM n"));
    EXPECT_EQ(generateQuickLinks(10), quick);
    EXPECT_EQ(generateFree(11), free);
}

TEST_F(QuickLinksTest, CountingUsesTheQueryRows)
{
    examplePage();
    // The count works on the query passed in and closes it again, also when the category has no
    // links.
    EXPECT_EQ(writer->CountCategoryUrls(*writer->qryUrl, 7), 2);
    EXPECT_EQ(writer->CountCategoryUrls(*writer->qryUrl, 4), 0);
    EXPECT_FALSE(writer->qryUrl->Active());
    ASSERT_TRUE(writer->OpenTemplate(10));
    // After a successful OpenTemplate both queries stay open with the first category by name as
    // the current row, and the caller has to close them. Boats is included: categories without
    // links are left out later, when the page is written.
    EXPECT_EQ(writer->qryKat->FieldByName(QStringLiteral("Kategori"))->AsString(), QStringLiteral("Boats"));
    writer->qryKat->Close();
    writer->qryTmpl->Close();
}

// The same fixture under a suite name of its own, so the macro text tests can be run and reported
// separately.
class MacroTextTest : public QuickLinksTest {};

TEST_F(MacroTextTest, TheWorkedExample)
{
    addPage(10, QStringLiteral("Links"), 2);
    addCategory(4, QStringLiteral("Boats"));
    addCategory(7, QStringLiteral("Cars"));
    addUrl(1, QStringLiteral("a.htm"), QStringLiteral("Alpha"), {7});
    addTemplate(10, Template(), {7, 4});
    QStringList lines;
    writer->QuickLinksToMacroText(10, lines);
    // Unlike the generated page, the macro text keeps Boats although it has no links. The
    // categories are in name order, 4 before 7, against the order in which they were chosen.
    EXPECT_EQ(lines, (QStringList{Head1, "<html>", "<head>", "<title>Links</title>", "</head>", "<body>",
                                  "<h1>My links</h1>", "<<Index, 2>>", "<<CatID=4, h3, ul, Boats>>", "<hr>",
                                  "<a href=\"#Index\"><i>Index</i></a><br>", "<<CatID=7, h3, ul, Cars>>", "<hr>",
                                  "<a href=\"#Index\"><i>Index</i></a><br>", "<p><address>", "Last updated <<Date>>",
                                  "</address>", "", "</body>", "</html>"}));
    EXPECT_FALSE(writer->qryTmpl->Active());
}

TEST_F(MacroTextTest, SettingsShowInTheMacros)
{
    addPage(10, QStringLiteral("Links"), 2);
    // The name contains a comma itself. It goes unquoted into the last part of the macro, where
    // the text after the third comma is the name.
    addCategory(7, QStringLiteral("Cars, Boats"));
    addTemplate(10, Template(), {7});
    config.email = QStringLiteral("e@x");
    config.BackGround = QStringLiteral("b.gif");
    const struct {
        const char* set;
        const char* macro;
        const char* heading;
        const char* dateLine;
    } cases[] = {
        {"ListeInd = 1, ListeType = 0, Head = 2", "<<CatID=7, h2, , Cars, Boats>>", "<h1>My links</h1>", "Last updated <<Date>>"},
        {"ListeInd = 0, ListeType = 1, Head = NULL", "<<CatID=7, , , Cars, Boats>>", "<h1>My links</h1>", "Last updated <<Date>>"},
        {"ListeInd = 1, ListeType = 1, Head = 4, Heading = ''", "<<CatID=7, h4, menu, Cars, Boats>>", "<h1></h1>",
         "Last updated <<Date>>"},
        {"ListeType = 3, Mail = 1", "<<CatID=7, h4, ol, Cars, Boats>>", "<h1></h1>",
         "Last updated <<Date>> by <a href=\"mailto:e@x\">e@x</a>"},
    };
    // The updates build on each other, since each sets only the columns it lists. The last case
    // still has the Head 4, the empty heading and the ListeInd 1 of the third, so the order of the
    // cases matters.
    for (const auto& c : cases) {
        exec(QStringLiteral("UPDATE TEMPLATE SET %1 WHERE ID = 10").arg(QString::fromLatin1(c.set)));
        QStringList lines;
        writer->QuickLinksToMacroText(10, lines);
        // One category takes three lines, the macro, the separator and the link back, so the 20
        // lines of the two-category example become 17.
        ASSERT_EQ(lines.size(), 17) << c.set;
        EXPECT_EQ(lines[5], QStringLiteral("<body BackGround=\"b.gif\">"));
        EXPECT_EQ(lines[6], QString::fromUtf8(c.heading)) << c.set;
        EXPECT_EQ(lines[8], QString::fromUtf8(c.macro)) << c.set;
        EXPECT_EQ(lines[12], QString::fromUtf8(c.dateLine)) << c.set;
    }
}

TEST_F(MacroTextTest, NoUsableTemplateLeavesTheListAlone)
{
    addPage(10, QStringLiteral("Links"), 2);
    addCategory(7, QStringLiteral("Cars"));
    addTemplate(10, Template(), {7});
    QStringList lines{"kept"};
    // Both calls get the same list: page 11 has no template, and page 10 loses its only category
    // before the second call. The single entry shows that neither call cleared the list or added a
    // partial page to it.
    writer->QuickLinksToMacroText(11, lines);
    exec(QStringLiteral("DELETE FROM KATEGORI WHERE KatID = 7"));
    writer->QuickLinksToMacroText(10, lines);
    EXPECT_EQ(lines, QStringList{"kept"});
}

} // namespace
