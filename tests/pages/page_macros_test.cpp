// Parsing and expanding the macros of a free page's text.
#include "pages/page_macros.h"
#include "pages/page_output.h"
#include "vcl/exceptions.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QMap>

namespace {

using pages::TCategoryMacro;

// Splitting cuts at each comma. In every part but the last all spaces are removed, while the last
// part only loses those at its ends, so that a title may contain spaces.
TEST(MacroArgs, AreCutAtCommasAndStrippedOfSpaces)
{
    // Traced: " h 2 , u l ,  My Cars  " gives h2, ul and My Cars. An empty text gives no parts at
    // all, not one empty part.
    const struct {
        const char* text;
        QStringList parts;
    } cases[] = {
        {"CatID=7, h2, ul, Cars", {"CatID=7", "h2", "ul", "Cars"}},
        {"Index, 3", {"Index", "3"}},
        {"", {}},
        {"a,b,", {"a", "b"}},         // a comma at the very end adds no part
        {"a,,b", {"a", "", "b"}},
        {"a,   ", {"a", ""}},         // a part of spaces only becomes empty
        {" h 2 , u l ,  My Cars  ", {"h2", "ul", "My Cars"}},
        {"a\t b, c\t ", {"a\tb", "c\t"}}, // only the space character counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(pages::SplitMacroArgs(QString::fromUtf8(c.text)), c.parts) << c.text;
}

// The number is the stretch from the first digit to the last, converted as a whole. A sign in
// front is lost, so -5 reads as 5, and a text without digits gives 0 instead of an error.
TEST(MacroNumbers, RunFromTheFirstDigitToTheLast)
{
    const struct {
        const char* text;
        int32_t value;
    } good[] = {{"CatID=12", 12}, {"-5", 5}, {"x7y", 7}, {" 3 ", 3}, {"UrlID=2147483647", 2147483647}, {"none", 0}, {"", 0}};
    for (const auto& c : good)
        EXPECT_EQ(pages::ExtractNumber(QString::fromUtf8(c.text)), c.value) << c.text;

    // Anything but digits inside that stretch makes the conversion fail, as does a value above
    // 2147483647. The message quotes only the stretch: CatID=1 2 is reported as '1 2'.
    const struct {
        const char* text;
        const char* message;
    } bad[] = {{"1a2", "'1a2' is not a valid integer value"},
               {"CatID=1 2", "'1 2' is not a valid integer value"},
               {"2147483648", "'2147483648' is not a valid integer value"}};
    for (const auto& c : bad) {
        try {
            pages::ExtractNumber(QString::fromUtf8(c.text));
            ADD_FAILURE() << c.text << " was read";
        } catch (const vcl::EConvertError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

// The parser finds the first <<CatID= in the line, matching case, and splits what follows. A line
// without it gives id 0 and empty texts, the same id as a macro that really says 0.
TEST(CategoryMacro, TakesIdTagsAndTitleFromTheFirstMacroOfTheLine)
{
    // The title is the fourth part, and only a last part keeps its inner spaces. With an extra
    // argument, My Cars, x, the title therefore becomes MyCars.
    const struct {
        const char* line;
        int32_t id;
        const char* head;
        const char* list;
        const char* title;
    } cases[] = {
        {"<<CatID=7, h2, ul, Cars>>", 7, "h2", "ul", "Cars"},
        {"<<CatID=7, h 2, u l, My Cars >>", 7, "h2", "ul", "My Cars"},
        {"<<CatID=7, h2, ul, My Cars, x>>", 7, "h2", "ul", "MyCars"}, // the title is no longer the last part
        {"text <<CatID=3, , ul, T>> more", 3, "", "ul", "T"},
        {"<<CatID=4, h2, ul, A>><<CatID=5, h3, ol, B>>", 4, "h2", "ul", "A"},
        {"<<CatID=0, h2, ul, X>>", 0, "h2", "ul", "X"},
        {"<<catid=7, h2, ul, X>>", 0, "", "", ""},
        {"plain", 0, "", "", ""},
        {"<<CatID=9, h2, ul, No end", 9, "h2", "ul", "No end"}, // the arguments run to the line's end
    };
    for (const auto& c : cases) {
        const TCategoryMacro m = pages::ParseCategoryMacro(QString::fromUtf8(c.line));
        EXPECT_EQ(m.CatID, c.id) << c.line;
        EXPECT_EQ(m.HeadTag, QString::fromUtf8(c.head)) << c.line;
        EXPECT_EQ(m.ListTag, QString::fromUtf8(c.list)) << c.line;
        EXPECT_EQ(m.Title, QString::fromUtf8(c.title)) << c.line;
    }
    // Three parts are not enough. The title is read by position, so a short macro raises a list
    // error and does not yield a blank title.
    for (const char* line : {"<<CatID=7, h2, ul>>", "<<CatID=1>>"}) {
        try {
            pages::ParseCategoryMacro(QString::fromUtf8(line));
            ADD_FAILURE() << line << " was read";
        } catch (const vcl::EListError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds"));
        }
    }
}

// The argument is read with the digit rule above and then cut to one byte: 259 is 256 + 3 and
// gives 3, while 256 gives 0. A minus sign is dropped, so -2 gives 2.
TEST(IndexMacro, SetsTheColumnCountToItsLowEightBits)
{
    const struct {
        const char* line;
        uint8_t before;
        uint8_t after;
    } cases[] = {
        {"<<Index, 3>>", 0, 3}, {"<<Index, 0>>", 4, 0}, {"<<Index, 256>>", 1, 0}, {"<<Index, 259>>", 0, 3},
        {"x <<Index, -2>> y", 0, 2}, {"no macro", 5, 5}, {"<<index, 3>>", 5, 5}, {"<<Index, x>>", 5, 0},
    };
    for (const auto& c : cases) {
        // Starting from a chosen value separates a line without a macro, which keeps 5, from
        // <<Index, x>>, which sets 0.
        uint8_t columns = c.before;
        pages::ParseIndexMacro(QString::fromUtf8(c.line), columns);
        EXPECT_EQ(columns, c.after) << c.line;
    }
    uint8_t columns = 1;
    // The two failures differ in kind: a missing argument is a list error, a malformed number a
    // conversion error.
    EXPECT_THROW(pages::ParseIndexMacro(QStringLiteral("<<Index>>"), columns), vcl::EListError);
    EXPECT_THROW(pages::ParseIndexMacro(QStringLiteral("<<Index, 1x2>>"), columns), vcl::EConvertError);
}

TEST(CategoryMacros, AreCollectedInLineOrderWithTheirTitles)
{
    const QStringList lines{"<h1>x</h1>", "<<CatID=4, h2, ul, Boats>>", "<<CatID=0, h2, ul, Zero>>", "",
                            "<<CatID=4, , , Boats>>", "<<CatID=7, h3, ol, Cars>>"};
    std::vector<TCategoryMacro> macros;
    QStringList titles;
    pages::CollectCategoryMacros(lines, macros, titles);
    // The size is asserted because the lines below index into the vector.
    ASSERT_EQ(macros.size(), 3u);
    EXPECT_EQ(macros[0].Line, 1);
    EXPECT_EQ(macros[1].Line, 4);
    EXPECT_EQ(macros[2].Line, 5);
    EXPECT_EQ(macros[2].CatID, 7);
    // One title per macro in the same order, so position i in both lists refers to the same
    // category.
    EXPECT_EQ(titles, (QStringList{"Boats", "Boats", "Cars"})); // duplicates kept
}

// Expands lines against a small link table held in memory, so no database is needed, and counts
// how often a link is asked for.
class LineMacros : public ::testing::Test {
protected:
    LineMacros()
    {
        pages::PageDate().Today = [] { return QDate(1997, 3, 5); };
        pages::PageDate().Format = QStringLiteral("M/d/yy");
    }
    // The date settings are global; this puts the defaults back for the tests that follow.
    ~LineMacros() override { pages::PageDate() = pages::TPageDate(); }

    // The expansion edits its argument in place, so it works on a copy here and the result is
    // returned.
    QString expand(const QString& line)
    {
        QString s = line;
        pages::ExpandLineMacros(s, [this](int32_t id, QString& url, QString& name) {
            // Counted before the id is checked, so a lookup that finds nothing counts too.
            ++lookups;
            if (!urls.contains(id))
                return false;
            url = urls[id].first;
            name = urls[id].second;
            return true;
        });
        return s;
    }

    // The name of link 12 holds & and angle brackets to show that names go into the page as they
    // are, without HTML escaping.
    QMap<int32_t, QPair<QString, QString>> urls{{12, {"http://x/", "Ex & <co>"}}, {5, {"u5", "Five"}}};
    int lookups = 0;
};

TEST_F(LineMacros, BecomeLinksAndDates)
{
    // An unknown link such as 99 disappears, which leaves both spaces around it: "a  b". A macro
    // without its closing >> and macros of other kinds stay in the text untouched.
    const struct {
        const char* line;
        const char* expanded;
    } cases[] = {
        {"<<UrlID=12, whatever it says>>", "<a href=\"http://x/\">Ex & <co></a>"},
        {"a <<UrlID=99, gone>> b", "a  b"},
        {"<<UrlID=5, x>>,<<UrlID=12, y>> on <<Date>> and <<Date>>!",
         "<a href=\"u5\">Five</a>,<a href=\"http://x/\">Ex & <co></a> on 3/5/97 and 3/5/97!"},
        {"Last updated <<Date>> by <a href=\"mailto:me\">me</a>", "Last updated 3/5/97 by <a href=\"mailto:me\">me</a>"},
        {"<<UrlID=5>> and on", "<a href=\"u5\">Five</a> and on"}, // no comma: the id ends at ">>"
        {"<<UrlID=5>>, later", "<a href=\"u5\">Five</a>, later"},   // a comma after ">>" is not the macro's
        {"<<UrlID=5, no end", "<<UrlID=5, no end"},
        {"<<CatID=7, h2, ul, X>> <<Index, 2>>", "<<CatID=7, h2, ul, X>> <<Index, 2>>"},
        {"<<date>> <<urlid=5, x>>", "<<date>> <<urlid=5, x>>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand(QString::fromUtf8(c.line)), QString::fromUtf8(c.expanded)) << c.line;
}

TEST_F(LineMacros, ALineWithoutMacroStartIsNotSearched)
{
    // The line holds UrlID= and Date>> but no <<, so it must come back unchanged without a single
    // lookup.
    EXPECT_EQ(expand(QStringLiteral("<p>UrlID=5, Date>></p>")), QStringLiteral("<p>UrlID=5, Date>></p>"));
    EXPECT_EQ(lookups, 0);
}

TEST_F(LineMacros, ALongLinkAndADateOfAnyLengthStayWhole)
{
    // A target of 300 characters, longer than a 255-character string could hold, must be neither
    // cut nor allowed to swallow the text after the macro.
    urls[7] = {QString(300, u'u'), QStringLiteral("name")};
    const QString link = expand(QStringLiteral("<<UrlID=7, long>>tail"));
    EXPECT_EQ(link, QStringLiteral("<a href=\"") + QString(300, u'u') + QStringLiteral("\">name</a>tail"));

    pages::PageDate().Format = QStringLiteral("dddd d MMMM yyyy 'at the office of the long date format'");
    // The same long date twice in one line: the first replacement is far longer than its macro,
    // and the second must still be found after it.
    EXPECT_EQ(expand(QStringLiteral("[<<Date>>] <<Date>>")),
              QStringLiteral("[Wednesday 5 March 1997 at the office of the long date format] "
                             "Wednesday 5 March 1997 at the office of the long date format"));
}

TEST(ShortDate, FollowsTheSystemLocaleWhenNoFormatIsSet)
{
    // Only the day is set here. The format stays at its default, which is what makes the system
    // locale decide.
    pages::PageDate().Today = [] { return QDate(2001, 12, 24); };
    EXPECT_EQ(pages::ShortDate(), QLocale::system().toString(QDate(2001, 12, 24), QLocale::ShortFormat));
    // Back to the defaults, so the next check uses the real current date and no fixed day is left
    // behind for other tests.
    pages::PageDate() = pages::TPageDate();
    EXPECT_EQ(pages::ShortDate(), QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
}

} // namespace
