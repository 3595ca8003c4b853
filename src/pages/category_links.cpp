#include "category_links.h"

#include "db/catalogue.h"
#include "db/database.h"
#include "db/field.h"
#include "db/file_schema.h"
#include "db/query.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

namespace pages {

namespace {

// Pages over fewer categories read each one by its own query; when the pages of a run (or one
// page) are likely to ask for at least this many, and at least this share of all categories,
// every link is read in bulk: once for all the pages, it costs about what reading that share of
// the categories one by one would.
constexpr qsizetype kFewCategories = 16;
constexpr qsizetype kBulkShare = 4; // in bulk when asked * kBulkShare >= all

// ---- the order of link texts, in one place ----
//
// The URLs of a category come in the order of the URL query, ORDER BY Navn, ID, which the file
// answers by the name's fold column (Navn_fold, db/catalogue.h: the name folded by the program's
// case-free rule, db/nocase.h) in plain byte order: a null name before every text, the folded
// bytes compared with the shorter first on a common start, ties by the URL's ID (which is
// unique, so Url never decides). Held in memory, the links are ordered the same way by the fold
// the file keeps of each name (NameLess); NameOrderHolds checks that the file keeps it.

struct NameKey {
    const char* key; // the stored fold of the name
    uint32_t keySize;
    int32_t id;
    bool null;
};

bool NameLess(const NameKey& a, const NameKey& b)
{
    if (a.null != b.null)
        return a.null;
    const uint32_t n = std::min(a.keySize, b.keySize);
    if (const int c = n ? std::memcmp(a.key, b.key, n) : 0)
        return c < 0;
    if (a.keySize != b.keySize)
        return a.keySize < b.keySize;
    return a.id < b.id;
}

// The order above is the file's when the name keeps its fold in a column of plain byte order.
bool NameOrderHolds(db::TDatabase& database)
{
    return db::ColumnCollation(database, QStringLiteral("URL"), db::FoldColumn(QStringLiteral("Navn")))
                   .compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0 &&
           db::ColumnCollation(database, QStringLiteral("URL"), QStringLiteral("Url"))
                   .compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0;
}

// Closes a read-only query on every way out; closing one does not fail.
struct CloseOnExit {
    db::TQuery& query;
    ~CloseOnExit()
    {
        try {
            query.Close();
        } catch (...) {
        }
    }
};

class Statement {
public:
    Statement(sqlite3* handle, const char* sql)
    {
        if (sqlite3_prepare_v2(handle, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

QByteArrayView columnBytes(sqlite3_stmt* st, int col)
{
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return QByteArrayView(p, p ? sqlite3_column_bytes(st, col) : 0);
}

// A text as the query's fields give it: the engine's bytes, or, when they are no valid UTF-8 or
// start with a byte-order mark, what QString makes of them.
void appendText(std::string& out, QByteArrayView bytes)
{
    if (bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF")) {
        out.append(bytes.data(), size_t(bytes.size()));
        return;
    }
    const QByteArray fixed = QString::fromUtf8(bytes).toUtf8();
    out.append(fixed.constData(), size_t(fixed.size()));
}

// Ids to dense indexes: a table for ids that lie close together, a hash otherwise.
class IdMap {
public:
    void build(const std::vector<int64_t>& ids)
    {
        m_table.clear();
        m_hash.clear();
        if (ids.empty())
            return;
        const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
        m_base = *lo;
        if (*lo >= 0 && uint64_t(*hi - *lo) <= uint64_t(ids.size()) * 4 + 1024) {
            m_table.assign(size_t(*hi - *lo + 1), -1);
            for (size_t i = 0; i < ids.size(); ++i)
                m_table[size_t(ids[i] - m_base)] = int32_t(i);
        } else {
            m_hash.reserve(ids.size());
            for (size_t i = 0; i < ids.size(); ++i)
                m_hash.emplace(ids[i], int32_t(i));
        }
    }
    int32_t find(int64_t id) const
    {
        if (!m_table.empty())
            return id >= m_base && uint64_t(id - m_base) < m_table.size() ? m_table[size_t(id - m_base)] : -1;
        const auto it = m_hash.find(id);
        return it == m_hash.end() ? -1 : it->second;
    }

private:
    int64_t m_base = 0;
    std::vector<int32_t> m_table;
    std::unordered_map<int64_t, int32_t> m_hash;
};

// Texts kept in blocks that never move, so that a large store is never copied while it grows.
class Arena {
public:
    char* take(size_t size)
    {
        if (size > m_left) {
            const size_t block = std::max(size, kBlock);
            m_blocks.push_back(std::make_unique<char[]>(block));
            m_next = m_blocks.back().get();
            m_left = block;
        }
        char* at = m_next;
        m_next += size;
        m_left -= size;
        return at;
    }

private:
    static constexpr size_t kBlock = size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    size_t m_left = 0;
};

// About how many rows a table holds, from its row numbers, without reading it: room reserved for
// so many takes memory only where it is filled.
size_t rowsHint(sqlite3* handle, const char* sql)
{
    Statement st(handle, sql);
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW)
        return 0;
    return size_t(std::clamp<int64_t>(sqlite3_column_int64(st.get(), 0), 0, int64_t(1) << 22));
}

} // namespace

// Every URL and membership, read once: each URL's link `<a href="Url">Navn</a>` formatted once,
// the URLs ranked by name, and each category's links as ranks in that order.
class TLinkStore {
public:
    // False when the file holds what the order cannot take as the query does (a name or address
    // that is not text, an id that is not an integer) or cannot be read so.
    bool read(sqlite3* handle);

    int count(int32_t catId) const
    {
        const int32_t c = m_categories.find(catId);
        return c < 0 ? 0 : int(m_start[size_t(c) + 1] - m_start[size_t(c)]);
    }
    QByteArrayView name(int32_t catId) const
    {
        const int32_t c = m_categories.find(catId);
        return QByteArrayView(m_names.data() + m_nameAt[size_t(c)], qsizetype(m_nameAt[size_t(c) + 1] - m_nameAt[size_t(c)]));
    }
    bool findUrl(int32_t id, QString& url, QString& name) const
    {
        const int32_t u = m_urlIds.find(id);
        if (u < 0)
            return false;
        const Url& x = m_urls[size_t(u)];
        const char* link = x.link;
        url = QString::fromUtf8(link + kHrefSize, x.urlSize);
        name = QString::fromUtf8(link + kHrefSize + x.urlSize + 2, x.linkSize - kHrefSize - x.urlSize - 2 - 4);
        return true;
    }
    // Appends a line per link of the category: prefix, the link, suffix and CR LF.
    void writeLinks(TChunk& chunk, int32_t catId, QByteArrayView prefix, QByteArrayView suffix) const;

private:
    static constexpr uint32_t kHrefSize = 9; // <a href="
    struct Url {
        const char* link;  // in m_links
        uint32_t linkSize; // the whole link
        uint32_t urlSize;
    };
    Arena m_links;
    std::vector<Url> m_urls;         // in the order read
    std::vector<uint32_t> m_order;   // rank -> m_urls
    IdMap m_urlIds;                  // URL ID -> m_urls
    IdMap m_categories;              // KatID -> category
    std::string m_names;             // the categories' names, one after another
    std::vector<size_t> m_nameAt;    // category -> m_names, and the end
    std::vector<uint32_t> m_start;   // category -> its first entry in m_members, and the end
    std::vector<uint32_t> m_members; // ranks, by category, in rank order
};

bool TLinkStore::read(sqlite3* handle)
{
    // The categories.
    {
        Statement st(handle, "SELECT KatID, Kategori FROM KATEGORI");
        if (!st)
            return false;
        std::vector<int64_t> ids;
        m_nameAt.assign(1, 0);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            if (sqlite3_column_type(st.get(), 0) != SQLITE_INTEGER)
                return false;
            ids.push_back(sqlite3_column_int64(st.get(), 0));
            appendText(m_names, columnBytes(st.get(), 1));
            m_nameAt.push_back(m_names.size());
        }
        if (rc != SQLITE_DONE)
            return false;
        m_categories.build(ids);
    }

    // The URLs, each link formatted once, with the fold of its name.
    std::vector<NameKey> names;
    {
        Arena keys;
        Statement st(handle, "SELECT ID, Url, Navn, Navn_fold FROM URL");
        if (!st)
            return false;
        const size_t hint = rowsHint(handle, "SELECT max(ID) - min(ID) + 1 FROM URL");
        names.reserve(hint);
        m_urls.reserve(hint);
        std::string fixed;
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            const int urlType = sqlite3_column_type(st.get(), 1);
            const int navnType = sqlite3_column_type(st.get(), 2);
            if (sqlite3_column_type(st.get(), 0) != SQLITE_INTEGER || (urlType != SQLITE_TEXT && urlType != SQLITE_NULL) ||
                (navnType != SQLITE_TEXT && navnType != SQLITE_NULL))
                return false;
            const int64_t id = sqlite3_column_int64(st.get(), 0);
            if (id < INT32_MIN || id > INT32_MAX)
                return false;
            const QByteArrayView navn = columnBytes(st.get(), 2);
            fixed.clear();
            fixed.append("<a href=\"", kHrefSize);
            appendText(fixed, columnBytes(st.get(), 1));
            const size_t urlSize = fixed.size() - kHrefSize;
            fixed.append("\">", 2);
            appendText(fixed, navn);
            fixed.append("</a>", 4);
            char* link = m_links.take(fixed.size());
            std::memcpy(link, fixed.data(), fixed.size());
            m_urls.push_back(Url{link, uint32_t(fixed.size()), uint32_t(urlSize)});
            const int foldType = sqlite3_column_type(st.get(), 3);
            if (foldType != (navnType == SQLITE_NULL ? SQLITE_NULL : SQLITE_TEXT))
                return false;
            const QByteArrayView fold = columnBytes(st.get(), 3);
            char* key = keys.take(size_t(fold.size()));
            if (!fold.isEmpty())
                std::memcpy(key, fold.data(), size_t(fold.size()));
            names.push_back(NameKey{key, uint32_t(fold.size()), int32_t(id), navnType == SQLITE_NULL});
        }
        if (rc != SQLITE_DONE)
            return false;
        {
            std::vector<int64_t> ids(names.size());
            for (size_t i = 0; i < names.size(); ++i)
                ids[i] = names[i].id;
            m_urlIds.build(ids);
        }
        // Sorted by the keys' first eight bytes as a number first (a short key padded with zero
        // bytes), which orders as NameLess does as far as it goes; only equal beginnings compare
        // whole.
        struct Entry {
            uint64_t head;
            uint32_t url;
        };
        std::vector<Entry> entries(names.size());
        for (uint32_t i = 0; i < entries.size(); ++i) {
            uint64_t head = 0;
            for (uint32_t b = 0; b < 8; ++b)
                head = head << 8 | (b < names[i].keySize ? uint8_t(names[i].key[b]) : 0);
            entries[i] = Entry{head, i};
        }
        std::sort(entries.begin(), entries.end(), [&names](const Entry& a, const Entry& b) {
            return a.head != b.head ? a.head < b.head : NameLess(names[a.url], names[b.url]);
        });
        m_order.resize(entries.size());
        for (uint32_t r = 0; r < entries.size(); ++r)
            m_order[r] = entries[r].url;
    }
    std::vector<uint32_t> rank(m_order.size());
    for (uint32_t r = 0; r < m_order.size(); ++r)
        rank[m_order[r]] = r;
    names = {};

    // The memberships of URLs and categories that exist, bucketed by category in rank order.
    {
        Statement st(handle, "SELECT ID, KatID FROM GRUPPE");
        if (!st)
            return false;
        std::vector<std::pair<uint32_t, uint32_t>> members; // category, rank
        members.reserve(rowsHint(handle, "SELECT max(rowid) FROM GRUPPE"));
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            if (sqlite3_column_type(st.get(), 0) != SQLITE_INTEGER || sqlite3_column_type(st.get(), 1) != SQLITE_INTEGER)
                continue; // joins no URL or category
            const int32_t u = m_urlIds.find(sqlite3_column_int64(st.get(), 0));
            const int32_t c = m_categories.find(sqlite3_column_int64(st.get(), 1));
            if (u >= 0 && c >= 0)
                members.emplace_back(uint32_t(c), rank[size_t(u)]);
        }
        if (rc != SQLITE_DONE)
            return false;
        m_start.assign(m_nameAt.size(), 0);
        for (const auto& m : members)
            ++m_start[m.first + 1];
        for (size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_members.resize(members.size());
        std::vector<uint32_t> next(m_start.begin(), m_start.end() - 1);
        for (const auto& m : members)
            m_members[next[m.first]++] = m.second;
        for (size_t c = 0; c + 1 < m_start.size(); ++c)
            std::sort(m_members.begin() + m_start[c], m_members.begin() + m_start[c + 1]);
    }
    return true;
}

void TLinkStore::writeLinks(TChunk& chunk, int32_t catId, QByteArrayView prefix, QByteArrayView suffix) const
{
    const int32_t c = m_categories.find(catId);
    if (c < 0)
        return;
    const uint32_t* first = m_members.data() + m_start[size_t(c)];
    const uint32_t* last = m_members.data() + m_start[size_t(c) + 1];
    const size_t extra = size_t(prefix.size() + suffix.size()) + 2;
    size_t total = 0;
    for (const uint32_t* r = first; r != last; ++r)
        total += m_urls[m_order[*r]].linkSize + extra;
    char* out = chunk.Extend(qsizetype(total));
    for (const uint32_t* r = first; r != last; ++r) {
        const Url& u = m_urls[m_order[*r]];
        std::memcpy(out, prefix.data(), size_t(prefix.size()));
        out += prefix.size();
        std::memcpy(out, u.link, u.linkSize);
        out += u.linkSize;
        std::memcpy(out, suffix.data(), size_t(suffix.size()));
        out += suffix.size();
        *out++ = '\r';
        *out++ = '\n';
    }
}

TCategoryLinks::TCategoryLinks(db::TQuery& byCategory) : m_byCategory(byCategory) {}

TCategoryLinks::~TCategoryLinks() = default;

void TCategoryLinks::drop()
{
    m_store.reset();
    m_asked = 0;
    m_pagesAsked = 0;
    m_all = -1;
}

void TCategoryLinks::BeginRun(qsizetype pages)
{
    if (m_runs++ == 0) {
        drop();
        m_runPages = std::max<qsizetype>(pages, 1);
    }
}

void TCategoryLinks::EndRun()
{
    if (--m_runs == 0) {
        drop();
        m_runPages = 1;
    }
}

void TCategoryLinks::Release()
{
    if (m_runs == 0)
        drop();
}

void TCategoryLinks::Prepare(const std::vector<int32_t>& catIds)
{
    if (m_runs == 0)
        drop();
    if (m_store)
        return;
    std::vector<int32_t> wanted;
    for (int32_t id : catIds)
        if (id != 0)
            wanted.push_back(id);
    std::sort(wanted.begin(), wanted.end());
    const qsizetype page = std::unique(wanted.begin(), wanted.end()) - wanted.begin();
    // The pages still to come are taken to ask for as many as this one.
    const qsizetype likely = m_asked + page * std::max<qsizetype>(m_runPages - m_pagesAsked, 1);
    m_asked += page;
    ++m_pagesAsked;
    if (likely < kFewCategories)
        return;
    db::TDatabase* database = db::TDatabase::FindDatabase(m_byCategory.DatabaseName);
    if (!database || !database->Connected() || !NameOrderHolds(*database))
        return;
    if (m_all < 0) {
        Statement st(database->Handle(), "SELECT count(*) FROM KATEGORI");
        if (!st || sqlite3_step(st.get()) != SQLITE_ROW)
            return;
        m_all = sqlite3_column_int64(st.get(), 0);
    }
    if (likely * kBulkShare < m_all)
        return;
    auto store = std::make_unique<TLinkStore>();
    if (store->read(database->Handle()))
        m_store = std::move(store);
    else
        m_all = std::numeric_limits<qsizetype>::max(); // the file cannot be read so: per category
}

int TCategoryLinks::Count(int32_t catId) const
{
    return m_store ? m_store->count(catId) : -1;
}

bool TCategoryLinks::FindUrl(int32_t id, QString& url, QString& name) const
{
    return m_store && m_store->findUrl(id, url, name);
}

int TCategoryLinks::Write(TChunk& chunk, int32_t catId, const QString& headTag, const QString& listTag)
{
    const QByteArray head = headTag.toUtf8();
    const QByteArray list = listTag.toUtf8();
    if (!m_store)
        return writeFromQuery(chunk, catId, head, list);
    const int n = m_store->count(catId);
    if (n == 0)
        return 0;
    if (!head.isEmpty())
        chunk.AddLine({"<", head, ">", m_store->name(catId), "</", head, ">"});
    if (!list.isEmpty()) {
        chunk.AddLine({"<", list, ">"});
        m_store->writeLinks(chunk, catId, "<li>", "");
        chunk.AddLine({"</", list, ">"});
    } else {
        m_store->writeLinks(chunk, catId, "", "<br>");
    }
    return n;
}

int TCategoryLinks::writeFromQuery(TChunk& chunk, int32_t catId, const QByteArray& head, const QByteArray& list)
{
    db::TQuery& q = m_byCategory;
    q.Close();
    q.ParamByName(QStringLiteral("Kat"))->SetAsInteger(catId);
    q.Open();
    const CloseOnExit close{q};
    // The rows are counted while they are written: the query runs forward only, and a category
    // without rows shows at once as an empty result.
    if (q.Eof())
        return 0;
    db::TField* url = q.FieldByName(QStringLiteral("Url"));
    db::TField* navn = q.FieldByName(QStringLiteral("Navn"));
    if (!head.isEmpty())
        chunk.AddLine({"<", head, ">", q.FieldByName(QStringLiteral("Kategori"))->AsUtf8(), "</", head, ">"});
    int count = 0;
    if (!list.isEmpty()) {
        chunk.AddLine({"<", list, ">"});
        for (; !q.Eof(); q.Next(), ++count)
            chunk.AddLine({"<li><a href=\"", url->AsUtf8(), "\">", navn->AsUtf8(), "</a>"});
        chunk.AddLine({"</", list, ">"});
    } else {
        for (; !q.Eof(); q.Next(), ++count)
            chunk.AddLine({"<a href=\"", url->AsUtf8(), "\">", navn->AsUtf8(), "</a><br>"});
    }
    return count;
}

} // namespace pages
