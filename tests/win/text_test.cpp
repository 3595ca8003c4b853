/*
 * Table tests for three small functions that decode bytes to text, cut text to a number of
 * characters and give the number of colours for a display depth. Each row holds one input and the
 * answer expected for it.
 */
#include "win/numcolors.h"
#include "win/text.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

TEST(DecodeText, Utf8ElseWindows1252)
{
    // The choice of encoding holds for the whole input: one faulty sequence at the end of
    // "caf\xC3" is enough to have every byte read as Windows-1252.
    const struct {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"plain", "plain"},
        {"\xC3\xA6\xC3\xB8\xC3\xA5 \xE2\x82\xAC", QString::fromUtf8("æøå €")},
        {"\xEF\xBB\xBFmarked", "marked"},                           // the byte-order mark is dropped
        {"\xE6\xF8\xE5 \x80 \x85", QString::fromUtf8("æøå € …")},   // not UTF-8: Windows-1252
        {"caf\xC3", QString::fromUtf8("cafÃ")},                     // a cut-off sequence is not UTF-8
        {"\x81\x8D\x8F\x90\x9D", QStringView(u"\u0081\u008D\u008F\u0090\u009D").toString()}, // undefined in the code page
        {"\x9F\xFF", QStringView(u"\u0178\u00FF").toString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeText(c.bytes), c.expected) << c.bytes.toHex().constData();
}

TEST(CutText, CountsCharactersAndNeverSplitsAPair)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units, one character
    // A count of zero or less gives an empty text, and one beyond the end gives the text
    // unchanged.
    const struct {
        QString text;
        int n;
        QString expected;
    } cases[] = {
        {"abcdef", 3, "abc"},
        {"abc", 3, "abc"},
        {"abc", 10, "abc"},
        {"abc", 0, ""},
        {"abc", -1, ""},
        {pair + pair + "x", 2, pair + pair},
        {"a" + pair + "b", 2, "a" + pair},
        {"a" + pair, 1, "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutText(c.text, c.n), c.expected) << c.text.toStdString() << " " << c.n;
}

TEST(NumColors, PaletteDisplaysCountColoursDeeperOnesAnswerMinusOne)
{
    // Up to 8 bits the answer is 2 to the power of the depth, so 4 gives 16.
    const struct {
        int depth;
        int expected;
    } cases[] = {{1, 2}, {4, 16}, {8, 256}, {15, -1}, {16, -1}, {24, -1}, {32, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(NumColors(c.depth), c.expected) << c.depth;
}

} // namespace
