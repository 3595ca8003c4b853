/*
 * Checks LIKE matching at two levels: LikeMatch called directly on pattern and text, and the like
 * operator inside queries that TQuery runs on the fixture's database. The query tests add their
 * own rows to SIDE through the raw connection before opening the query, and the fixture's two SIDE
 * rows, Links and About, are there as well.
 */
#include "db/like.h"
#include "db_fixture.h"
#include "db/query.h"

#include <gtest/gtest.h>

namespace {

TEST(LikeMatch, WildcardsAndCaseFolding)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // A pattern must cover the whole text: "abc" does not match "abcd". "%" may stand for nothing,
    // while "_" needs exactly one character, so "l_nk" fails on "lnk".
    const Case cases[] = {
        {"%", "", true},
        {"%", "anything", true},
        {"%links%", "My LINKS page", true},
        {"%links%", "My link page", false},
        {"l_nk", "link", true},
        {"l_nk", "lnk", false},
        {"%ØL%", "godt øl her", true},          // Norwegian letters fold like ASCII ones
        {"%bøker%", "BØKER OG BLADER", true},
        {"_", "😀", true},                        // one character, though two UTF-16 units
        {"a%b%c", "aXXbYYc", true},
        {"a%b%c", "aXXcYYb", false},
        {"%%", "x", true},
        {"abc", "abcd", false},
        {"", "", true},
        {"", "x", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.pattern) + " ~ " + k.text);
        EXPECT_EQ(db::LikeMatch(QString::fromUtf8(k.pattern), QString::fromUtf8(k.text)), k.match);
    }
    // An escaped wildcard is a literal character.
    EXPECT_TRUE(db::LikeMatch(u"100!%", u"100%", U'!'));
    // Were the escaped "%" still a wildcard, "100" followed by anything would match and "1000"
    // would pass.
    EXPECT_FALSE(db::LikeMatch(u"100!%", u"1000", U'!'));
}

class LikeQueryTest : public dbtest::DbTest {};

TEST_F(LikeQueryTest, TheFilterOfAQueryFindsLettersInEitherCase)
{
    exec("INSERT INTO SIDE (Title, Comment) VALUES ('Øl og mat', 'x'), ('Bøker', 'y'), ('Biler', 'z')");
    db::TQuery q;
    q.DatabaseName = QStringLiteral("Link");
    q.SQL = QStringList{QStringLiteral("select * from \"SIDE.DB\" where Title like :Fltr order by Title")};
    q.ParamByName(QStringLiteral("Fltr"))->SetAsString(QStringLiteral("%øl%"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Title"))->AsString(), QStringLiteral("Øl og mat"));
    q.Close();
    // The new value takes effect at the next Open. Without regard to case, "%Ø%" finds both "Øl og
    // mat" and "Bøker", but not "Biler".
    q.ParamByName(QStringLiteral("Fltr"))->SetAsString(QStringLiteral("%Ø%"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
}

TEST_F(LikeQueryTest, APatternThatChangesFromRowToRowIsReadForEachRow)
{
    // The pattern of each row is its comment: a pattern kept from one row must not serve the next.
    exec("INSERT INTO SIDE (Title, Comment) VALUES ('Alpha', '%LPH%'), ('Beta', '%LPH%'), ('Gamma', '%MM%'), "
         "('Delta', 'd_lta'), ('Omega', '%MM%')");
    db::TQuery q;
    q.DatabaseName = QStringLiteral("Link");
    q.SQL = QStringList{QStringLiteral("select Title from SIDE where Title like Comment order by Title")};
    q.Open();
    QStringList titles;
    for (; !q.Eof(); q.Next())
        titles << q.FieldByName(QStringLiteral("Title"))->AsString();
    // Beta and Omega carry the same patterns as Alpha and Gamma but do not fit them. The fixture's
    // rows drop out too, as their comments have no wildcards and differ from their titles.
    EXPECT_EQ(titles, (QStringList{"Alpha", "Delta", "Gamma"}));
}

TEST_F(LikeQueryTest, EachAsciiLetterIsFoundInTheOtherCase)
{
    // Plain ASCII texts and patterns: the byte-by-byte path. Each title holds one letter in
    // upper case, its comment the same letter in lower case.
    QStringList rows;
    // The brackets keep the fixture's rows out: a bare "%i%" would also find the title "Links" and
    // its comment "my links".
    for (char c = 'A'; c <= 'Z'; ++c)
        rows << QStringLiteral("('[%1]', '[%2]')").arg(QChar(c)).arg(QChar(c - 'A' + 'a'));
    exec(QStringLiteral("INSERT INTO SIDE (Title, Comment) VALUES ") + rows.join(u','));
    db::TQuery q;
    q.DatabaseName = QStringLiteral("Link");
    q.SQL = QStringList{QStringLiteral("select * from SIDE where Title like :T and Comment like :C")};
    // Both directions are tested at once: for A, the title "[A]" is sought with "%[a]%" and the
    // comment "[a]" with "%[A]%", so exactly one row fits.
    for (char c = 'A'; c <= 'Z'; ++c) {
        const QChar upper(c), lower(c - 'A' + 'a');
        SCOPED_TRACE(std::string(1, c));
        q.ParamByName(QStringLiteral("T"))->SetAsString(QStringLiteral("%[%1]%").arg(lower));
        q.ParamByName(QStringLiteral("C"))->SetAsString(QStringLiteral("%[%1]%").arg(upper));
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(q.FieldByName(QStringLiteral("Title"))->AsString(), QStringLiteral("[%1]").arg(upper));
        q.Close();
    }
}

} // namespace
