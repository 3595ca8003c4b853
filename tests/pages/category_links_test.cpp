// The links of a page's categories: read in one pass over all memberships and ordered in memory,
// they are byte for byte what the sorted query of each category gives.
#include "pages_fixture.h"

#include "db/query.h"
#include "pages/category_links.h"
#include "pages/page_output.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pagestest::PagesTest;

class CategoryLinksTest : public PagesTest {
protected:
    CategoryLinksTest() : links(*writer->qryUrl) {}

    // What each category comes out as, one entry per category, with the given tags.
    std::vector<QByteArray> written(const std::vector<int32_t>& ids, const QString& head, const QString& list)
    {
        std::vector<QByteArray> out;
        for (int32_t id : ids) {
            pages::TChunk chunk;
            chunk.Add(QStringLiteral("before "));
            const int n = links.Write(chunk, id, head, list);
            out.push_back(QByteArray::number(n) + ':' + chunk.Bytes());
        }
        return out;
    }

    // Categories 101..120, each with its URL "Link <id>".
    std::vector<int32_t> categoriesOfOneLink()
    {
        std::vector<int32_t> ids;
        for (int k = 101; k <= 120; ++k) {
            addCategory(k, QStringLiteral("Cat %1").arg(k));
            addUrl(k, QStringLiteral("http://x.example/%1").arg(k), QStringLiteral("Link %1").arg(k), {k});
            ids.push_back(k);
        }
        return ids;
    }

    pages::TCategoryLinks links;
};

TEST_F(CategoryLinksTest, OnePassOrdersLinksAsTheQueryDoes)
{
    // Categories 101..120: names that tie without regard to case (ties go by URL id), also in
    // letters beyond ASCII, prefixes, an empty name, a URL twice in one category,
    // a link longer than 255 characters, memberships of missing URLs and of a category that
    // no longer exists.
    std::vector<int32_t> ids;
    for (int k = 101; k <= 120; ++k) {
        addCategory(k, QStringLiteral("Cat %1").arg(k));
        ids.push_back(k);
    }
    const QStringList names{QStringLiteral("alpha"), QStringLiteral("Alpha"), QStringLiteral("ALPHA"),
                            QStringLiteral("Alp"),   QStringLiteral("alp_"),  QStringLiteral("Ärger"),
                            QStringLiteral("Zebra"), QStringLiteral("zebra"), QStringLiteral("ébène"),
                            QStringLiteral("[x]"),   QStringLiteral("Blåbær 🚲")};
    int id = 1000;
    for (int k = 101; k <= 120; ++k)
        for (int i = 0; i < (k % 7) + 3; ++i, ++id) {
            const QString& n = names[(id * 7 + k) % names.size()];
            addUrl(id, QStringLiteral("http://x.example/%1").arg((id * 13) % 97), n, {k});
        }
    addUrl(5000, QStringLiteral("http://twice.example/"), QStringLiteral("beta"), {103, 103});
    addUrl(5001, QStringLiteral("http://empty.example/"), QString(), {104});
    addUrl(5002, QStringLiteral("http://long.example/") + QString(300, u'x'), QStringLiteral("Long"), {105});
    addUrl(5003, QStringLiteral("http://small.example/"), QStringLiteral("ärger"), {107});
    addUrl(5004, QStringLiteral("http://capital.example/"), QStringLiteral("ÄRGER"), {107});
    exec(QStringLiteral("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (9999, 106, 0), (5000, 777, 0)"));
    ids.push_back(777); // memberships, no category
    ids.push_back(778); // nothing at all

    const struct {
        const char* head;
        const char* list;
    } tags[] = {{"h2", "ul"}, {"", ""}, {"h3", ""}};
    for (const auto& t : tags) {
        const std::vector<QByteArray> perCategory = written(ids, QLatin1String(t.head), QLatin1String(t.list));
        links.Prepare(ids);
        EXPECT_TRUE(links.OnePass());
        EXPECT_EQ(written(ids, QLatin1String(t.head), QLatin1String(t.list)), perCategory) << t.head << t.list;
        links.Release();
        EXPECT_FALSE(links.OnePass());
    }
    EXPECT_EQ(written({103}, QString(), QString()).front().count("twice.example"), 2);
}

TEST_F(CategoryLinksTest, TextsThePageCannotShowAsTheyAreAreOrderedByTheirBytes)
{
    std::vector<int32_t> ids;
    for (int k = 101; k <= 120; ++k) {
        addCategory(k, QStringLiteral("Cat %1").arg(k));
        ids.push_back(k);
    }
    // Names that are no valid UTF-8, that start with a byte-order mark, that hold a zero byte
    // (the fold keeps it and is compared whole) and a blank one.
    const char* names[] = {"X'41FF'", "X'61FF'", "X'EFBBBF42'", "X'42'", "X'610062'", "X'61006263'", "X'4100'",
                           "X'61'", "X'41'", "X'00'", "X''", "X'C3A9'", "X'80'", "X'4162'"};
    int id = 900;
    for (const char* n : names)
        for (int k : {110, 111}) {
            ++id;
            exec(QStringLiteral("INSERT INTO URL (ID, Url, Navn) VALUES (%1, 'http://x.example/%1', CAST(%2 AS TEXT))")
                     .arg(id)
                     .arg(QLatin1String(n)));
            exec(QStringLiteral("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (%1, %2, 0)").arg(id).arg(k));
        }
    for (const auto& t : {std::pair{"h2", "ul"}, std::pair{"", ""}}) {
        const std::vector<QByteArray> perCategory = written(ids, QLatin1String(t.first), QLatin1String(t.second));
        links.Prepare(ids);
        EXPECT_TRUE(links.OnePass());
        EXPECT_EQ(written(ids, QLatin1String(t.first), QLatin1String(t.second)), perCategory);
        links.Release();
        EXPECT_TRUE(perCategory[9].contains("A\xEF\xBF\xBD")) << perCategory[9].toStdString();
    }
}

TEST_F(CategoryLinksTest, FewCategoriesOrValuesThatAreNotTextAreReadPerCategory)
{
    const std::vector<int32_t> ids = categoriesOfOneLink();
    links.Prepare({101, 102, 103});
    EXPECT_FALSE(links.OnePass());
    // Among 400 categories these 20 are too few to read all memberships for.
    for (int k = 200; k < 580; ++k)
        addCategory(k, QStringLiteral("Other %1").arg(k));
    links.Prepare(ids);
    EXPECT_FALSE(links.OnePass());
    exec(QStringLiteral("DELETE FROM KATEGORI WHERE KatID >= 200"));
    links.Prepare(ids);
    EXPECT_TRUE(links.OnePass());
    links.Release();
    EXPECT_FALSE(links.OnePass());
    // Bytes stored as a blob where a name belongs sort by their fold, which is text: the
    // categories are read one by one, and come out as the query gives them.
    exec(QStringLiteral("INSERT INTO URL (ID, Url, Navn) VALUES (900, 'http://n.example/', X'3432')"));
    exec(QStringLiteral("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (900, 110, 0)"));
    const std::vector<QByteArray> perCategory = written(ids, QStringLiteral("h2"), QStringLiteral("ul"));
    links.Prepare(ids);
    EXPECT_FALSE(links.OnePass());
    EXPECT_EQ(written(ids, QStringLiteral("h2"), QStringLiteral("ul")), perCategory);
    EXPECT_TRUE(perCategory[9].contains("<a href=\"http://n.example/\">42</a>\r\n<li><a href=\"http://x.example/110\">Link 110</a>"));
}

TEST_F(CategoryLinksTest, ARunKeepsTheLinksItReadUntilItEnds)
{
    const std::vector<int32_t> ids = categoriesOfOneLink();
    {
        // Taken for a run of three pages that asked for four categories each, then for more
        // pages than that: read one by one until the run is likely to ask for many.
        const pages::TLinkRun run(links, 3);
        for (int page = 0; page < 5; ++page) {
            const std::vector<int32_t> some(ids.begin() + page * 4, ids.begin() + page * 4 + 4);
            const pages::TPageLinks pageLinks(links, some);
            EXPECT_EQ(links.OnePass(), page >= 3) << page;
            EXPECT_EQ(links.Count(some[0]), page >= 3 ? 1 : -1);
        }
        EXPECT_TRUE(links.OnePass()); // kept between the pages of the run
        QString url, name;
        EXPECT_TRUE(links.FindUrl(105, url, name));
        EXPECT_EQ(url + u' ' + name, QStringLiteral("http://x.example/105 Link 105"));
        EXPECT_FALSE(links.FindUrl(99, url, name));
    }
    EXPECT_FALSE(links.OnePass());
    {
        // A run of many pages reads in bulk at once.
        const pages::TLinkRun run(links, 10);
        const pages::TPageLinks pageLinks(links, {101, 102, 103, 104});
        EXPECT_TRUE(links.OnePass());
    }
    // Links changed between runs: the next run shows them as they are.
    addUrl(500, QStringLiteral("http://new.example/"), QStringLiteral("Aardvark"), {101});
    exec(QStringLiteral("DELETE FROM GRUPPE WHERE ID = 102"));
    const pages::TLinkRun run(links, 1);
    const pages::TPageLinks pageLinks(links, ids);
    ASSERT_TRUE(links.OnePass());
    EXPECT_EQ(links.Count(101), 2);
    EXPECT_EQ(links.Count(102), 0);
    EXPECT_EQ(written({101}, QString(), QString()).front(),
              QByteArray("2:before <a href=\"http://new.example/\">Aardvark</a><br>\r\n"
                         "<a href=\"http://x.example/101\">Link 101</a><br>\r\n"));
}

} // namespace
