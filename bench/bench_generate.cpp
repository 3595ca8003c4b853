// Generating large pages, beside the best plain program for the same pages (see PlainWriter and
// AllLinks):
//   (a) a Quick Links page with all 500 categories and an index of 4 columns;
//   (b) a free page with 500 category macros, an index macro and 2,000 URL macros;
//   (c) "All pages in scope" over 200 pages of those two kinds (alternating), each choosing 25
//       of the 500 categories, with 100 URL macros on the free pages;
//   (d), (e) a small Quick Links page and a small free page (one category of 5 links, the free
//       page with 2 URL macros), each generated 200 times per run.
// The link database holds 500 categories and 200,000 memberships (100,000 URLs in two
// categories each). Prints, for each, the generator's and the reference's time (medians of
// several runs in this process, taken in turns) and their ratio, which must stay within 2 for
// (a), (b) and (c); the generator's peak memory above the process's base in its first run of
// each; and the peak memory after a quarter, half, three quarters and all of the first run of
// (c), which must not grow with the number of pages generated. Exits with 1 when a limit is
// broken.
//
// Run a Release build: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#include "app/config.h"
#include "app/main_window.h"
#include "db/catalogue.h"
#include "db/database.h"
#include "db/field.h"
#include "db/nocase.h"
#include "db/query.h"
#include "pages/generate_dialog.h"
#include "pages/page_output.h"
#include "pages/register_tools.h"
#include "vcl/application.h"
#include "vcl/guard.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_support.h"

namespace {

using bench::Clock;
using bench::mix;
using bench::peakKb;
using bench::Raw;
using bench::seconds;

constexpr int kCategories = 500;
constexpr int kUrls = 100000;
constexpr int kMembershipsPerUrl = 2;
constexpr int kUrlMacros = 2000;
constexpr int kPages = 200;
constexpr int kCategoriesPerPage = 25;
constexpr int kUrlMacrosPerPage = 100;
constexpr double kRatioLimit = 2.0;
constexpr int kRuns = 5; // each time printed is the median of this many runs
constexpr int kSmallCategory = kCategories + 1;
constexpr int kSmallRepeats = 200; // generations of a small page per run

QString name(const char* prefix, int i)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(mix(std::uint64_t(i)) & 0xffffff, 6, 16, QLatin1Char('0'));
}

void buildDatabase(const QString& file)
{
    Raw db(file);
    for (const QString& s : db::schemaSql())
        db.exec(s);
    db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("INSERT INTO COUNT (Url) VALUES (%1)").arg(kUrls));
    db.exec(QStringLiteral("INSERT INTO HTML (ID, KatID, Name, Html, Type) VALUES (53, 12, 'Line', '<hr>', 1)"));
    for (int k = 1; k <= kCategories; ++k)
        db.exec(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (%1, '%2')").arg(k).arg(name("Category", k)));
    sqlite3_stmt* url = db.prepare("INSERT INTO URL (ID, Url, Navn, Merknad) VALUES (?, ?, ?, '')");
    sqlite3_stmt* member = db.prepare("INSERT INTO GRUPPE (ID, KatID, Status) VALUES (?, ?, 0)");
    for (int i = 1; i <= kUrls; ++i) {
        const QByteArray address = QStringLiteral("http://www.site%1.example/links/page%2.html")
                                       .arg(mix(std::uint64_t(i)) & 0xffffffffu, 8, 16, QLatin1Char('0'))
                                       .arg(i)
                                       .toUtf8();
        const QByteArray text = name("Link", i + kCategories).toUtf8();
        sqlite3_bind_int(url, 1, i);
        sqlite3_bind_text(url, 2, address.constData(), int(address.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(url, 3, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(url);
        sqlite3_reset(url);
        for (int m = 0; m < kMembershipsPerUrl; ++m) {
            sqlite3_bind_int(member, 1, i);
            sqlite3_bind_int(member, 2, 1 + int((i + m * (kCategories / 2 + 7)) % kCategories));
            sqlite3_step(member);
            sqlite3_reset(member);
        }
    }
    sqlite3_finalize(url);
    sqlite3_finalize(member);
    // The small pages' category: 5 links.
    db.exec(QStringLiteral("INSERT INTO KATEGORI (KatID, Kategori) VALUES (%1, 'Small')").arg(kSmallCategory));
    db.exec(QStringLiteral("INSERT INTO GRUPPE (ID, KatID, Status) SELECT ID, %1, 0 FROM URL WHERE ID <= 5").arg(kSmallCategory));
    db.exec(QStringLiteral("COMMIT"));
}

struct PageDef {
    int id;
    int kind; // 1 free, 2 Quick Links
    std::vector<int> categories;
    std::vector<int> urls; // URL macros of a free page
};

void addPages(Raw& db, const QString& dir, const std::vector<PageDef>& defs)
{
    db.exec(QStringLiteral("BEGIN"));
    for (const PageDef& p : defs) {
        db.exec(QStringLiteral("INSERT INTO SIDE (Id, Title, Comment, \"File name\", Edit) VALUES (%1, 'Page %1', 'bench', "
                               "'%2/page%1.htm', %3)")
                    .arg(p.id)
                    .arg(dir)
                    .arg(p.kind));
        if (p.kind == 2) {
            db.exec(QStringLiteral("INSERT INTO TEMPLATE (ID, \"Index\", ListeType, Head, Skille, Mail, Heading, ListeInd) "
                                   "VALUES (%1, 4, 2, 2, 53, 1, 'Links %1', 1)")
                        .arg(p.id));
            for (int k : p.categories)
                db.exec(QStringLiteral("INSERT INTO CAT2TMPT (TmpltID, CatID) VALUES (%1, %2)").arg(p.id).arg(k));
        } else {
            QStringList text;
            pages::WritePageSkeleton(QStringLiteral("Page %1").arg(p.id), text);
            text.removeLast(); // the skeleton's closing lines come at the end
            text.removeLast();
            text << QStringLiteral("<h1>Links</h1>") << QStringLiteral("<<Index, 4>>");
            for (int k : p.categories)
                text << QStringLiteral("<<CatID=%1, h2, ul, %2>>").arg(k).arg(name("Category", k)) << QStringLiteral("<hr>");
            for (std::size_t i = 0; i < p.urls.size(); ++i)
                text << QStringLiteral("<p><<UrlID=%1, link>> and <<Date>></p>").arg(p.urls[i]);
            text << QStringLiteral("</body>") << QStringLiteral("</html>");
            QString joined = text.join(pages::CRLF);
            joined.replace(QLatin1Char('\''), QStringLiteral("''"));
            db.exec(QStringLiteral("INSERT INTO DATA (ID, Data) VALUES (%1, '%2')").arg(p.id).arg(joined));
        }
    }
    db.exec(QStringLiteral("COMMIT"));
}

// ---- the reference: the best plain program for the same pages ----
//
// It opens the file with the program's connection settings, builds the HTML itself, streams a
// page into one buffer and replaces the page's file with one write, as durably as the program
// does. It has two read plans for the links of a page's categories:
//   - per category: the sorted query of each category, as few categories want;
//   - in bulk: URL, GRUPPE and KATEGORI read once each by a sequential scan (no join, no query
//     per category), the URLs ordered once in memory by the folded copy of their names that
//     the file keeps (Navn_fold in plain byte order, then ID), each URL's link formatted once, the memberships
//     bucketed by category in one pass in that order; a run of pages reads them once for all
//     its pages, URL macros included.
// Each scenario's reference time is that of its faster plan.

enum class Plan { PerCategory, Bulk };

struct Settings {
    std::string background, bgColor, email, date;
};

class Stmt {
public:
    Stmt(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
            std::exit(2);
        }
    }
    ~Stmt() { sqlite3_finalize(m_st); }
    sqlite3_stmt* bind(int value)
    {
        sqlite3_reset(m_st);
        sqlite3_bind_int(m_st, 1, value);
        return m_st;
    }
    sqlite3_stmt* get()
    {
        sqlite3_reset(m_st);
        return m_st;
    }

private:
    sqlite3_stmt* m_st = nullptr;
};

std::string_view text(sqlite3_stmt* st, int col)
{
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(st, col))) : std::string_view();
}

template <class... Parts>
void line(std::string& out, const Parts&... parts)
{
    (out.append(parts), ...);
    out.append("\r\n");
}

std::vector<std::string> splitLines(std::string_view t)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < t.size()) {
        std::size_t lf = t.find('\n', start);
        if (lf == std::string_view::npos)
            lf = t.size();
        const std::size_t end = lf > start && t[lf - 1] == '\r' ? lf - 1 : lf;
        lines.emplace_back(t.substr(start, end - start));
        start = lf + 1;
    }
    return lines;
}

// The comma-separated arguments of a line macro: all but the last lose their spaces, the last is
// trimmed.
std::vector<std::string> macroArgs(const std::string& line, std::size_t start)
{
    const std::size_t end = line.find(">>", start + 2);
    const std::string args = line.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from < args.size()) {
        const std::size_t comma = args.find(',', from);
        parts.push_back(args.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string& p = parts[i];
        if (i + 1 < parts.size()) {
            p.erase(std::remove(p.begin(), p.end(), ' '), p.end());
        } else {
            const std::size_t b = p.find_first_not_of(' ');
            p = b == std::string::npos ? std::string() : p.substr(b, p.find_last_not_of(' ') - b + 1);
        }
    }
    return parts;
}

int number(std::string_view t)
{
    const std::size_t first = t.find_first_of("0123456789");
    if (first == std::string_view::npos)
        return 0;
    const std::size_t last = t.find_last_of("0123456789");
    int v = 0;
    for (std::size_t i = first; i <= last; ++i)
        v = v * 10 + (t[i] - '0');
    return v;
}

// Every link read once: what the bulk plan holds for a run.
class AllLinks {
public:
    void read(sqlite3_stmt* names, sqlite3_stmt* urls, sqlite3_stmt* members)
    {
        *this = AllLinks();
        while (sqlite3_step(names) == SQLITE_ROW) {
            const int id = sqlite3_column_int(names, 0);
            if (std::size_t(id) >= m_catName.size())
                m_catName.resize(std::size_t(id) + 1);
            m_catName[std::size_t(id)] = std::string(text(names, 1));
        }
        struct Key {
            std::uint32_t key, size;
            int id;
        };
        std::string keys;
        std::vector<Key> order;
        while (sqlite3_step(urls) == SQLITE_ROW) {
            const int id = sqlite3_column_int(urls, 0);
            const std::string_view url = text(urls, 1), navn = text(urls, 2), fold = text(urls, 3);
            if (std::size_t(id) >= m_urlAt.size())
                m_urlAt.resize(std::size_t(id) + 1, -1);
            m_urlAt[std::size_t(id)] = int(m_link.size());
            const std::size_t at = m_arena.size();
            m_arena.append("<a href=\"").append(url).append("\">").append(navn).append("</a>");
            m_link.push_back({at, m_arena.size() - at, url.size()});
            order.push_back({std::uint32_t(keys.size()), std::uint32_t(fold.size()), id});
            keys.append(fold);
        }
        // The folded names by their bytes, the shorter first (no name is null here). Sorted by
        // their first eight bytes as a number first; only equal beginnings compare whole.
        struct Entry {
            std::uint64_t head;
            std::uint32_t url;
        };
        std::vector<Entry> entries(order.size());
        for (std::uint32_t i = 0; i < entries.size(); ++i) {
            std::uint64_t head = 0;
            for (std::uint32_t b = 0; b < 8; ++b)
                head = head << 8 | (b < order[i].size ? std::uint8_t(keys[order[i].key + b]) : 0);
            entries[i] = {head, i};
        }
        std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
            if (x.head != y.head)
                return x.head < y.head;
            const Key& a = order[x.url];
            const Key& b = order[y.url];
            if (const int c = std::memcmp(keys.data() + a.key, keys.data() + b.key, std::min(a.size, b.size)))
                return c < 0;
            return a.size != b.size ? a.size < b.size : a.id < b.id;
        });
        std::vector<std::uint32_t> byName(entries.size());
        for (std::uint32_t r = 0; r < entries.size(); ++r)
            byName[r] = entries[r].url;
        std::vector<std::uint32_t> rank(byName.size());
        for (std::uint32_t r = 0; r < byName.size(); ++r)
            rank[byName[r]] = r;
        std::vector<Link> ranked(m_link.size());
        for (std::uint32_t r = 0; r < byName.size(); ++r)
            ranked[r] = m_link[byName[r]];
        m_ranked = std::move(ranked);
        std::vector<std::pair<int, std::uint32_t>> pairs;
        while (sqlite3_step(members) == SQLITE_ROW) {
            const int id = sqlite3_column_int(members, 0), cat = sqlite3_column_int(members, 1);
            if (std::size_t(id) < m_urlAt.size() && m_urlAt[std::size_t(id)] >= 0 && std::size_t(cat) < m_catName.size())
                pairs.emplace_back(cat, rank[std::size_t(m_urlAt[std::size_t(id)])]);
        }
        m_start.assign(m_catName.size() + 1, 0);
        for (const auto& p : pairs)
            ++m_start[std::size_t(p.first) + 1];
        for (std::size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_members.resize(pairs.size());
        std::vector<std::uint32_t> next(m_start.begin(), m_start.end() - 1);
        for (const auto& p : pairs)
            m_members[next[std::size_t(p.first)]++] = p.second;
        for (std::size_t c = 0; c + 1 < m_start.size(); ++c)
            std::sort(m_members.begin() + m_start[c], m_members.begin() + m_start[c + 1]);
    }
    int count(int cat) const
    {
        return std::size_t(cat) + 1 < m_start.size() ? int(m_start[std::size_t(cat) + 1] - m_start[std::size_t(cat)]) : 0;
    }
    const std::string& name(int cat) const { return m_catName[std::size_t(cat)]; }
    // The category's link lines: prefix, link, suffix, CR LF.
    void lines(std::string& out, int cat, std::string_view prefix, std::string_view suffix) const
    {
        for (std::uint32_t i = m_start[std::size_t(cat)]; i < m_start[std::size_t(cat) + 1]; ++i) {
            const Link& l = m_ranked[m_members[i]];
            out.append(prefix).append(m_arena, l.at, l.size).append(suffix).append("\r\n");
        }
    }
    // The URL macro's link of a URL id; empty when there is none.
    std::string_view link(int id) const
    {
        if (std::size_t(id) >= m_urlAt.size() || m_urlAt[std::size_t(id)] < 0)
            return {};
        const Link& l = m_link[std::size_t(m_urlAt[std::size_t(id)])];
        return std::string_view(m_arena).substr(l.at, l.size);
    }

private:
    struct Link {
        std::size_t at, size, urlSize;
    };
    std::string m_arena;               // the formatted links
    std::vector<Link> m_link;          // in the order read
    std::vector<Link> m_ranked;        // in name order
    std::vector<int> m_urlAt;          // URL id -> m_link, -1 for none
    std::vector<std::string> m_catName; // by category id
    std::vector<std::uint32_t> m_start, m_members;
};

class PlainWriter {
public:
    PlainWriter(const QString& file, Settings settings) : m_settings(std::move(settings))
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            std::exit(2);
        db::InstallNoCase(m_db);
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536", nullptr,
                     nullptr, nullptr);
        m_tmpl = std::make_unique<Stmt>(m_db, "SELECT D.\"Index\", D.ListeType, D.Head, D.Mail, D.Heading, D.ListeInd, "
                                              "D1.Html, D2.Title FROM TEMPLATE D, HTML D1, SIDE D2 WHERE D.ID = ?1 "
                                              "AND D1.ID = D.Skille AND D2.Id = D.ID");
        m_kat = std::make_unique<Stmt>(m_db, "SELECT DISTINCT D.CatID, D1.Kategori FROM CAT2TMPT D, KATEGORI D1 "
                                             "WHERE D.TmpltID = ?1 AND D1.KatID = D.CatID ORDER BY D1.Kategori_fold, D.CatID");
        m_links = std::make_unique<Stmt>(m_db, "SELECT D.Url, D.Navn, D2.Kategori FROM URL D, GRUPPE D1, KATEGORI D2 "
                                               "WHERE D1.ID = D.ID AND D1.KatID = ?1 AND D2.KatID = D1.KatID "
                                               "ORDER BY D.Navn_fold, D.ID, D.Url");
        m_urls = std::make_unique<Stmt>(m_db, "SELECT ID, Url, Navn, Navn_fold FROM URL");
        m_members = std::make_unique<Stmt>(m_db, "SELECT ID, KatID FROM GRUPPE");
        m_names = std::make_unique<Stmt>(m_db, "SELECT KatID, Kategori FROM KATEGORI");
        m_side = std::make_unique<Stmt>(m_db, "SELECT 1 FROM SIDE WHERE Id = ?1");
        m_data = std::make_unique<Stmt>(m_db, "SELECT Data FROM DATA WHERE ID = ?1");
        m_url = std::make_unique<Stmt>(m_db, "SELECT Url, Navn FROM URL WHERE ID = ?1");
    }
    ~PlainWriter()
    {
        m_tmpl.reset();
        m_kat.reset();
        m_links.reset();
        m_urls.reset();
        m_members.reset();
        m_names.reset();
        m_side.reset();
        m_data.reset();
        m_url.reset();
        sqlite3_close_v2(m_db);
    }

    // A run of pages with the given read plan; the bulk plan reads every link here.
    void beginRun(Plan plan)
    {
        m_plan = plan;
        if (plan == Plan::Bulk)
            m_all.read(m_names->get(), m_urls->get(), m_members->get());
    }
    void endRun() { m_all = AllLinks(); }

    // Writes the page of this id and kind to file.
    void page(int id, int kind, const QString& file)
    {
        m_out.clear();
        if (kind == 2)
            quickLinks(id);
        else if (kind == 1)
            freePage(id);
        // The page takes the old one's place whole and for good, as the program's does: a new
        // file beside it, synced, renamed over it, the folder synced.
        const QByteArray final = QFile::encodeName(file);
        const QByteArray temp = final + ".new";
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = fd >= 0;
        if (ok && m_out.size() > 3)
            ok = ::write(fd, m_out.data(), m_out.size()) == ssize_t(m_out.size());
        ok = ok && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        ok = ok && ::rename(temp.constData(), final.constData()) == 0;
        const int dir = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
        ok = ok && dir >= 0 && ::fsync(dir) == 0;
        if (dir >= 0)
            ::close(dir);
        if (!ok) {
            std::fprintf(stderr, "the reference cannot write %s\n", final.constData());
            std::exit(2);
        }
    }

private:
    // The heading and links of a category; the number of links.
    int links(std::string& out, int cat, const std::string& head, const std::string& list)
    {
        int count = 0;
        if (m_plan == Plan::PerCategory) {
            sqlite3_stmt* st = m_links->bind(cat);
            while (sqlite3_step(st) == SQLITE_ROW) {
                if (count++ == 0) {
                    if (!head.empty())
                        line(out, "<", head, ">", text(st, 2), "</", head, ">");
                    if (!list.empty())
                        line(out, "<", list, ">");
                }
                if (!list.empty())
                    line(out, "<li><a href=\"", text(st, 0), "\">", text(st, 1), "</a>");
                else
                    line(out, "<a href=\"", text(st, 0), "\">", text(st, 1), "</a><br>");
            }
        } else {
            count = m_all.count(cat);
            if (count == 0)
                return 0;
            if (!head.empty())
                line(out, "<", head, ">", m_all.name(cat), "</", head, ">");
            if (!list.empty())
                line(out, "<", list, ">");
            m_all.lines(out, cat, list.empty() ? "" : "<li>", list.empty() ? "<br>" : "");
        }
        if (count > 0 && !list.empty())
            line(out, "</", list, ">");
        return count;
    }

    void skeletonHead(const std::string& title)
    {
        line(m_out, "<!doctype html public \"-//ietf//dtd html 3.0//en\" \"html.dtd\">");
        line(m_out, "<html>");
        line(m_out, "<head>");
        line(m_out, "<title>", title, "</title>");
        line(m_out, "</head>");
        std::string body = "<body";
        if (!m_settings.background.empty())
            body += " BackGround=\"" + m_settings.background + "\"";
        if (!m_settings.bgColor.empty())
            body += " BGColor=\"" + m_settings.bgColor + "\"";
        line(m_out, body, ">");
    }

    void indexTable(std::string& out, int columns, const std::vector<std::string>& titles)
    {
        if (columns == 0)
            return;
        line(out, "<a name=\"Index\"</a><h3><i>Index</i></h3>");
        line(out, "<table cellpadding=20>");
        line(out, "<tr>");
        std::size_t next = 0;
        for (int k = 0; k < columns; ++k) {
            line(out, "<td valign=top>");
            const std::size_t take = titles.size() / columns + (std::size_t(k) < titles.size() % columns ? 1 : 0);
            for (std::size_t i = 0; i < take; ++i, ++next)
                line(out, "<a href=\"#", titles[next], "\">", titles[next], "</a><br>");
            line(out, "</td>");
        }
        line(out, "</tr>");
        line(out, "</table>");
    }

    void quickLinks(int id)
    {
        sqlite3_stmt* t = m_tmpl->bind(id);
        if (sqlite3_step(t) != SQLITE_ROW)
            return;
        const int index = sqlite3_column_int(t, 0) & 0xFF;
        const int listType = sqlite3_column_int(t, 1);
        const std::string head = sqlite3_column_type(t, 2) == SQLITE_NULL ? std::string()
                                                                           : "h" + std::to_string(sqlite3_column_int(t, 2));
        const bool mail = sqlite3_column_int(t, 3) != 0;
        const std::string heading(text(t, 4));
        const char* lists[] = {"", "menu", "ul", "ol"};
        const std::string list = sqlite3_column_int(t, 5) && listType >= 1 && listType <= 3 ? lists[listType] : "";
        const std::string separator(text(t, 6)), title(text(t, 7));
        std::vector<std::pair<int, std::string>> cats;
        sqlite3_stmt* k = m_kat->bind(id);
        while (sqlite3_step(k) == SQLITE_ROW)
            cats.emplace_back(sqlite3_column_int(k, 0), std::string(text(k, 1)));
        if (cats.empty())
            return;

        m_out.append("\xEF\xBB\xBF");
        skeletonHead(title);
        line(m_out, "<h1>", heading, "</h1>");
        // The index names the categories that have links: the bulk plan knows them at once,
        // per category the sections are held until the index is written.
        std::vector<std::string> titles;
        std::string held;
        for (const auto& [cat, name] : cats) {
            if (m_plan == Plan::Bulk) {
                if (m_all.count(cat) > 0)
                    titles.push_back(name);
            } else if (section(held, cat, name, index, head, list, separator)) {
                titles.push_back(name);
            }
        }
        indexTable(m_out, index, titles);
        m_out.append("\r\n");
        if (m_plan == Plan::Bulk)
            for (const auto& [cat, name] : cats)
                section(m_out, cat, name, index, head, list, separator);
        else
            m_out.append(held);
        m_out.append("<p><address>\r\nLast updated ").append(m_settings.date);
        if (mail)
            m_out.append(" by <a href=\"mailto:").append(m_settings.email).append("\">").append(m_settings.email).append("</a>\r\n");
        m_out.append("</address>\r\n</body>\r\n</html>\r\n\r\n");
    }

    bool section(std::string& out, int cat, const std::string& name, int index, const std::string& head,
                 const std::string& list, const std::string& separator)
    {
        const std::size_t start = out.size();
        if (index != 0)
            line(out, "<a name=\"", name, "\"</a>");
        if (links(out, cat, head, list) == 0) {
            out.resize(start);
            return false;
        }
        line(out, separator);
        if (index != 0)
            line(out, "<a href=\"#Index\"><i>Index</i></a><br>");
        out.append("\r\n");
        return true;
    }

    void freePage(int id)
    {
        if (sqlite3_step(m_side->bind(id)) != SQLITE_ROW)
            return;
        sqlite3_stmt* d = m_data->bind(id);
        if (sqlite3_step(d) != SQLITE_ROW)
            return;
        const std::vector<std::string> lines = splitLines(text(d, 0));
        struct Macro {
            int cat;
            std::string head, list, title;
            std::size_t line;
        };
        std::vector<Macro> macros;
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t at = lines[i].find("<<CatID");
            if (at == std::string::npos)
                continue;
            const std::vector<std::string> a = macroArgs(lines[i], at);
            if (const int cat = number(a.at(0))) {
                macros.push_back({cat, a.at(1), a.at(2), a.at(3), i});
                titles.push_back(a.at(3));
            }
        }
        if (!lines.empty())
            m_out.append("\xEF\xBB\xBF");
        std::size_t current = 0;
        bool indexWritten = false;
        int columns = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            if (const std::size_t at = l.find("<<Index"); at != std::string::npos)
                columns = number(macroArgs(l, at).at(1)) & 0xFF;
            if (columns != 0 && !indexWritten) {
                indexTable(m_out, columns, titles);
                indexWritten = true;
            } else if (!macros.empty() && macros[current].line == i) {
                const Macro& m = macros[current];
                if (indexWritten)
                    line(m_out, "<a name=\"", m.title, "\"</a>");
                if (links(m_out, m.cat, m.head, m.list) == 0 && !m.head.empty()) {
                    line(m_out, "<", m.head, ">", m.title, "</", m.head, ">");
                    line(m_out, "<i>Empty category</i><p>");
                }
                if (current + 1 < macros.size())
                    ++current;
            } else if (l.find("<<") == std::string::npos) {
                m_out.append(l);
            } else {
                expand(l);
            }
            m_out.append("\r\n");
        }
    }

    // An ordinary line with its URL and date macros expanded, appended to the page.
    void expand(std::string l)
    {
        std::size_t start = l.find("<<UrlID=");
        while (start != std::string::npos) {
            const std::size_t end = l.find(">>", start + 8);
            if (end == std::string::npos)
                break;
            std::size_t comma = l.find(',', start);
            if (comma == std::string::npos || comma > end)
                comma = end;
            const int urlId = number(std::string_view(l).substr(start, comma - start));
            std::string replacement;
            if (m_plan == Plan::Bulk) {
                replacement = m_all.link(urlId);
            } else if (sqlite3_stmt* u = m_url->bind(urlId); sqlite3_step(u) == SQLITE_ROW) {
                replacement.append("<a href=\"").append(text(u, 0)).append("\">").append(text(u, 1)).append("</a>");
            }
            l.replace(start, end + 2 - start, replacement);
            start = l.find("<<UrlID=", start + replacement.size());
        }
        for (std::size_t at = l.find("<<Date>>"); at != std::string::npos; at = l.find("<<Date>>", at + m_settings.date.size()))
            l.replace(at, 8, m_settings.date);
        m_out.append(l);
    }

    sqlite3* m_db = nullptr;
    Settings m_settings;
    Plan m_plan = Plan::PerCategory;
    std::unique_ptr<Stmt> m_tmpl, m_kat, m_links, m_urls, m_members, m_names, m_side, m_data, m_url;
    std::string m_out;
    AllLinks m_all;
};

QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Positions the main window's list on the page.
void selectPage(app::TfrmMain& w, int id)
{
    for (w.qrySide->First(); !w.qrySide->Eof(); w.qrySide->Next())
        if (w.qrySide->FieldByName(QStringLiteral("Id"))->AsInteger() == id)
            return;
    std::fprintf(stderr, "page %d is not listed\n", id);
    std::exit(2);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Result {
    double generator, reference;
    Plan plan;
    double peakMb; // the generator's peak memory above the program's base, measured apart
    double enginePeakMb; // of it, at most what SQLite took (its page cache, mostly)
};

// Prints one line; limited: the ratio must stay within kRatioLimit. bytes: of one page (on average),
// written pages times.
bool report(const char* what, const Result& r, qint64 bytes, int pages, bool limited)
{
    const double ratio = r.generator / r.reference;
    const bool ok = !limited || ratio <= kRatioLimit;
    std::printf("%-44s generator %7.4f s  reference %7.4f s (%-12s)  %8.3f MB  ratio %5.2f%s\n", what, r.generator,
                r.reference, r.plan == Plan::Bulk ? "in bulk" : "per category", double(bytes) * pages / 1e6, ratio,
                ok ? "" : "  (over the limit)");
    if (r.peakMb >= 0)
        std::printf("%-44s peak memory %.1f MB above the base (SQLite's own up to %.1f MB); the page is %.1f kB\n", "",
                    r.peakMb, r.enginePeakMb, double(bytes) / 1e3);
    return ok;
}

// Resident memory now, in kB, after the process's high-water mark was set back to it.
long resetPeakKb()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return bench::currentRssKb();
}

// The process's high-water mark of resident memory, in kB.
long highWaterKb()
{
    long kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb;
}

// The pages of the benchmark: the two big ones, then the 200 of the run.
std::vector<PageDef> bigPages()
{
    std::vector<int> all;
    for (int k = 1; k <= kCategories; ++k)
        all.push_back(k);
    std::vector<int> urlMacros;
    for (int i = 0; i < kUrlMacros; ++i)
        urlMacros.push_back(1 + int(mix(std::uint64_t(i) + 77) % kUrls));
    return {{1, 2, all, {}}, {2, 1, all, urlMacros}, {3, 2, {kSmallCategory}, {}}, {4, 1, {kSmallCategory}, {1, 2}}};
}

std::vector<PageDef> runPages()
{
    std::vector<PageDef> run;
    for (int p = 0; p < kPages; ++p) {
        PageDef s{100 + p, p % 2 == 0 ? 2 : 1, {}, {}};
        for (int k = 0; k < kCategoriesPerPage; ++k)
            s.categories.push_back(1 + int(mix(std::uint64_t(p * 1000 + k)) % kCategories));
        if (s.kind == 1)
            for (int i = 0; i < kUrlMacrosPerPage; ++i)
                s.urls.push_back(1 + int(mix(std::uint64_t(p * 1000 + i) + 5) % kUrls));
        run.push_back(std::move(s));
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vcl::TGuardedApplication qapp(argc, argv);
    const std::vector<PageDef> big = bigPages();
    const std::vector<PageDef> run = runPages();

    // The database is built by a second run of this program, so that building it does not count
    // in the peak memory of the generation.
    if (argc == 4 && QByteArray(argv[1]) == "--build") {
        buildDatabase(QString::fromLocal8Bit(argv[2]));
        Raw db(QString::fromLocal8Bit(argv[2]));
        addPages(db, QString::fromLocal8Bit(argv[3]), big);
        addPages(db, QString::fromLocal8Bit(argv[3]), run);
        return 0;
    }

    // The peak memory of one generation of a page, measured in a process of its own so that
    // nothing generated before counts: the high-water mark above what the program holds with
    // its main window and the dialog open, in kB, on the standard output.
    if (argc == 4 && QByteArray(argv[1]) == "--peak") {
        vcl::Application.SetExeName(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/VORNALIS"));
        pages::RegisterTools();
        auto* main = new app::TfrmMain();
        main->qrySide->Close();
        // Page 0: "All pages in scope" over the pages of (c), in one run.
        const int page = std::atoi(argv[3]);
        main->qrySide->SQL = QStringList{page == 0 ? QStringLiteral("Select * from SIDE where Id >= 100 order by Id")
                                                   : QStringLiteral("Select * from SIDE order by Id")};
        main->qrySide->Open();
        if (page != 0)
            selectPage(*main, page);
        long peak = 0;
        sqlite3_int64 engine = 0;
        {
            pages::TdlgGen dialog;
            dialog.All->setChecked(page == 0);
            const long base = resetPeakKb();
            const sqlite3_int64 engineBase = sqlite3_memory_used();
            sqlite3_memory_highwater(1);
            if (!vcl::Guard([&] { dialog.OKBtnClick(page == 0 ? dialog.OKBtn : nullptr); }))
                return 2;
            peak = highWaterKb() - base;
            engine = (sqlite3_memory_highwater(0) - engineBase) / 1024;
        }
        std::printf("%ld %lld\n", peak, static_cast<long long>(engine));
        delete main;
        vcl::Application.ReleaseWindows();
        return 0;
    }

    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("system"));
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    QDir(dir.path()).mkdir(QStringLiteral("ref"));
    const QString database = dir.path() + QStringLiteral("/system/link.sqlite");
    const QString outDir = dir.path() + QStringLiteral("/out");
    const QString refDir = dir.path() + QStringLiteral("/ref");

    std::printf("building %d categories, %d URLs, %d memberships...\n", kCategories, kUrls, kUrls * kMembershipsPerUrl);
    std::fflush(stdout);
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--build"), database, outDir}) != 0) {
        std::fprintf(stderr, "building the database failed\n");
        return 2;
    }

    vcl::Application.SetExeName(dir.path() + QStringLiteral("/VORNALIS"));
    pages::RegisterTools();
    auto* main = new app::TfrmMain();
    bool ok = true;

    const app::TConfig& config = main->Config;
    PlainWriter reference(database, Settings{config.BackGround.toStdString(), config.BGColor.toStdString(),
                                             config.email.toStdString(), pages::ShortDate().toStdString()});
    const QString refFile = refDir + QStringLiteral("/page.htm");
    // The reference over the pages; check: every page it writes must be the generator's byte for
    // byte. oneRun: the pages are one run (links read once in bulk for all of them), as "All
    // pages in scope" over them would be; otherwise each page is a run of its own, as each
    // Generate of the current page is.
    auto referenceRun = [&](const std::vector<PageDef>& pages, Plan plan, bool oneRun, bool check) {
        double t = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const PageDef& p = pages[i];
            const auto t0 = Clock::now();
            if (i == 0 || !oneRun)
                reference.beginRun(plan);
            reference.page(p.id, p.kind, refFile);
            if (i + 1 == pages.size() || !oneRun)
                reference.endRun();
            t += seconds(Clock::now() - t0);
            if (check && fileBytes(refFile) != fileBytes(outDir + QStringLiteral("/page%1.htm").arg(p.id))) {
                std::fprintf(stderr, "page %d: the reference's bytes differ from the generator's\n", p.id);
                std::exit(2);
            }
        }
        return t;
    };
    // The generator and the reference run in turns, kRuns times each, so that both meet the same
    // load of the machine. On the first turn the reference runs with both plans, its pages are
    // checked, and the faster plan is the one it keeps. The generator's first run also gives its
    // peak memory above what the process held before it.
    // peakPage: a page whose generation's peak memory is measured in a process of its own (0:
    // the run of (c)).
    auto compare = [&](const std::function<double()>& generatorRun, const std::vector<PageDef>& pages, bool oneRun,
                       int peakPage) {
        double peakMb = -1, enginePeakMb = -1;
        {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--peak"), dir.path(), QString::number(peakPage)});
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::fprintf(stderr, "measuring the peak memory failed\n");
                std::exit(2);
            }
            const QList<QByteArray> kb = child.readAllStandardOutput().trimmed().split(' ');
            peakMb = kb.value(0).toDouble() / 1024.0;
            enginePeakMb = kb.value(1).toDouble() / 1024.0;
        }
        std::vector<double> g{generatorRun()};
        const double perCategory = referenceRun(pages, Plan::PerCategory, oneRun, true);
        const double bulk = referenceRun(pages, Plan::Bulk, oneRun, true);
        const Plan best = bulk < perCategory ? Plan::Bulk : Plan::PerCategory;
        std::vector<double> r{std::min(perCategory, bulk)};
        for (int k = 1; k < kRuns; ++k) {
            g.push_back(generatorRun());
            r.push_back(referenceRun(pages, best, oneRun, false));
        }
        return Result{median(g), median(r), best, peakMb, enginePeakMb};
    };

    // (c) first, so that its peak memory is its own: four "All pages in scope" runs over the
    // four quarters of the 200 pages, each list in Id order.
    std::vector<long> peaks;
    const Result c = compare(
        [&] {
            pages::TdlgGen dialog;
            dialog.All->setChecked(true);
            double t = 0;
            for (int q = 0; q < 4; ++q) {
                main->qrySide->Close();
                main->qrySide->SQL = QStringList{QStringLiteral("Select * from SIDE where Id >= %1 and Id < %2 order by Id")
                                                     .arg(100 + q * kPages / 4)
                                                     .arg(100 + (q + 1) * kPages / 4)};
                main->qrySide->Open();
                const auto t0 = Clock::now();
                if (!vcl::Guard([&] { dialog.OKBtnClick(dialog.OKBtn); }))
                    std::exit(2);
                t += seconds(Clock::now() - t0);
                if (peaks.size() < 4)
                    peaks.push_back(peakKb());
            }
            return t;
        },
        run, true, 0); // the four quarters' peaks below; the whole run's, as one run, apart
    qint64 total = 0;
    for (const PageDef& p : run)
        total += QFileInfo(outDir + QStringLiteral("/page%1.htm").arg(p.id)).size();

    // (a), (b), (d), (e): the current page as VN Edit's Generate asks for it; a small page many
    // times over in a run, by one dialog.
    main->qrySide->Close();
    main->qrySide->SQL = QStringList{QStringLiteral("Select * from SIDE order by Id")};
    main->qrySide->Open();
    const char* names[] = {"(a) Quick Links page, 500 categories, index", "(b) free page, 500 categories, 2,000 URLs",
                           "(d) Quick Links page, 1 category of 5, x200", "(e) free page, 1 category of 5, x200"};
    for (std::size_t i = 0; i < big.size(); ++i) {
        const int repeats = big[i].categories.size() == 1 ? kSmallRepeats : 1;
        selectPage(*main, big[i].id);
        const Result one = compare(
            [&] {
                pages::TdlgGen dialog;
                const auto t0 = Clock::now();
                for (int k = 0; k < repeats; ++k)
                    if (!vcl::Guard([&] { dialog.OKBtnClick(nullptr); }))
                        std::exit(2);
                return seconds(Clock::now() - t0);
            },
            std::vector<PageDef>(std::size_t(repeats), big[i]), false, big[i].id);
        const qint64 bytes = QFileInfo(outDir + QStringLiteral("/page%1.htm").arg(big[i].id)).size();
        ok = report(names[i], one, bytes, repeats, i < 2) && ok;
    }
    ok = report("(c) All pages in scope, 200 pages", c, total / kPages, kPages, true) && ok;

    std::printf("peak memory after 50, 100, 150, 200 pages of (c): %ld, %ld, %ld, %ld kB\n", peaks[0], peaks[1], peaks[2],
                peaks[3]);
    // The first quarter sets the working size; later pages may not add to it beyond noise.
    const bool flat = peaks[3] <= peaks[0] + peaks[0] / 20;
    std::printf("peak memory %s with the number of pages\n", flat ? "does not grow" : "GROWS");
    ok = ok && flat;

    delete main;
    vcl::Application.ReleaseWindows();
    return ok ? 0 : 1;
}
