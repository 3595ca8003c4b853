// The sorted list box and the spin edit.
#include "components/sorted_list.h"
#include "components/spin_edit.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using components::TSortedListBox;

TEST(SortedListBoxTest, KeepsEntriesSortedWithoutRegardToCase)
{
    TSortedListBox list;
    list.AddStrings({"news", "Art", "music", "Zoo", "apple"});
    EXPECT_EQ(list.Items(), (QStringList{"apple", "Art", "music", "news", "Zoo"}));
    // The result is the index the entry landed at: behind apple (0) and Art (1), so 2.
    EXPECT_EQ(list.Add(QStringLiteral("Bikes")), 2);
    // Same letters in another case: the order does not depend on the order of adding.
    list.Add(QStringLiteral("ART"));
    // Folded, ART and Art are equal, and the tie goes to the lower code point: R (0x52) comes
    // before r (0x72).
    EXPECT_EQ(list.Strings(1), QStringLiteral("ART"));
    EXPECT_EQ(list.Strings(2), QStringLiteral("Art"));
    list.Delete(0);
    EXPECT_EQ(list.Strings(0), QStringLiteral("ART"));
    // An index past the end reads as an empty string instead of failing.
    EXPECT_EQ(list.Strings(99), QString());

    // Every letter, in the order the database lists names in: by code point after folding.
    TSortedListBox names;
    names.AddStrings({"🚲", "Øst", "ærø", "Ｚeta", "ÆRØ", "Zulu"});
    // The folded first letters run z (U+007A), æ (U+00E6), ø (U+00F8), the wide z (U+FF5A) and the
    // bicycle (U+1F6B2). Comparing UTF-16 units would put the bicycle's first half, D83D, before
    // FF5A.
    EXPECT_EQ(names.Items(), (QStringList{"Zulu", "ÆRØ", "ærø", "Øst", "Ｚeta", "🚲"}));
}

TEST(SortedListBoxTest, EntriesOfTheSameTextKeepTheirNumbersInOrder)
{
    TSortedListBox list;
    list.Add(QStringLiteral("News"), 6);
    list.Add(QStringLiteral("news"), 8);
    list.Add(QStringLiteral("News"), 5);
    list.Add(QStringLiteral("Art"));
    EXPECT_EQ(list.Items(), (QStringList{"Art", "News", "News", "news"}));
    // Number 5 was added after 6 but comes first, so equal texts are ordered by number. Art, added
    // without a number, reads 0, and so does index 4, which is past the end.
    EXPECT_EQ((QList<int>{list.Objects(0), list.Objects(1), list.Objects(2), list.Objects(3), list.Objects(4)}),
              (QList<int>{0, 5, 6, 8, 0}));
}

TEST(SortedListBoxTest, SeveralEntriesCanBeSelected)
{
    TSortedListBox list;
    list.AddStrings({"a", "b", "c"});
    list.SetSelected(0, true);
    list.SetSelected(2, true);
    EXPECT_TRUE(list.Selected(0));
    EXPECT_FALSE(list.Selected(1));
    EXPECT_TRUE(list.Selected(2));
    EXPECT_FALSE(list.Selected(7));
}

TEST(SpinEditTest, WithoutTypingOnlyTheArrowsChangeTheValue)
{
    components::TSpinEdit spin;
    spin.setRange(0, 9);
    spin.setValue(3);
    spin.SetTypingAllowed(false);
    spin.show();
    spin.setFocus();
    QTest::keyClicks(&spin, QStringLiteral("7"));
    EXPECT_EQ(spin.value(), 3);
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.value(), 4);
    // The step stops at the end of the range: 4 + 10 would be 14, the maximum is 9.
    spin.stepBy(10);
    EXPECT_EQ(spin.value(), 9);
}

} // namespace
