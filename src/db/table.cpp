#include "table.h"

#include "database.h"
#include "datasource.h"
#include "engine.h"
#include "nocase.h"
#include "vcl/exceptions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

namespace db {

namespace {

constexpr int kBatch = 32;      // rows fetched per step of the cursor
constexpr int kMaxStep = 1024;  // at most this many rows per fetch on a long move
constexpr int kMaxWindow = 512; // rows kept around the cursor
constexpr int kPageSize = 64;   // rows per page of ValueAt
// Pages held at once; with 64 rows each, at most 2048 rows are cached.
constexpr int kMaxPages = 32;

QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(QLatin1Char(';')))
        if (!n.trimmed().isEmpty())
            out << n.trimmed();
    return out;
}

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

// Passes the events of the master's data source on to masterChanged(), which ignores them while
// either side is closed.
class TTable::MasterLink : public TDataLink {
public:
    explicit MasterLink(TTable& table) : m_table(table) {}
    void ActiveChanged() override
    {
        // masterSourceChanged() sets m_settingMaster while it attaches the source and follows the
        // master itself afterwards, so acting on this event too would do the work twice.
        if (Active() && !m_table.m_settingMaster)
            m_table.masterChanged();
    }
    void RecordChanged(TField* field) override
    {
        // A null field stands for the whole row. A change to a single field matters only when the
        // range depends on it.
        if (!field || m_table.isMasterField(field))
            m_table.masterChanged();
    }
    // Also what a master that ran again with its controls off sends: follow it when its row
    // is another one now.
    void LayoutChanged() override
    {
        if (m_table.Active() && m_table.masterValues() != m_table.m_rangeValues)
            m_table.masterChanged();
    }

protected:
    void DataSourceDestroyed() override { m_table.MasterSource.setQuietly(nullptr); }

private:
    TTable& m_table;
};

TTable::TTable(QObject* parent)
    : TDataSet(parent), IndexName([this] { indexChanged(true); }), IndexFieldNames([this] { indexChanged(false); }),
      MasterSource([this] { masterSourceChanged(); }, nullptr), MasterFields([this] {
          if (Active() && m_masterLink->Active())
              masterChanged();
      }),
      m_masterLink(std::make_unique<MasterLink>(*this))
{
}

TTable::~TTable()
{
    Destroying();
    m_masterLink.reset();
}

const TableDef* TTable::resolve() const
{
    return FindTable(TableName);
}

static std::vector<FieldDef> fieldDefs(const TableDef* def)
{
    return std::vector<FieldDef>(def->Fields.begin(), def->Fields.end());
}

void TTable::PrepareFields()
{
    // An unknown table leaves the fields alone here; opening it is what raises.
    if (const TableDef* def = resolve()) {
        m_def = def;
        BindFields(fieldDefs(def));
    }
}

QStringList TTable::IndexFields() const
{
    QStringList out;
    if (m_def)
        for (int i : m_keyFields)
            out << m_def->Fields[i].Name;
    return out;
}

QString TTable::column(int field) const
{
    return QuoteIdentifier(m_def->Fields[field].Name);
}

QString TTable::keyColumn(int field) const
{
    return m_def->IsFolded(field) ? QuoteIdentifier(FoldColumn(m_def->Fields[field].Name)) : column(field);
}

QString TTable::keyMark(int field) const
{
    return m_def->IsFolded(field) ? QLatin1String(FoldFunction) + QStringLiteral("(?)") : QStringLiteral("?");
}

// Rows ordered by the leading fields of an index come in that index's full order, so the file
// walks and seeks the index itself instead of sorting equal keys by their row number.
void TTable::extendToIndex(std::vector<int>& seek) const
{
    // An index (A, B) turns an order by A into A, B. The first longer index whose leading fields
    // match wins; without one, seek stays as it is.
    for (const IndexDef& idx : m_def->Indexes) {
        if (idx.Fields.size() <= qsizetype(seek.size()))
            continue;
        bool prefix = true;
        for (std::size_t i = 0; i < seek.size() && prefix; ++i)
            prefix = m_def->FieldIndex(idx.Fields[qsizetype(i)]) == seek[i];
        if (!prefix)
            continue;
        for (qsizetype i = qsizetype(seek.size()); i < idx.Fields.size(); ++i)
            seek.push_back(m_def->FieldIndex(idx.Fields[i]));
        return;
    }
}

void TTable::setupOrder()
{
    QStringList fields;
    if (!IndexName.get().isEmpty()) {
        const IndexDef* idx = m_def->IndexByName(IndexName);
        if (!idx)
            throw vcl::EDatabaseError(QStringLiteral("Index not found: %1 (table %2)").arg(IndexName.get(), TableName));
        fields = idx->Fields;
    } else if (!IndexFieldNames.get().isEmpty()) {
        fields = splitNames(IndexFieldNames);
        for (const QString& f : fields)
            if (m_def->FieldIndex(f) < 0)
                Error(QStringLiteral("Field '%1' not found").arg(f));
        if (!m_def->HasIndexOn(fields))
            throw vcl::EDatabaseError(
                QStringLiteral("No index for fields '%1' (table %2)").arg(IndexFieldNames.get(), TableName));
    } else {
        fields = m_def->PrimaryKey;
    }
    std::vector<int> keys;
    for (const QString& f : fields)
        keys.push_back(m_def->FieldIndex(f));
    std::vector<int> seek = keys;
    // Ordered by the row's own number: the row number alone is the key.
    if (keys.size() == 1 && keys[0] == m_def->RowIdField())
        seek.clear();
    else
        extendToIndex(seek);
    QStringList asc, desc;
    for (int k : seek) {
        asc << keyColumn(k);
        desc << keyColumn(k) + QStringLiteral(" DESC");
    }
    asc << QStringLiteral("rowid");
    desc << QStringLiteral("rowid DESC");
    m_keyFields = keys;
    m_seekFields = seek;
    m_orderAsc = QStringLiteral(" ORDER BY ") + asc.join(QStringLiteral(", "));
    m_orderDesc = QStringLiteral(" ORDER BY ") + desc.join(QStringLiteral(", "));
}

void TTable::buildStatements()
{
    QStringList cols, marks;
    for (const FieldDef& f : m_def->Fields) {
        cols << QuoteIdentifier(f.Name);
        marks << QStringLiteral("?");
    }
    m_from = QStringLiteral(" FROM ") + QuoteIdentifier(m_def->Name);
    // The columns stand in the order of Fields with the row number behind them, and select() reads
    // them by those positions.
    m_select = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(", rowid") + m_from;
    m_insertSql = (QStringLiteral("INSERT INTO ") + QuoteIdentifier(m_def->Name) + QStringLiteral(" (") +
                   cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                   QStringLiteral(")"))
                      .toUtf8();
}

// ---- reading ----

std::vector<TTable::Cond> TTable::seekAfter(const Row& from, bool backward) const
{
    const int m = int(m_seekFields.size());
    if (m == 0)
        return {Cond{backward ? QStringLiteral("rowid < ?") : QStringLiteral("rowid > ?"), {from.rowid}}};
    if (m > 1)
        return {keyCompare(from, backward)};
    // One field: blanks sort first, and a comparison with a blank is never true, so the rows with
    // a blank key are a segment of their own.
    const QString k = keyColumn(m_seekFields[0]);
    const QString mark = keyMark(m_seekFields[0]);
    const QVariant& v = from.values[m_seekFields[0]];
    if (!isNull(v)) {
        if (!backward)
            return {Cond{QStringLiteral("(%1, rowid) > (%2, ?)").arg(k, mark), {v, from.rowid}}};
        return {Cond{QStringLiteral("(%1, rowid) < (%2, ?)").arg(k, mark), {v, from.rowid}},
                Cond{k + QStringLiteral(" IS NULL"), {}}};
    }
    if (!backward)
        return {Cond{k + QStringLiteral(" IS NULL AND rowid > ?"), {from.rowid}},
                Cond{k + QStringLiteral(" IS NOT NULL"), {}}};
    return {Cond{k + QStringLiteral(" IS NULL AND rowid < ?"), {from.rowid}}};
}

TTable::Cond TTable::keyCompare(const Row& from, bool backward) const
{
    // Fields that are never blank compare as one row value, which the file seeks in its index.
    const bool neverBlank = std::all_of(m_seekFields.begin(), m_seekFields.end(), [&](int f) {
        return m_def->Fields[f].Required && !isNull(from.values[f]);
    });
    if (neverBlank) {
        QStringList cols, marks;
        Cond c;
        for (int f : m_seekFields) {
            cols << keyColumn(f);
            marks << keyMark(f);
            c.binds.push_back(from.values[f]);
        }
        cols << QStringLiteral("rowid");
        marks << QStringLiteral("?");
        c.binds.push_back(from.rowid);
        c.sql = QStringLiteral("(%1) %2 (%3)")
                    .arg(cols.join(QStringLiteral(", ")), backward ? QStringLiteral("<") : QStringLiteral(">"),
                         marks.join(QStringLiteral(", ")));
        return c;
    }
    Cond c{backward ? QStringLiteral("rowid < ?") : QStringLiteral("rowid > ?"), {from.rowid}};
    for (int i = int(m_seekFields.size()) - 1; i >= 0; --i) {
        const QString k = keyColumn(m_seekFields[i]);
        const QString mark = keyMark(m_seekFields[i]);
        const QVariant& v = from.values[m_seekFields[i]];
        const bool null = isNull(v);
        Cond strict, eq;
        if (!backward)
            strict = null ? Cond{k + QStringLiteral(" IS NOT NULL"), {}} : Cond{k + QStringLiteral(" > ") + mark, {v}};
        else
            strict = null ? Cond{QStringLiteral("0"), {}}
                          : Cond{QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(k, mark), {v}};
        eq = null ? Cond{k + QStringLiteral(" IS NULL"), {}} : Cond{k + QStringLiteral(" = ") + mark, {v}};
        Cond next;
        next.sql = QStringLiteral("(%1 OR (%2 AND %3))").arg(strict.sql, eq.sql, c.sql);
        next.binds = strict.binds;
        next.binds.insert(next.binds.end(), eq.binds.begin(), eq.binds.end());
        next.binds.insert(next.binds.end(), c.binds.begin(), c.binds.end());
        c = std::move(next);
    }
    return c;
}

// The WHERE clause of the linked range and the extra condition, with their values to bind.
QString TTable::where(const Cond& extra, std::vector<const QVariant*>& binds) const
{
    QStringList parts;
    if (m_rangeOn)
        for (size_t i = 0; i < m_rangeValues.size(); ++i) {
            parts << keyColumn(m_keyFields[i]) + QStringLiteral(" = ") + keyMark(m_keyFields[i]);
            binds.push_back(&m_rangeValues[i]);
        }
    if (!extra.sql.isEmpty()) {
        parts << extra.sql;
        for (const QVariant& v : extra.binds)
            binds.push_back(&v);
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// Appends to out, so that fetch() can fill one list from several conditions. An offset below 0
// leaves that clause out.
void TTable::select(const Cond& extra, bool desc, int limit, int offset, std::vector<Row>& out)
{
    std::vector<const QVariant*> binds;
    QString sql = m_select + where(extra, binds);
    sql += desc ? m_orderDesc : m_orderAsc;
    sql += QStringLiteral(" LIMIT ?");
    if (offset >= 0)
        sql += QStringLiteral(" OFFSET ?");
    engine::CachedStatement st(*m_db, sql.toUtf8(), TableName);
    int n = 1;
    for (const QVariant* v : binds)
        st.bind(n++, *v);
    st.bind(n++, limit);
    if (offset >= 0)
        st.bind(n++, offset);
    const int fields = int(m_def->Fields.size());
    while (st.step()) {
        Row r;
        r.values.reserve(fields);
        for (int i = 0; i < fields; ++i)
            r.values.push_back(engine::Column(st.get(), i, m_def->Fields[i].DataType));
        r.rowid = sqlite3_column_int64(st.get(), fields);
        out.push_back(std::move(r));
    }
}

// Rows come nearest first, so a backward fetch is in reverse order and the callers turn it round.
// Fewer rows than limit means that this end of the range was reached.
std::vector<TTable::Row> TTable::fetch(bool backward, const Row* from, int limit)
{
    std::vector<Row> out;
    if (!from) {
        select(Cond{}, backward, limit, -1, out);
        return out;
    }
    for (const Cond& c : seekAfter(*from, backward)) {
        // Asks for the remainder only: when the first condition gave 20 of 32 rows, the next may
        // add 12.
        select(c, backward, limit - int(out.size()), -1, out);
        if (int(out.size()) >= limit)
            break;
    }
    return out;
}

int TTable::count(const Cond& extra)
{
    std::vector<const QVariant*> binds;
    const QString sql = QStringLiteral("SELECT count(*)") + m_from + where(extra, binds);
    engine::CachedStatement st(*m_db, sql.toUtf8(), TableName);
    int n = 1;
    for (const QVariant* v : binds)
        st.bind(n++, *v);
    return st.step() ? sqlite3_column_int(st.get(), 0) : 0;
}

// Reads a single row by its number. With inRange false the linked range is switched off for this
// one query and put back even after an error. out is left alone when there is no such row.
bool TTable::readRow(qint64 rowid, Row& out, bool inRange)
{
    const bool ranged = m_rangeOn;
    if (!inRange)
        m_rangeOn = false;
    std::vector<Row> rows;
    try {
        select(Cond{QStringLiteral("rowid = ?"), {rowid}}, false, 1, -1, rows);
    } catch (...) {
        m_rangeOn = ranged;
        throw;
    }
    m_rangeOn = ranged;
    if (rows.empty())
        return false;
    out = std::move(rows.front());
    return true;
}

// Makes row the whole window with both ends unknown, so the next move fetches its neighbours in
// the present order. It is taken by value because callers pass m_rows[m_cur], which clear() would
// destroy under a reference.
void TTable::standOn(Row row)
{
    m_rows.clear();
    m_rows.push_back(std::move(row));
    m_cur = 0;
    m_headKnown = false;
    m_tailKnown = false;
    m_recNo = 0;
}

// Puts the cursor on the row after the removed one, else on the one before, else on none. gone
// need not exist in the table any more, as only its key values and number are compared.
void TTable::standAfterRemoval(const Row& gone)
{
    const int recNo = m_recNo;
    std::vector<Row> rows = fetch(false, &gone, kBatch);
    if (!rows.empty()) {
        const bool tail = int(rows.size()) < kBatch;
        m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        m_cur = 0;
        m_headKnown = false;
        m_tailKnown = tail;
        m_recNo = recNo; // the next row takes the removed row's place
        return;
    }
    rows = fetch(true, &gone, kBatch);
    if (!rows.empty()) {
        const bool head = int(rows.size()) < kBatch;
        std::reverse(rows.begin(), rows.end());
        m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        m_cur = int(m_rows.size()) - 1;
        m_headKnown = head;
        m_tailKnown = true;
        m_recNo = recNo > 1 ? recNo - 1 : 0;
        return;
    }
    m_rows.clear();
    m_cur = -1;
    m_headKnown = m_tailKnown = true;
    m_recNo = 0;
}

// Drops what was counted or paged under the former rows, order or range. The window and m_recNo
// are left to the caller.
void TTable::invalidate()
{
    m_recordCount = -1;
    m_pages.clear();
    m_pageOrder.clear();
}

// Drops rows from the end farther from the cursor, so the current row stays. The flag for that end
// is cleared, as the window no longer reaches it.
void TTable::trimWindow()
{
    while (int(m_rows.size()) > kMaxWindow) {
        if (m_cur > int(m_rows.size()) / 2) {
            m_rows.pop_front();
            --m_cur;
            m_headKnown = false;
        } else {
            m_rows.pop_back();
            m_tailKnown = false;
        }
    }
}

// ---- the cursor ----

void TTable::InternalOpen()
{
    const TableDef* def = resolve();
    if (!def)
        throw vcl::EDatabaseError(QStringLiteral("Table does not exist: ") + TableName);
    TDatabase* db = FindDatabase(DatabaseName);
    if (!db->TableExists(def->Name))
        throw vcl::EDatabaseError(QStringLiteral("Table does not exist: ") + TableName);
    m_def = def;
    m_db = db;
    BindFields(fieldDefs(def));
    try {
        setupOrder();
        buildStatements();
        m_rangeValues.clear();
        m_rangeOn = false;
        const QStringList masters = splitNames(MasterFields);
        // Comes after setupOrder(), because the master fields are matched with m_keyFields. A
        // master without a current row still turns the range on, with nulls, so the table opens
        // empty instead of showing every row.
        if (MasterSource.get() && !masters.isEmpty()) {
            if (masters.size() > int(m_keyFields.size()))
                throw vcl::EDatabaseError(QStringLiteral("Master fields '%1' do not match the index of %2")
                                              .arg(MasterFields.get(), TableName));
            TDataSet* master = m_masterLink->DataSet();
            const bool live = master && m_masterLink->Active() && !master->IsEmpty();
            for (const QString& name : masters)
                m_rangeValues.push_back(live ? master->FieldByName(name)->Value() : QVariant());
            m_rangeOn = true;
        }
        invalidate();
        InternalFirst();
    } catch (...) {
        // The table is attached only after a successful opening, so there is nothing to detach
        // here.
        m_db = nullptr;
        m_rows.clear();
        m_cur = -1;
        throw;
    }
    m_db->Attach(this);
}

void TTable::InternalClose()
{
    m_rows.clear();
    m_cur = -1;
    m_recNo = 0;
    invalidate();
    if (m_db)
        m_db->Detach(this);
    m_db = nullptr;
}

void TTable::InternalFirst()
{
    std::vector<Row> rows = fetch(false, nullptr, kBatch);
    const int n = int(rows.size());
    m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    m_cur = n ? 0 : -1;
    m_headKnown = true;
    m_tailKnown = n < kBatch;
    m_recNo = n ? 1 : 0;
    // An empty first batch already answers the count, which saves a query.
    if (!n)
        m_recordCount = 0;
}

void TTable::InternalLast()
{
    std::vector<Row> rows = fetch(true, nullptr, kBatch);
    const int n = int(rows.size());
    std::reverse(rows.begin(), rows.end());
    m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    m_cur = n - 1;
    m_tailKnown = true;
    m_headKnown = n < kBatch;
    // The last row's number is n when the whole range fits into the batch, else the record count
    // if that is known, else 0 for InternalRecNo() to work out.
    m_recNo = !n ? 0 : m_headKnown ? n : (m_recordCount >= 0 ? m_recordCount : 0);
}

// Moves inside the window first and fetches beyond it as needed; the result is the signed distance
// really moved. With 10 rows ahead, a move by 100 takes those 10, fetches 90 more and goes on.
int TTable::InternalMoveBy(int distance)
{
    if (m_cur < 0)
        return 0;
    int moved = 0;
    while (distance > 0) {
        const int ahead = int(m_rows.size()) - 1 - m_cur;
        if (ahead > 0) {
            const int s = std::min(ahead, distance);
            m_cur += s;
            distance -= s;
            moved += s;
            continue;
        }
        if (m_tailKnown)
            break;
        const int want = std::clamp(distance, kBatch, kMaxStep);
        std::vector<Row> rows = fetch(false, &m_rows.back(), want);
        // Set before trimWindow(), which clears it again if it drops rows from that end.
        if (int(rows.size()) < want)
            m_tailKnown = true;
        if (rows.empty())
            break;
        for (Row& r : rows)
            m_rows.push_back(std::move(r));
        trimWindow();
    }
    while (distance < 0) {
        if (m_cur > 0) {
            const int s = std::min(m_cur, -distance);
            m_cur -= s;
            distance += s;
            moved -= s;
            continue;
        }
        if (m_headKnown)
            break;
        const int want = std::clamp(-distance, kBatch, kMaxStep);
        std::vector<Row> rows = fetch(true, &m_rows.front(), want);
        if (int(rows.size()) < want)
            m_headKnown = true;
        if (rows.empty())
            break;
        // The nearest row comes first, so pushing them to the front one by one restores the order.
        // m_cur then shifts by their number to stay on its row.
        for (Row& r : rows)
            m_rows.push_front(std::move(r));
        m_cur += int(rows.size());
        trimWindow();
    }
    if (m_recNo > 0)
        m_recNo += moved;
    return moved;
}

const std::vector<QVariant>* TTable::CurrentValues() const
{
    return m_cur >= 0 ? &m_rows[m_cur].values : nullptr;
}

// ---- changing rows ----

void TTable::InternalEdit()
{
    // Another view of the table may have changed the row since it was read.
    Row fresh;
    // Read without the linked range, so a row whose key was changed elsewhere is still found and
    // only a deleted one raises.
    if (!readRow(m_rows[m_cur].rowid, fresh, false))
        Error(QStringLiteral("Record not found"));
    m_rows[m_cur].values = std::move(fresh.values);
}

void TTable::InternalInitRecord(std::vector<QVariant>& values)
{
    // A new row of a linked table belongs to the master's current row.
    if (!m_rangeOn || !m_masterLink->Active())
        return;
    for (size_t i = 0; i < m_rangeValues.size(); ++i) {
        try {
            values[m_keyFields[i]] = Fields(m_keyFields[i])->Normalize(m_rangeValues[i]);
        } catch (const vcl::EDatabaseError&) {
            // A master value the field cannot hold stays blank; storing the row then says why.
        }
    }
}

void TTable::InternalPost(bool inserting, std::vector<QVariant>& values, const std::vector<bool>& changed)
{
    const int rowIdField = m_def->RowIdField();
    if (inserting) {
        {
            engine::CachedStatement st(*m_db, m_insertSql, TableName);
            for (int i = 0; i < int(values.size()); ++i)
                st.bind(i + 1, values[i]);
            st.run();
        }
        const qint64 rowid = sqlite3_last_insert_rowid(m_db->Handle());
        if (rowIdField >= 0)
            values[rowIdField] = int(rowid); // an assigned key is readable at once
        invalidate();
        // The new row may belong anywhere in the order, so the window starts over from it.
        standOn(Row{rowid, values});
        return;
    }
    const Row current = m_rows[m_cur];
    qint64 rowid = current.rowid;
    QStringList sets;
    std::vector<int> fields;
    for (int i = 0; i < int(values.size()); ++i)
        if (i < int(changed.size()) && changed[i]) {
            sets << column(i) + QStringLiteral(" = ?");
            fields.push_back(i);
        }
    if (!sets.isEmpty()) {
        const QString sql = QStringLiteral("UPDATE ") + QuoteIdentifier(m_def->Name) + QStringLiteral(" SET ") +
                            sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?");
        engine::CachedStatement st(*m_db, sql.toUtf8(), TableName);
        int n = 1;
        for (int i : fields)
            st.bind(n++, values[i]);
        st.bind(n, rowid);
        st.run();
        if (st.changes() == 0)
            Error(QStringLiteral("Record not found"));
        // A changed row number is the row's new address. The window has to carry it, or the next
        // write would not find the row.
        if (rowIdField >= 0 && changed[rowIdField])
            rowid = values[rowIdField].toLongLong();
    }
    invalidate();
    standOn(Row{rowid, values});
}

void TTable::InternalDelete()
{
    // A copy, because standAfterRemoval() seeks from this key while it replaces m_rows.
    const Row gone = m_rows[m_cur];
    {
        const QString sql = QStringLiteral("DELETE") + m_from + QStringLiteral(" WHERE rowid = ?");
        engine::CachedStatement st(*m_db, sql.toUtf8(), TableName);
        st.bind(1, gone.rowid);
        st.run();
    }
    // Kept aside because invalidate() forgets it; a known count is simply one lower, without
    // counting again.
    const int count = m_recordCount;
    invalidate();
    standAfterRemoval(gone);
    if (count > 0)
        m_recordCount = count - 1;
}

void TTable::InternalRefresh()
{
    invalidate();
    if (m_cur < 0) {
        InternalFirst();
        return;
    }
    const Row current = m_rows[m_cur];
    Row fresh;
    // A row that has left the linked range counts as removed too, and the cursor goes to its
    // neighbour.
    if (readRow(current.rowid, fresh, true))
        standOn(std::move(fresh));
    else
        standAfterRemoval(current);
    m_recNo = 0;
}

// ---- positions ----

int TTable::InternalRecordCount()
{
    if (m_recordCount < 0)
        m_recordCount = count(Cond{});
    return m_recordCount;
}

int TTable::InternalRecNo()
{
    if (m_cur < 0)
        return 0;
    if (m_recNo > 0)
        return m_recNo;
    if (m_headKnown) {
        m_recNo = m_cur + 1;
        return m_recNo;
    }
    // Counts the rows in front of the current one. With 3 blank keys and 4 smaller ones before it,
    // its number is 8.
    int before = 0;
    for (const Cond& c : seekAfter(m_rows[m_cur], true))
        before += count(c);
    m_recNo = before + 1;
    return m_recNo;
}

void TTable::InternalSetRecNo(int recNo)
{
    if (recNo < 1)
        recNo = 1;
    // A near target is reached by moving from the current row; a far one, or a start with no known
    // number, by an offset. A number past the end lands on the last row.
    if (m_cur >= 0 && m_recNo > 0 && std::abs(recNo - m_recNo) <= kMaxStep) {
        InternalMoveBy(recNo - m_recNo);
        return;
    }
    std::vector<Row> rows;
    select(Cond{}, false, kBatch, recNo - 1, rows);
    if (rows.empty()) {
        InternalLast();
        return;
    }
    const int n = int(rows.size());
    m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    m_cur = 0;
    m_recNo = recNo;
    m_headKnown = recNo == 1;
    m_tailKnown = n < kBatch;
}

qint64 TTable::InternalBookmark()
{
    return m_rows[m_cur].rowid;
}

bool TTable::InternalGotoBookmark(qint64 value)
{
    Row r;
    if (!readRow(value, r, true))
        return false;
    standOn(std::move(r));
    return true;
}

bool TTable::InternalBookmarkValid(qint64 value)
{
    Row r;
    return readRow(value, r, true);
}

QVariant TTable::InternalValueAt(int recNo, int fieldIndex)
{
    if (m_cur >= 0 && m_recNo == recNo)
        return m_rows[m_cur].values[fieldIndex];
    // recNo 130 is index 129, which lies in page 2 at offset 1.
    const int index = recNo - 1;
    const int page = index / kPageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        std::vector<Row> rows;
        auto before = m_pages.constFind(page - 1);
        auto after = m_pages.constFind(page + 1);
        // A neighbouring page gives a row to seek from, which spares SQLite stepping over all the
        // rows of an offset. The page before has to be full, since a short one was the end of the
        // table.
        if (before != m_pages.constEnd() && int(before->size()) == kPageSize) {
            rows = fetch(false, &before->back(), kPageSize);
        } else if (after != m_pages.constEnd() && !after->empty() && page >= 0) {
            rows = fetch(true, &after->front(), kPageSize);
            std::reverse(rows.begin(), rows.end());
        } else {
            select(Cond{}, false, kPageSize, page * kPageSize, rows);
        }
        it = m_pages.insert(page, std::move(rows));
        m_pageOrder.push_back(page);
        // The page added first goes first. The new one stands at the back and stays; it is looked
        // up again because removing a page may invalidate the iterator.
        if (int(m_pageOrder.size()) > kMaxPages) {
            m_pages.remove(m_pageOrder.front());
            m_pageOrder.pop_front();
            it = m_pages.find(page);
        }
    }
    const int offset = index % kPageSize;
    return offset < int(it->size()) ? (*it)[offset].values[fieldIndex] : QVariant();
}

// ---- following a master ----

bool TTable::isMasterField(const TField* field) const
{
    if (field->DataSet() != m_masterLink->DataSet())
        return false;
    for (const QString& n : splitNames(MasterFields))
        if (n.compare(field->FieldName(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TTable::masterSourceChanged()
{
    m_settingMaster = true;
    m_masterLink->SetDataSource(MasterSource.get());
    m_settingMaster = false;
    if (!Active())
        return;
    if (!MasterSource.get()) {
        // Detached: the table holds every row again and stays on the row it was on.
        if (!m_rangeOn)
            return;
        m_rangeOn = false;
        m_rangeValues.clear();
        invalidate();
        if (m_cur >= 0)
            standOn(m_rows[m_cur]);
        else
            InternalFirst();
        RowsChanged();
        DataEvent(TDataEvent::DataSetChange);
        return;
    }
    if (m_masterLink->Active())
        masterChanged();
}

std::vector<QVariant> TTable::masterValues() const
{
    // Value i belongs to key field i, so more master fields than key fields cannot be matched. A
    // master without a row gives nulls; no master fields give an empty list, with which
    // masterChanged() turns the range off.
    const QStringList masters = splitNames(MasterFields);
    std::vector<QVariant> values;
    if (!masters.isEmpty()) {
        if (masters.size() > int(m_keyFields.size()))
            throw vcl::EDatabaseError(
                QStringLiteral("Master fields '%1' do not match the index of %2").arg(MasterFields.get(), TableName));
        TDataSet* master = m_masterLink->DataSet();
        const bool live = master && !master->IsEmpty();
        for (const QString& name : masters)
            values.push_back(live ? master->FieldByName(name)->Value() : QVariant());
    }
    return values;
}

void TTable::masterChanged()
{
    if (!Active() || !m_masterLink->Active())
        return;
    // This call and masterValues() can raise, so both come before the range is touched.
    CheckBrowseMode();
    std::vector<QVariant> values = masterValues();
    m_rangeOn = !values.empty();
    m_rangeValues = std::move(values);
    invalidate();
    RowsChanged();
    First();
}

void TTable::indexChanged(bool byName)
{
    // The two properties exclude each other: giving one a value empties the other, while emptying
    // one leaves the other alone.
    TProperty<QString>& self = byName ? IndexName : IndexFieldNames;
    TProperty<QString>& other = byName ? IndexFieldNames : IndexName;
    const QString otherBefore = other.get();
    if (!self.get().isEmpty())
        other.setQuietly(QString());
    if (!Active())
        return;
    try {
        CheckBrowseMode();
        setupOrder();
    } catch (...) {
        // The other property gets its value back, since the former order is still in force.
        other.setQuietly(otherBefore);
        throw;
    }
    // The master values now apply to other key fields, so the range is set up again and the cursor
    // goes to its first row.
    if (m_rangeOn && m_masterLink->Active()) {
        masterChanged();
        return;
    }
    invalidate();
    if (m_cur >= 0)
        standOn(m_rows[m_cur]);
    RowsChanged();
    DataEvent(TDataEvent::DataSetChange);
}

// ---- key lookup ----

bool TTable::FindKey(const QVariantList& keyValues)
{
    CheckActive();
    if (keyValues.isEmpty())
        return false;
    if (keyValues.size() > int(m_keyFields.size()))
        Error(QStringLiteral("Too many key values for the index of %1").arg(TableName));
    bool found = false;
    Reposition([&] {
        Cond c;
        QStringList parts;
        for (int i = 0; i < keyValues.size(); ++i) {
            const int f = m_keyFields[i];
            const QVariant v = Fields(f)->Normalize(keyValues[i]);
            if (isNull(v)) {
                parts << keyColumn(f) + QStringLiteral(" IS NULL");
            } else {
                parts << keyColumn(f) + QStringLiteral(" = ") + keyMark(f);
                c.binds.push_back(v);
            }
        }
        c.sql = parts.join(QStringLiteral(" AND "));
        std::vector<Row> rows;
        select(c, false, 1, -1, rows);
        if (rows.empty())
            return false;
        standOn(std::move(rows.front()));
        found = true;
        return true;
    });
    return found;
}

} // namespace db
