// Generating large pages, beside the best plain program for the same pages (see PlainWriter):
//   (a) a Quick Links page with all 500 categories and an index of 4 columns;
//   (b) a free page with 500 category macros, an index macro and 2,000 URL macros;
//   (c) "All pages in scope" over 200 pages of those two kinds (alternating), each choosing 25
//       of the 500 categories, with 100 URL macros on the free pages;
//   (d), (e) a small Quick Links page and a small free page (one category of 5 links, the free
//       page with 2 URL macros), each generated 200 times per run.
// The link database holds 500 categories and 200,000 memberships (100,000 URLs in two
// categories each). Prints, for each, the generator's and the reference's time (medians of
// several runs in this process, taken in turns) and their ratio, which must stay within 2 for
// (a) and (c), and the peak memory after a quarter, half, three quarters and all of the first
// run of (c), which must not grow with the number of pages generated. Exits with 1 when a limit
// is broken.
//
// Run a Release build: cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
#include "app/config.h"
#include "app/main_window.h"
#include "db/catalogue.h"
#include "db/database.h"
#include "db/field.h"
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
// It opens the file with the program's connection settings, reads each row the page shows once,
// builds the HTML itself and writes it with one write. It has two read plans for the links of
// a page's categories: a sorted query per category, and one pass over all memberships sorted in
// memory by the query's order (Navn without regard to ASCII case, then ID, then Url); each
// scenario's reference time is that of its faster plan.

enum class Plan { PerCategory, OnePass };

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

// SQLite's NOCASE: bytes compared with ASCII letters folded, the shorter first on a tie.
int nocase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        const int fx = x >= 'A' && x <= 'Z' ? x + 32 : x, fy = y >= 'A' && y <= 'Z' ? y + 32 : y;
        if (fx != fy || x == 0)
            return fx - fy;
    }
    return int(a.size()) - int(b.size());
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

class PlainWriter {
public:
    PlainWriter(const QString& file, Settings settings) : m_settings(std::move(settings))
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            std::exit(2);
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536", nullptr,
                     nullptr, nullptr);
        m_tmpl = std::make_unique<Stmt>(m_db, "SELECT D.\"Index\", D.ListeType, D.Head, D.Mail, D.Heading, D.ListeInd, "
                                              "D1.Html, D2.Title FROM TEMPLATE D, HTML D1, SIDE D2 WHERE D.ID = ?1 "
                                              "AND D1.ID = D.Skille AND D2.Id = D.ID");
        m_kat = std::make_unique<Stmt>(m_db, "SELECT DISTINCT D.CatID, D1.Kategori FROM CAT2TMPT D, KATEGORI D1 "
                                             "WHERE D.TmpltID = ?1 AND D1.KatID = D.CatID ORDER BY D1.Kategori, D.CatID");
        m_links = std::make_unique<Stmt>(m_db, "SELECT D.Url, D.Navn, D2.Kategori FROM URL D, GRUPPE D1, KATEGORI D2 "
                                               "WHERE D1.ID = D.ID AND D1.KatID = ?1 AND D2.KatID = D1.KatID "
                                               "ORDER BY D.Navn, D.ID, D.Url");
        m_all = std::make_unique<Stmt>(m_db, "SELECT D1.KatID, D.ID, D.Url, D.Navn FROM GRUPPE D1, URL D WHERE D.ID = D1.ID");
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
        m_all.reset();
        m_names.reset();
        m_side.reset();
        m_data.reset();
        m_url.reset();
        sqlite3_close_v2(m_db);
    }

    // Writes the page of this id and kind to file with the given read plan.
    void page(int id, int kind, Plan plan, const QString& file)
    {
        m_plan = plan;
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
        if (ok && !m_out.empty())
            ok = ::write(fd, "\xEF\xBB\xBF", 3) == 3 && ::write(fd, m_out.data(), m_out.size()) == ssize_t(m_out.size());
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
    struct Link {
        std::size_t url, urlSize, navn, navnSize;
        int id;
    };

    std::string_view at(std::size_t offset, std::size_t size) const { return {m_arena.data() + offset, size}; }

    // One pass over the memberships, keeping the links of the wanted categories sorted.
    void readAll(const std::vector<int>& wanted)
    {
        m_arena.clear();
        m_byCat.clear();
        m_catNames.clear();
        for (int k : wanted)
            m_byCat.emplace(k, std::vector<Link>());
        sqlite3_stmt* n = m_names->get();
        while (sqlite3_step(n) == SQLITE_ROW)
            if (m_byCat.count(sqlite3_column_int(n, 0)))
                m_catNames[sqlite3_column_int(n, 0)] = std::string(text(n, 1));
        sqlite3_stmt* st = m_all->get();
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto it = m_byCat.find(sqlite3_column_int(st, 0));
            if (it == m_byCat.end())
                continue;
            const std::string_view url = text(st, 2), navn = text(st, 3);
            Link l{m_arena.size(), url.size(), m_arena.size() + url.size(), navn.size(), sqlite3_column_int(st, 1)};
            m_arena.append(url).append(navn);
            it->second.push_back(l);
        }
        for (auto& [cat, links] : m_byCat)
            std::sort(links.begin(), links.end(), [this](const Link& a, const Link& b) {
                if (int c = nocase(at(a.navn, a.navnSize), at(b.navn, b.navnSize)))
                    return c < 0;
                if (a.id != b.id)
                    return a.id < b.id;
                return at(a.url, a.urlSize) < at(b.url, b.urlSize);
            });
    }

    void linkLine(std::string& out, std::string_view url, std::string_view navn, bool list)
    {
        if (list)
            line(out, "<li><a href=\"", url, "\">", navn, "</a>");
        else
            line(out, "<a href=\"", url, "\">", navn, "</a><br>");
    }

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
                linkLine(out, text(st, 0), text(st, 1), !list.empty());
            }
        } else {
            auto it = m_byCat.find(cat);
            auto name = m_catNames.find(cat);
            if (it == m_byCat.end() || name == m_catNames.end() || it->second.empty())
                return 0;
            if (!head.empty())
                line(out, "<", head, ">", name->second, "</", head, ">");
            if (!list.empty())
                line(out, "<", list, ">");
            for (const Link& l : it->second)
                linkLine(out, at(l.url, l.urlSize), at(l.navn, l.navnSize), !list.empty());
            count = int(it->second.size());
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
        if (m_plan == Plan::OnePass) {
            std::vector<int> wanted;
            for (const auto& c : cats)
                wanted.push_back(c.first);
            readAll(wanted);
        }

        // The sections first: the index names the categories that have links.
        std::string sections;
        std::vector<std::string> titles;
        for (const auto& [cat, name] : cats) {
            const std::size_t start = sections.size();
            if (index != 0)
                line(sections, "<a name=\"", name, "\"</a>");
            if (links(sections, cat, head, list) == 0) {
                sections.resize(start);
                continue;
            }
            titles.push_back(name);
            line(sections, separator);
            if (index != 0)
                line(sections, "<a href=\"#Index\"><i>Index</i></a><br>");
            sections.append("\r\n");
        }
        skeletonHead(title);
        line(m_out, "<h1>", heading, "</h1>");
        indexTable(m_out, index, titles);
        m_out.append("\r\n");
        m_out.append(sections);
        std::string footer = "<p><address>\r\nLast updated " + m_settings.date;
        if (mail)
            footer += " by <a href=\"mailto:" + m_settings.email + "\">" + m_settings.email + "</a>\r\n";
        footer += "</address>";
        m_out.append(footer);
        line(m_out, "");
        line(m_out, "</body>");
        line(m_out, "</html>");
        m_out.append("\r\n");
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
        std::vector<int> wanted;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t at = lines[i].find("<<CatID");
            if (at == std::string::npos)
                continue;
            const std::vector<std::string> a = macroArgs(lines[i], at);
            if (const int cat = number(a.at(0))) {
                macros.push_back({cat, a.at(1), a.at(2), a.at(3), i});
                titles.push_back(a.at(3));
                wanted.push_back(cat);
            }
        }
        if (m_plan == Plan::OnePass)
            readAll(wanted);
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
            } else {
                m_out.append(l.find("<<") == std::string::npos ? l : expand(l));
            }
            m_out.append("\r\n");
        }
    }

    std::string expand(std::string l)
    {
        std::size_t start = l.find("<<UrlID=");
        while (start != std::string::npos) {
            const std::size_t end = l.find(">>", start + 8);
            if (end == std::string::npos)
                break;
            std::size_t comma = l.find(',', start);
            if (comma == std::string::npos || comma > end)
                comma = end;
            sqlite3_stmt* u = m_url->bind(number(std::string_view(l).substr(start, comma - start)));
            std::string replacement;
            if (sqlite3_step(u) == SQLITE_ROW) {
                replacement.append("<a href=\"").append(text(u, 0)).append("\">").append(text(u, 1)).append("</a>");
            }
            l.replace(start, end + 2 - start, replacement);
            start = l.find("<<UrlID=", start + replacement.size());
        }
        for (std::size_t at = l.find("<<Date>>"); at != std::string::npos; at = l.find("<<Date>>", at + m_settings.date.size()))
            l.replace(at, 8, m_settings.date);
        return l;
    }

    sqlite3* m_db = nullptr;
    Settings m_settings;
    Plan m_plan = Plan::PerCategory;
    std::unique_ptr<Stmt> m_tmpl, m_kat, m_links, m_all, m_names, m_side, m_data, m_url;
    std::string m_out;
    std::string m_arena;
    std::unordered_map<int, std::vector<Link>> m_byCat;
    std::unordered_map<int, std::string> m_catNames;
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

// Prints one line; limited: the ratio must stay within kRatioLimit.
bool report(const char* what, double generator, double reference, Plan plan, qint64 bytes, bool limited)
{
    const double ratio = generator / reference;
    const bool ok = !limited || ratio <= kRatioLimit;
    std::printf("%-46s generator %8.4f s  reference %8.4f s (%-12s)  %8.3f MB  ratio %5.2f%s\n", what, generator,
                reference, plan == Plan::OnePass ? "one pass" : "per category", double(bytes) / 1e6, ratio,
                ok ? "" : "  (over the limit)");
    return ok;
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
    // One run of the reference over the pages; check: every page it writes must be the
    // generator's byte for byte.
    auto referenceRun = [&](const std::vector<PageDef>& pages, Plan plan, bool check) {
        double t = 0;
        for (const PageDef& p : pages) {
            const auto t0 = Clock::now();
            reference.page(p.id, p.kind, plan, refFile);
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
    // checked, and the faster plan is the one it keeps.
    struct Result {
        double generator, reference;
        Plan plan;
    };
    auto compare = [&](const std::function<double()>& generatorRun, const std::vector<PageDef>& pages) {
        std::vector<double> g{generatorRun()};
        const double perCategory = referenceRun(pages, Plan::PerCategory, true);
        const double onePass = referenceRun(pages, Plan::OnePass, true);
        const Plan best = onePass < perCategory ? Plan::OnePass : Plan::PerCategory;
        std::vector<double> r{std::min(perCategory, onePass)};
        for (int k = 1; k < kRuns; ++k) {
            g.push_back(generatorRun());
            r.push_back(referenceRun(pages, best, false));
        }
        return Result{median(g), median(r), best};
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
        run);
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
            std::vector<PageDef>(std::size_t(repeats), big[i]));
        const qint64 bytes = QFileInfo(outDir + QStringLiteral("/page%1.htm").arg(big[i].id)).size();
        ok = report(names[i], one.generator, one.reference, one.plan, bytes * repeats, i == 0) && ok;
    }
    ok = report("(c) All pages in scope, 200 pages", c.generator, c.reference, c.plan, total, true) && ok;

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
