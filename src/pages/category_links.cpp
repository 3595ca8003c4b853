#include "category_links.h"

#include "db/database.h"
#include "db/field.h"
#include "db/file_schema.h"
#include "db/nocase.h"
#include "db/query.h"

#include <algorithm>
#include <cstring>

namespace pages {

namespace {

// Pages over fewer categories read each one by its own query; a page over at least this share
// of all categories (and at least kFewCategories of them) reads them in one pass.
constexpr int kFewCategories = 16;
constexpr int kOnePassShare = 4; // one pass when wanted * kOnePassShare >= all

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

db::TQuery* makeQuery(QObject* owner, const char* name, const QStringList& sql)
{
    auto* q = new db::TQuery(owner);
    q->setObjectName(QLatin1String(name));
    q->DatabaseName = QStringLiteral("Link");
    q->SQL = sql;
    q->UniDirectional = true;
    return q;
}

// The engine's own text of a field; false when it has none to hand over as it is (no valid
// UTF-8), for the one-pass plan then cannot order the rows as the engine does.
bool engineText(db::TField* f, QByteArrayView& text)
{
    return f->DataSet()->FieldText(f->Index(), text);
}

// The file's NOCASE collation: the program's case-free order (db/nocase.h).
int compareNoCase(QByteArrayView a, QByteArrayView b)
{
    return db::CompareNoCaseUtf8(a, b);
}

// BINARY: bytes, then the shorter first.
int compareBinary(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    if (const int c = n ? std::memcmp(a.data(), b.data(), size_t(n)) : 0)
        return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

TCategoryLinks::TCategoryLinks(QObject* owner, db::TQuery& byCategory) : m_byCategory(byCategory)
{
    m_all = makeQuery(owner, "qryAllLinks",
                      {QStringLiteral("SELECT D1.KatID, D.ID, D.Url, D.Navn"),
                       QStringLiteral("FROM \"GRUPPE.DB\" D1, \"URL.DB\" D"), QStringLiteral("WHERE (D1.ID = D.ID)")});
    m_names = makeQuery(owner, "qryCategoryNames",
                        {QStringLiteral("SELECT D.KatID, D.Kategori"), QStringLiteral("FROM \"KATEGORI.DB\" D")});
}

void TCategoryLinks::Release()
{
    m_onePass = false;
    m_arena = QByteArray();
    m_categories.clear();
    m_categories.shrink_to_fit();
    m_index.clear();
}

void TCategoryLinks::Prepare(const std::vector<int32_t>& catIds)
{
    Release();
    QHash<int32_t, int> wanted;
    for (int32_t id : catIds)
        if (id != 0 && !wanted.contains(id))
            wanted.insert(id, int(wanted.size()));
    if (wanted.size() < kFewCategories)
        return;
    db::TDatabase* database = db::TDatabase::FindDatabase(m_byCategory.DatabaseName);
    if (!database || !database->Connected())
        return;
    // The order of the URL query (Navn, ID, Url) is rebuilt here only for the collations that
    // the program's own files declare.
    if (db::ColumnCollation(*database, QStringLiteral("URL"), QStringLiteral("Navn"))
                .compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) != 0 ||
        db::ColumnCollation(*database, QStringLiteral("URL"), QStringLiteral("Url"))
                .compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
        return;
    if (!readAll(wanted))
        Release();
}

bool TCategoryLinks::readAll(const QHash<int32_t, int>& wanted)
{
    m_categories.assign(size_t(wanted.size()), Category{});
    m_index = wanted;
    int categories = 0;
    {
        m_names->Open();
        db::TField* katId = m_names->Fields(0);
        db::TField* name = m_names->Fields(1);
        for (; !m_names->Eof(); m_names->Next(), ++categories) {
            const auto it = wanted.find(katId->AsInteger());
            if (it == wanted.end())
                continue;
            Category& c = m_categories[size_t(*it)];
            c.exists = true;
            c.name = name->AsUtf8().toByteArray();
        }
        m_names->Close();
    }
    if (qsizetype(wanted.size()) * kOnePassShare < categories)
        return false;

    m_all->Open();
    const CloseOnExit close{*m_all};
    db::TField* katId = m_all->Fields(0);
    db::TField* id = m_all->Fields(1);
    db::TField* url = m_all->Fields(2);
    db::TField* navn = m_all->Fields(3);
    for (; !m_all->Eof(); m_all->Next()) {
        const auto it = wanted.find(katId->AsInteger());
        if (it == wanted.end())
            continue;
        Category& c = m_categories[size_t(*it)];
        if (!c.exists)
            continue;
        QByteArrayView u, n;
        if (!engineText(url, u) || !engineText(navn, n))
            return false;
        c.links.push_back(
            Link{m_arena.size(), u.size(), m_arena.size() + u.size(), n.size(), id->AsInteger(), n.isNull()});
        m_arena.append(u).append(n);
    }
    const char* base = m_arena.constData();
    auto text = [base](qsizetype at, qsizetype size) { return QByteArrayView(base + at, size); };
    for (Category& c : m_categories)
        std::sort(c.links.begin(), c.links.end(), [&](const Link& a, const Link& b) {
            // A blank name sorts before every text.
            if (a.navnNull != b.navnNull)
                return a.navnNull;
            if (const int r = compareNoCase(text(a.navn, a.navnSize), text(b.navn, b.navnSize)))
                return r < 0;
            if (a.id != b.id)
                return a.id < b.id;
            return compareBinary(text(a.url, a.urlSize), text(b.url, b.urlSize)) < 0;
        });
    m_onePass = true;
    return true;
}

int TCategoryLinks::Write(TChunk& chunk, int32_t catId, const QString& headTag, const QString& listTag)
{
    const QByteArray head = headTag.toUtf8();
    const QByteArray list = listTag.toUtf8();
    if (!m_onePass || !m_index.contains(catId))
        return writeFromQuery(chunk, catId, head, list);
    const Category& c = m_categories[size_t(m_index.value(catId))];
    if (c.links.empty())
        return 0;
    if (!head.isEmpty())
        chunk.AddLine({"<", head, ">", c.name, "</", head, ">"});
    const char* base = m_arena.constData();
    if (!list.isEmpty()) {
        chunk.AddLine({"<", list, ">"});
        for (const Link& l : c.links)
            chunk.AddLine({"<li><a href=\"", QByteArrayView(base + l.url, l.urlSize), "\">",
                           QByteArrayView(base + l.navn, l.navnSize), "</a>"});
        chunk.AddLine({"</", list, ">"});
    } else {
        for (const Link& l : c.links)
            chunk.AddLine({"<a href=\"", QByteArrayView(base + l.url, l.urlSize), "\">",
                           QByteArrayView(base + l.navn, l.navnSize), "</a><br>"});
    }
    return int(c.links.size());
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
