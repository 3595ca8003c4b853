/*
 * Runs one SQL text as a data set whose rows are read from SQLite only as far as they are needed.
 * Opening translates and compiles the text, binds the parameters and fetches the first row. A
 * query that can go backwards keeps a window of rows around the current one and puts the others in
 * a temporary file, while a forward-only one overwrites a single row. Rows of a live result carry
 * their rowid, by which posts, deletes and bookmarks find them. A link to the parameter source
 * runs the query again when that source moves.
 */
#include "query.h"

#include "database.h"
#include "datasource.h"
#include "engine.h"
#include "vcl/exceptions.h"

#include <QDataStream>
#include <QDir>

#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace db {

namespace {

// Rows held in memory around the current one; the others live in the spill file.
constexpr int kWindow = 1024;
// Records per block of the spill file: a row is read back with its block.
constexpr int kBlock = 64;
// Spilled records gather in memory up to 65536 bytes before they are written. The size is checked
// before a record is added, so the buffer may run past this by one record.
constexpr qint64 kSpillBuffer = 1 << 16;

// A value in the spill file: a tag and its bytes, read back as the same QVariant.
enum SpillTag : char { tInvalid, tInt, tLongLong, tDouble, tFalse, tTrue, tString, tNullString, tBytes, tOther };

// Writes the bytes as they lie in memory, which is enough because the same process reads them
// back.
template <typename T> void put(std::string& out, const T& v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Copies with memcpy because values follow each other without padding and p may not be aligned for
// T. Nothing checks the end of the buffer: values must be read in exactly the order and types they
// were put.
template <typename T> T get(const char*& p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// The layout here is shared with getValue and skipValue, so a new tag has to be added to all
// three. An Int takes 5 bytes, a tag and 4 of value; the string "ab" takes 9, a tag, a 4-byte
// length and two UTF-16 units; a bool is its tag alone.
void putValue(std::string& out, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: out.push_back(char(tInvalid)); return;
    case QMetaType::Int: out.push_back(char(tInt)); put(out, v.toInt()); return;
    case QMetaType::LongLong: out.push_back(char(tLongLong)); put(out, v.toLongLong()); return;
    case QMetaType::Double: out.push_back(char(tDouble)); put(out, v.toDouble()); return;
    case QMetaType::Bool: out.push_back(char(v.toBool() ? tTrue : tFalse)); return;
    case QMetaType::QString: {
        const QString& t = *static_cast<const QString*>(v.constData());
        // Qt tells a null string from an empty one, which a length of 0 alone would not.
        if (t.isNull()) {
            out.push_back(char(tNullString));
            return;
        }
        out.push_back(char(tString));
        put(out, qint32(t.size()));
        out.append(reinterpret_cast<const char*>(t.constData()), size_t(t.size()) * sizeof(QChar));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        out.push_back(char(tBytes));
        put(out, qint32(b.size()));
        out.append(b.constData(), size_t(b.size()));
        return;
    }
    // Other types go through QDataStream, with a length in front so that skipValue can pass them
    // without decoding.
    default: {
        QByteArray b;
        QDataStream stream(&b, QIODevice::WriteOnly);
        stream << v;
        out.push_back(char(tOther));
        put(out, qint32(b.size()));
        out.append(b.constData(), size_t(b.size()));
        return;
    }
    }
}

QVariant getValue(const char*& p)
{
    switch (SpillTag(*p++)) {
    case tInvalid: return QVariant();
    case tInt: return QVariant(get<int>(p));
    case tLongLong: return QVariant(get<qlonglong>(p));
    case tDouble: return QVariant(get<double>(p));
    case tFalse: return QVariant(false);
    case tTrue: return QVariant(true);
    case tNullString: return QVariant(QString());
    case tString: {
        const qint32 n = get<qint32>(p);
        QString t(reinterpret_cast<const QChar*>(p), n);
        p += n * qsizetype(sizeof(QChar));
        return QVariant(std::move(t));
    }
    case tBytes: {
        const qint32 n = get<qint32>(p);
        QByteArray b(p, n);
        p += n;
        return QVariant(std::move(b));
    }
    case tOther: {
        const qint32 n = get<qint32>(p);
        // Shares the caller's bytes instead of copying them; the stream that reads them ends with
        // this call.
        QByteArray b = QByteArray::fromRawData(p, n);
        p += n;
        QDataStream stream(b);
        QVariant v;
        stream >> v;
        return v;
    }
    }
    return QVariant();
}

// Steps over a value without making it.
void skipValue(const char*& p)
{
    switch (SpillTag(*p++)) {
    case tInt: p += sizeof(int); return;
    case tLongLong: p += sizeof(qlonglong); return;
    case tDouble: p += sizeof(double); return;
    // The right side is evaluated first (C++17), so get has already stepped over the length when
    // the length is added to p.
    case tString: p += get<qint32>(p) * qsizetype(sizeof(QChar)); return;
    case tBytes:
    // Tags that reach default have no bytes after them: invalid, false, true and the null string.
    case tOther: p += get<qint32>(p); return;
    default: return;
    }
}

} // namespace

// Ties the query to its DataSource: the query runs again when the source opens, moves to another
// record, or comes back with other parameter values.
class TQuery::ParamLink : public TDataLink {
public:
    explicit ParamLink(TQuery& query) : m_query(query) {}
    void ActiveChanged() override
    {
        if (Active())
            m_query.rerun();
    }
    void RecordChanged(TField* field) override
    {
        // A null field means the record as a whole; a change to a single field does not run the
        // query again.
        if (!field)
            m_query.rerun();
    }
    // Also what a source that ran again with its controls off sends: run again when the
    // parameters it fills have other values now.
    void LayoutChanged() override
    {
        if (m_query.sourceValuesChanged())
            m_query.rerun();
    }

protected:
    // Set quietly, since an ordinary assignment would react by calling SetDataSource on this link
    // while the source is going away.
    void DataSourceDestroyed() override { m_query.DataSource.setQuietly(nullptr); }

private:
    TQuery& m_query;
};

// The reaction of DataSource uses m_link, yet TProperty calls it on assignment only and not while
// being constructed, so the link may be made afterwards.
TQuery::TQuery(QObject* parent)
    : TDataSet(parent), DataSource([this] { m_link->SetDataSource(DataSource.get()); }, nullptr),
      m_link(std::make_unique<ParamLink>(*this))
{
}

TQuery::~TQuery()
{
    Destroying();
    // The link refers back to this query, so it goes while the query is still whole.
    m_link.reset();
    // The spill file has no name any more, so closing it also frees its space.
    if (m_spillFd >= 0)
        ::close(m_spillFd);
}

// ---- statement and parameters ----

void TQuery::syncSql()
{
    // Brings m_tr and the parameter list in line with the current text. Whatever reads parameters
    // calls this first; it costs one comparison while the text stays the same.
    const QString t = text();
    if (m_parsed && t == m_parsedText)
        return;
    TranslatedSql tr = TranslateSql(t);
    std::vector<std::unique_ptr<TParam>> params;
    for (const QString& name : tr.Params) {
        auto p = std::make_unique<TParam>(name);
        // A parameter of the same name keeps its value across a new text.
        for (auto& old : m_params)
            if (!name.isEmpty() && old && old->Name().compare(name, Qt::CaseInsensitive) == 0) {
                // Leaves a null in the old list, which the test above skips, so one old parameter
                // is not handed out twice. The object itself is kept, so pointers to it stay good,
                // while parameters that the new text lacks are destroyed below.
                p = std::move(old);
                break;
            }
        params.push_back(std::move(p));
    }
    m_params = std::move(params);
    m_tr = std::move(tr);
    m_parsedText = t;
    m_parsed = true;
    // A statement of the former text is of no more use, but an open cursor is still stepping it
    // and keeps it until it closes.
    if (m_stmt && !Active() && m_compiledText != t)
        finalize();
}

// True only after Prepare, not for a statement that was compiled just to open or execute.
// InternalClose decides by this whether to keep the statement.
bool TQuery::Prepared() const
{
    return m_stmt && m_explicitPrepare && m_compiledText == text();
}

void TQuery::Prepare()
{
    syncSql();
    if (Prepared())
        return;
    // compile drops the present statement, which an open cursor would still be reading.
    CheckInactive();
    compile();
    m_explicitPrepare = true;
}

void TQuery::Unprepare()
{
    Close();
    finalize();
}

// Makes the statement from m_tr, so syncSql must have run before, and then works out the fields of
// its columns. Any former statement is gone even when the new text fails to compile.
void TQuery::compile()
{
    finalize();
    TDatabase* db = FindDatabase(DatabaseName);
    m_table = m_tr.SingleTable ? FindTable(m_tr.Table) : nullptr;
    // Only a statement on a single table of the catalogue can be written through. It gets the
    // rowid as an extra first column, which is why its fields start at column 1.
    m_live = RequestLive && m_table;
    QString sql = m_live ? WithRowIdColumn(m_tr) : m_tr.Text;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* stmt = nullptr;
    const int rc =
        sqlite3_prepare_v3(db->Handle(), utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK)
        engine::RaisePrepare(db->Handle(), rc, m_tr.FirstTable);
    // SQLite accepts a text of blanks or comments alone and hands back no statement.
    if (!stmt)
        throw vcl::EDatabaseError(QStringLiteral("Invalid SQL statement: the text holds no statement"));
    QString rest = tail ? QString::fromUtf8(tail).trimmed() : QString();
    // SQLite compiles the first statement and points tail behind it. "SELECT 1;;" leaves ";",
    // which is stripped; "SELECT 1; SELECT 2" leaves a second statement and is refused.
    while (rest.startsWith(QLatin1Char(';')))
        rest = rest.mid(1).trimmed();
    if (!rest.isEmpty()) {
        // The statement is not yet in m_stmt, so finalize would not find it.
        sqlite3_finalize(stmt);
        throw vcl::EDatabaseError(QStringLiteral("Invalid SQL statement: only one statement may be given"));
    }
    // Stored only after the checks above have passed, so a refused text leaves no statement
    // behind.
    m_db = db;
    m_stmt = stmt;
    m_compiledText = text();
    m_compiledLive = RequestLive;
    m_db->Attach(this);

    // Fields: from the table catalogue where a column is a field of a known table, else from
    // the values themselves.
    m_firstColumn = m_live ? 1 : 0;
    const int columns = sqlite3_column_count(stmt);
    std::vector<FieldDef> defs;
    std::vector<bool> readOnly;
    m_origin.clear();
    m_types.clear();
    // fetchOne lays these out again from the new column types at the first row.
    m_textFields.clear();
    m_spans.clear();
    m_pending = false;
    for (int c = m_firstColumn; c < columns; ++c) {
        QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        const QString base = name;
        // Field names must differ without regard to case. Three columns called ID become ID, ID_1
        // and ID_2.
        for (int n = 1;; ++n) {
            const bool taken = std::any_of(defs.begin(), defs.end(), [&](const FieldDef& d) {
                return d.Name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!taken)
                break;
            name = base + QLatin1Char('_') + QString::number(n);
        }
        FieldDef def{name, ftUnknown, 0, false, false};
        int origin = -1;
        // SQLite names no table for an expression such as count(*). Such a column stays ftUnknown
        // until fetchOne sees a value in it.
        const char* table = sqlite3_column_table_name(stmt, c);
        const char* column = sqlite3_column_origin_name(stmt, c);
        if (table && column) {
            if (const TableDef* t = FindTable(QString::fromUtf8(table))) {
                const int f = t->FieldIndex(QString::fromUtf8(column));
                if (f >= 0) {
                    def = t->Fields[f];
                    def.Name = name;
                    // The index of the catalogue field this column is written to. It stays -1 for
                    // columns that cannot be written, and those become read-only fields.
                    if (m_live && t == m_table)
                        origin = f;
                }
            }
        }
        // A field that is not written must not demand a value when a record is posted.
        if (origin < 0)
            def.Required = false;
        defs.push_back(def);
        readOnly.push_back(origin < 0);
        m_origin.push_back(origin);
        m_types.push_back(def.DataType);
    }
    BindFields(defs, readOnly);
}

// May be called when there is no statement. While the query is active it stays attached to its
// database.
void TQuery::finalize()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_compiledText.clear();
    m_explicitPrepare = false;
    if (m_db && !Active()) {
        m_db->Detach(this);
        m_db = nullptr;
    }
}

// Lets go of the database even while the query is active, where finalize alone would stay
// attached.
void TQuery::ReleaseResources()
{
    finalize();
    if (m_db)
        m_db->Detach(this);
    m_db = nullptr;
}

TParam* TQuery::FindParam(const QString& name)
{
    syncSql();
    for (auto& p : m_params)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam* TQuery::ParamByName(const QString& name)
{
    TParam* p = FindParam(name);
    if (!p)
        Error(QStringLiteral("Parameter '%1' not found").arg(name));
    return p;
}

std::vector<TParam*> TQuery::Params()
{
    syncSql();
    std::vector<TParam*> out;
    for (auto& p : m_params)
        out.push_back(p.get());
    return out;
}

int TQuery::ParamCount()
{
    syncSql();
    return int(m_params.size());
}

// Fills the placeholders in order. A value set on the parameter goes before the source's field of
// the same name. The values are kept in m_boundValues, for sourceValuesChanged to compare and for
// InternalRecordCount to bind again.
void TQuery::bindParams(sqlite3_stmt* stmt)
{
    // SQLite refuses to bind to a statement in the middle of a run, and a reset alone would keep
    // the former values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    m_boundValues.clear();
    TDataSet* master = m_link->DataSet();
    // A query cannot take parameters from its own rows.
    if (master == this)
        master = nullptr;
    for (int i = 0; i < int(m_params.size()); ++i) {
        TParam* p = m_params[i].get();
        QVariant v;
        if (p->Bound()) {
            v = p->Value();
        } else {
            TField* f = master && !p->Name().isEmpty() ? master->FindField(p->Name()) : nullptr;
            if (!f)
                Error(QStringLiteral("No value for parameter '%1'").arg(p->Name()));
            // A closed or empty source leaves v an empty QVariant instead of raising, so the query
            // still runs.
            if (master->Active() && !master->IsEmpty())
                v = f->Value();
        }
        // SQLite counts placeholders from 1.
        engine::Bind(stmt, i + 1, v);
        m_boundValues.push_back(v);
    }
}

// Works out each value as bindParams does, with an empty QVariant for a closed or empty source. If
// the two differed, the query would run again for nothing or miss a change. Parameters with a
// value of their own do not follow the source and are passed over.
bool TQuery::sourceValuesChanged()
{
    TDataSet* master = m_link->DataSet();
    if (!Active() || !master || master == this)
        return false;
    const bool live = master->Active() && !master->IsEmpty();
    for (int i = 0; i < int(m_params.size()) && i < int(m_boundValues.size()); ++i) {
        const TParam* p = m_params[i].get();
        if (p->Bound() || p->Name().isEmpty())
            continue;
        const TField* f = master->FindField(p->Name());
        if (f && (live ? f->Value() : QVariant()) != m_boundValues[i])
            return true;
    }
    return false;
}

// Runs the statement to its end without opening a cursor. A statement that already fits the text
// is used and kept; one compiled here is dropped again, also when the run fails.
void TQuery::ExecSQL()
{
    CheckInactive();
    syncSql();
    const bool temporary = !(m_stmt && m_compiledText == text());
    if (temporary)
        compile();
    try {
        bindParams(m_stmt);
        int rc;
        // Rows the statement may return are stepped over; it is complete only at SQLITE_DONE.
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            sqlite3* h = sqlite3_db_handle(m_stmt);
            // Read before the reset, while it still tells of the failed step.
            const int ext = sqlite3_extended_errcode(h);
            sqlite3_reset(m_stmt);
            engine::Raise(h, ext, m_tr.FirstTable);
        }
        // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE, so after a SELECT
        // it would report an earlier statement.
        m_rowsAffected = m_tr.Verb == QLatin1String("SELECT") ? 0 : sqlite3_changes(sqlite3_db_handle(m_stmt));
        sqlite3_reset(m_stmt);
    } catch (...) {
        if (temporary)
            finalize();
        throw;
    }
    if (temporary)
        finalize();
}

// ---- the cursor ----

void TQuery::InternalOpen()
{
    syncSql();
    // RequestLive counts as well as the text, because a live statement has the extra rowid column.
    if (!m_stmt || m_compiledText != text() || m_compiledLive != RequestLive) {
        // compile clears the flag through finalize, so it is remembered here. Otherwise a prepared
        // query opened with another RequestLive would lose its statement on closing.
        const bool keep = m_explicitPrepare && m_compiledText == text();
        compile();
        m_explicitPrepare = keep;
    }
    try {
        // A statement such as UPDATE has no columns at all and can only be executed.
        if (sqlite3_column_count(m_stmt) <= m_firstColumn)
            Error(QStringLiteral("The statement returns no rows; run it with ExecSQL"));
        start();
    } catch (...) {
        if (!m_explicitPrepare)
            finalize();
        throw;
    }
}

// Runs the statement from its beginning, for opening and for InternalRefresh on an open cursor.
// m_done has to be false before fetchOne, which returns at once otherwise. An m_recordCount of -1
// means not counted yet.
void TQuery::start()
{
    bindParams(m_stmt);
    resetRows();
    m_seen.clear();
    m_pending = false;
    m_cur = -1;
    m_done = false;
    m_position = 0;
    m_recordCount = -1;
    if (fetchOne()) {
        m_cur = 0;
        m_position = 1;
    }
}

void TQuery::InternalClose()
{
    m_pending = false;
    resetRows();
    m_seen.clear();
    m_cur = -1;
    m_done = true;
    m_position = 0;
    if (m_stmt)
        sqlite3_reset(m_stmt); // lets go of the read snapshot
    // A prepared query keeps its statement for the next run.
    if (!Prepared())
        finalize();
}

// Texts may stay raw UTF-8 only where a single row is held at a time, so that one buffer is
// enough, and where rows are not written back.
bool TQuery::holdsText() const
{
    return UniDirectional && !m_live;
}

// Turns one raw text of the current row into its QVariant the first time it is wanted, so columns
// nobody reads are not converted. The loaded mark holds for one row; fetchOne clears it.
void TQuery::LoadFieldValue(int fieldIndex) const
{
    if (!m_pending || m_rows.empty())
        return;
    auto& values = const_cast<std::vector<QVariant>&>(m_rows.back().values);
    for (const TextSpan& t : m_spans)
        if (t.field == fieldIndex && !t.loaded) {
            values[t.field] =
                t.size < 0 ? QVariant() : QVariant(QString::fromUtf8(m_text.constData() + t.offset, t.size));
            t.loaded = true;
        }
}

// Gives a text without making a QString of it. The view points into m_text and lasts until the
// next row is fetched. False means that the caller has to use the field's QVariant instead; a NULL
// gives true and a view without data.
bool TQuery::InternalFieldText(int fieldIndex, QByteArrayView& text) const
{
    if (!holdsText() || m_cur < 0 || m_rows.empty() || m_spans.empty())
        return false;
    for (const TextSpan& t : m_spans) {
        if (t.field != fieldIndex)
            continue;
        const QByteArrayView bytes =
            t.size < 0 ? QByteArrayView() : QByteArrayView(m_text.constData() + t.offset, t.size);
        // Text that is no valid UTF-8 comes out as QString makes it (replacement characters),
        // and so does one that starts with a byte-order mark, which QString drops.
        if (t.valid < 0)
            t.valid = bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF") ? 1 : 0;
        if (t.valid == 0)
            return false;
        text = bytes;
        return true;
    }
    return false;
}

// Steps the statement to its next row and stores it; false at the end, and an error raises. After
// the end or an error m_done stops further stepping, since stepping a statement that was reset
// would run it again from the start.
bool TQuery::fetchOne()
{
    if (m_done || !m_stmt)
        return false;
    for (;;) {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            // A forward-only query fills its one row in place.
            Row fresh;
            const bool reuse = UniDirectional && m_rows.size() == 1;
            Row& r = reuse ? m_rows.front() : fresh;
            if (m_live) {
                r.rowid = sqlite3_column_int64(m_stmt, 0);
                // Rows written through this query are held already and may come round again in a
                // running scan; only those are looked up, so reading costs nothing extra.
                if (!m_seen.isEmpty() && m_seen.contains(r.rowid))
                    continue;
            }
            const int n = int(m_types.size());
            // Texts held as the engine's bytes once every column's type is known.
            const bool lazy = holdsText() && std::find(m_types.begin(), m_types.end(), ftUnknown) == m_types.end();
            if (lazy) {
                // Laid out at the first row, when the column types are known, and used for the
                // rows that follow.
                if (m_spans.empty() && m_textFields.empty()) {
                    for (int i = 0; i < n; ++i)
                        if (m_types[i] == ftString || m_types[i] == ftMemo)
                            m_textFields.push_back(i);
                    m_spans.resize(m_textFields.size());
                }
                // The row's texts lie one behind the other in this buffer: "ab" and "cde" get
                // offsets 0 and 2. Spans hold offsets and not pointers because appending may move
                // the buffer.
                m_text.resize(0);
                r.values.resize(n);
                std::size_t t = 0;
                for (int i = 0; i < n; ++i) {
                    const int col = i + m_firstColumn;
                    // m_textFields is in ascending order, so one counter keeps step with i.
                    if (t < m_textFields.size() && m_textFields[t] == i) {
                        TextSpan& span = m_spans[t++];
                        span.field = i;
                        span.valid = -1;
                        span.loaded = false;
                        if (sqlite3_column_type(m_stmt, col) == SQLITE_NULL) {
                            // A size of -1 marks NULL, apart from an empty text of size 0; the
                            // offset is not read then.
                            span.size = -1;
                            continue;
                        }
                        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
                        span.offset = int(m_text.size());
                        // Taken after sqlite3_column_text, whose conversion decides the length.
                        span.size = sqlite3_column_bytes(m_stmt, col);
                        m_text.append(p, span.size);
                        continue;
                    }
                    r.values[i] = engine::Column(m_stmt, col, m_types[i]);
                }
                m_pending = !m_spans.empty();
            } else {
                m_pending = false;
                r.values.resize(n);
                for (int i = 0; i < n; ++i) {
                    QVariant v = engine::Column(m_stmt, i + m_firstColumn, m_types[i]);
                    // A column without a catalogue type takes one from its first value that is not
                    // NULL, and later rows are read as that type. If the first value is the
                    // integer 3, the column is ftInteger from then on.
                    if (m_types[i] == ftUnknown && v.isValid()) {
                        switch (v.typeId()) {
                        case QMetaType::Int:
                        case QMetaType::LongLong:
                            m_types[i] = ftInteger;
                            break;
                        case QMetaType::Double:
                            m_types[i] = ftFloat;
                            break;
                        case QMetaType::QByteArray:
                            m_types[i] = ftMemo;
                            break;
                        default:
                            m_types[i] = ftString;
                            break;
                        }
                        SetFieldType(i, m_types[i], m_types[i] == ftString ? 255 : 0);
                        // Read again as the chosen type, so this row has the same form as those
                        // after it.
                        v = engine::Column(m_stmt, i + m_firstColumn, m_types[i]);
                    }
                    r.values[i] = std::move(v);
                }
            }
            // A reused row was filled where it stands.
            if (!reuse) {
                if (UniDirectional) {
                    m_rows.clear();
                    m_rows.push_back(std::move(fresh));
                } else {
                    acceptFetched(std::move(fresh));
                }
            }
            return true;
        }
        // Set before anything can raise, so a failed query is not stepped again.
        m_done = true;
        if (rc == SQLITE_DONE) {
            sqlite3_reset(m_stmt);
            return false;
        }
        sqlite3* h = sqlite3_db_handle(m_stmt);
        const int ext = sqlite3_extended_errcode(h);
        sqlite3_reset(m_stmt);
        engine::Raise(h, ext, m_tr.FirstTable);
    }
}

void TQuery::fetchAll()
{
    while (fetchOne()) {
    }
}

// Reads on until count rows are known; false when the result ends before that. fetchOne does not
// count m_known for a forward-only query, so the rows it holds are looked at instead.
bool TQuery::fetchTo(int count)
{
    if (UniDirectional) {
        while (int(m_rows.size()) < count)
            if (!fetchOne())
                return false;
        return true;
    }
    while (m_known < count)
        if (!fetchOne())
            return false;
    return true;
}

// ---- the window of rows ----

void TQuery::resetRows()
{
    // The known rows are, in order, the runs of m_front, the window m_rows and the runs of m_back.
    // m_base is the position of the window's first row, and a run names consecutive records of the
    // spill file.
    m_rows.clear();
    m_base = 0;
    m_known = 0;
    m_front.clear();
    m_back.clear();
    m_spillSize = 0;
    // Swapped and not cleared, to give the memory back as well.
    std::string().swap(m_spillBuffer);
    m_records = 0;
    m_blockStarts.clear();
    m_cachedBlock = -1;
    m_blockRows.clear();
    m_rowIdBlock = -1;
    m_blockRowIds.clear();
    m_found = {};
    // The file is emptied for the next run of the query. When that fails it is closed, and
    // canSpill opens a new one when needed.
    if (m_spillFd >= 0 && ::ftruncate(m_spillFd, 0) != 0) {
        ::close(m_spillFd);
        m_spillFd = -1;
    }
}

// A fetched row joins the window when the window reaches the end of the known rows, else it
// goes straight to the spill after them.
void TQuery::acceptFetched(Row&& row)
{
    ++m_known;
    if (m_back.empty()) {
        m_rows.push_back(std::move(row));
        trimWindow();
        return;
    }
    // Rows after the window are in the spill already, so putting this one into the window would
    // break the order.
    appendRun(m_back, spill(row), 1);
}

// Records that follow each other share a run, which keeps the lists short. To {10, 3}, records 10
// to 12, record 13 gives {10, 4}, while record 20 starts a run of its own.
void TQuery::appendRun(std::deque<Run>& runs, int record, int count)
{
    if (!runs.empty() && runs.back().record + runs.back().count == record)
        runs.back().count += count;
    else
        runs.push_back({record, count});
}

// The mirror of appendRun: record 9 put before {10, 3} gives {9, 4}.
void TQuery::prependRun(std::deque<Run>& runs, int record, int count)
{
    if (!runs.empty() && runs.front().record == record + count) {
        runs.front().record -= count;
        runs.front().count += count;
    } else {
        runs.push_front({record, count});
    }
}

// Takes rows from the end farther from the current row, so that row itself stays in the window.
// With 1025 rows from position 0 and the current row at 1024, 1024 is more than 512 and the first
// row goes.
void TQuery::trimWindow()
{
    while (int(m_rows.size()) > kWindow && canSpill()) {
        if (m_cur - m_base > int(m_rows.size()) / 2)
            dropFront();
        else
            dropBack();
    }
}

bool TQuery::canSpill()
{
    if (m_spillFd >= 0)
        return true;
    if (m_spillFailed)
        return false;
    // Removed at once, so it goes with the process whatever happens; only this user reads it.
    QByteArray path = QDir::toNativeSeparators(QDir::tempPath() + QStringLiteral("/vornalis-rows-XXXXXX")).toLocal8Bit();
    m_spillFd = ::mkostemp(path.data(), O_CLOEXEC); // not handed on to the programs started
    if (m_spillFd < 0) {
        // Without a spill file the rows stay in memory.
        m_spillFailed = true;
        return false;
    }
    ::unlink(path.constData());
    return true;
}

// Gives the row a record number and writes it only when it has none, so a row read back and left
// unchanged costs nothing to drop again. The row may be moved into the cache, so a caller must
// drop it afterwards.
int TQuery::spill(Row& row)
{
    if (row.record >= 0)
        return row.record;
    // Written out before the record is added, so a failing write leaves every record whole.
    if (qint64(m_spillBuffer.size()) >= kSpillBuffer)
        flushSpill();
    const int block = m_records / kBlock;
    if (m_spillBuffer.capacity() < size_t(kSpillBuffer))
        m_spillBuffer.reserve(size_t(kSpillBuffer) + 4096);
    // Records differ in length, so the start of each block is noted; record 64 opens block 1.
    if (m_records % kBlock == 0)
        m_blockStarts.push_back(m_spillSize + qint64(m_spillBuffer.size()));
    else if (block == m_rowIdBlock)
        m_rowIdBlock = -1; // it grows
    put(m_spillBuffer, row.rowid);
    for (const QVariant& v : row.values)
        putValue(m_spillBuffer, v);
    row.record = m_records++;
    // The block read back last follows the rows written after it, so rows read just after
    // they were fetched (a list read ahead of its current row) need not be read back.
    const int rec = row.record;
    // After a reset m_cachedBlock is -1, which counts as the block before block 0, so record 0
    // starts the cache.
    if (m_cachedBlock == block - 1 && rec % kBlock == 0) {
        m_cachedBlock = block;
        m_blockRows.clear();
    }
    // A cached block must hold all of its records; without this, record() would look past the end
    // of m_blockRows.
    if (m_cachedBlock == block)
        m_blockRows.push_back(std::move(row));
    return rec;
}

void TQuery::flushSpill()
{
    const char* p = m_spillBuffer.data();
    qint64 left = qint64(m_spillBuffer.size());
    while (left > 0) {
        // pwrite may take only part of the bytes, so the rest is tried again from the new end of
        // the file.
        const ssize_t n = ::pwrite(m_spillFd, p, size_t(left), m_spillSize);
        if (n <= 0) {
            // File and remaining buffer still join without a gap, so the block starts stay right
            // and a later attempt goes on from here.
            m_spillBuffer.erase(0, size_t(p - m_spillBuffer.data())); // what was written stays written
            throw vcl::EDatabaseError(QStringLiteral("Cannot write the temporary file of the rows read"));
        }
        p += n;
        left -= n;
        m_spillSize += n;
    }
    m_spillBuffer.clear(); // keeps its room
}

QByteArray TQuery::blockBytes(int block) const
{
    // A block ends where the next one starts, and the last one at the end of the buffer.
    const qint64 from = m_blockStarts[block];
    const qint64 to =
        block + 1 < int(m_blockStarts.size()) ? m_blockStarts[block + 1] : m_spillSize + qint64(m_spillBuffer.size());
    // From the file, and from the buffer what is not written yet.
    QByteArray bytes(to - from, Qt::Uninitialized);
    // With 1000 bytes in the file, a block from 900 to 1200 takes 100 from the file and 200 from
    // the start of the buffer. A block from 1100 on takes nothing from the file and starts at 100
    // in the buffer.
    const qint64 inFile = std::max<qint64>(0, std::min(to, m_spillSize) - from);
    qint64 done = 0;
    while (done < inFile) {
        const ssize_t n = ::pread(m_spillFd, bytes.data() + done, size_t(inFile - done), from + done);
        if (n <= 0)
            throw vcl::EDatabaseError(QStringLiteral("Cannot read the temporary file of the rows read"));
        done += n;
    }
    if (inFile < bytes.size()) {
        const qint64 at = std::max(from, m_spillSize) - m_spillSize;
        std::memcpy(bytes.data() + inFile, m_spillBuffer.data() + at, size_t(bytes.size() - inFile));
    }
    return bytes;
}

// Finds a spilled row by its record number, reading its whole block if that is not cached: record
// 130 is place 2 of block 2. The reference lasts only until another block is cached or a row is
// spilled, so callers copy what they keep.
const TQuery::Row& TQuery::record(int index)
{
    const int block = index / kBlock;
    if (block != m_cachedBlock) {
        const QByteArray bytes = blockBytes(block);
        const int n = std::min(kBlock, m_records - block * kBlock);
        // No block counts as cached while the rows are being replaced, so a failure halfway does
        // not leave a mixed block behind.
        m_cachedBlock = -1;
        m_blockRows.resize(n);
        const char* p = bytes.constData();
        const int fields = int(m_types.size());
        for (int i = 0; i < n; ++i) {
            Row& r = m_blockRows[i];
            r.rowid = get<qint64>(p);
            r.values.resize(fields);
            for (int f = 0; f < fields; ++f)
                r.values[f] = getValue(p);
            r.record = block * kBlock + i;
        }
        m_cachedBlock = block;
    }
    return m_blockRows[index % kBlock];
}

// Keeps a cache of its own, so findRow can go through many blocks without pushing out the rows in
// m_blockRows.
qint64 TQuery::recordRowId(int index)
{
    const int block = index / kBlock;
    if (block == m_cachedBlock)
        return m_blockRows[index % kBlock].rowid;
    if (block != m_rowIdBlock) {
        // Only the row numbers, for looking a row up: the values are stepped over.
        const QByteArray bytes = blockBytes(block);
        const int n = std::min(kBlock, m_records - block * kBlock);
        m_rowIdBlock = -1;
        m_blockRowIds.resize(n);
        const char* p = bytes.constData();
        const int fields = int(m_types.size());
        for (int i = 0; i < n; ++i) {
            m_blockRowIds[i] = get<qint64>(p);
            for (int f = 0; f < fields; ++f)
                skipValue(p);
        }
        m_rowIdBlock = block;
    }
    return m_blockRowIds[index % kBlock];
}

// Moves the window's first row to the end of the runs before it. m_base moves along, so every
// position keeps its row.
void TQuery::dropFront()
{
    appendRun(m_front, spill(m_rows.front()), 1);
    m_rows.pop_front();
    ++m_base;
}

// The last row becomes the first of the runs behind the window; m_base does not change.
void TQuery::dropBack()
{
    prependRun(m_back, spill(m_rows.back()), 1);
    m_rows.pop_back();
}

// The reverse of dropFront; m_front must not be empty.
void TQuery::takeFront()
{
    Run& run = m_front.back();
    // Worked out before the run may be removed, which ends the reference.
    const int rec = run.record + run.count - 1;
    if (--run.count == 0)
        m_front.pop_back();
    m_rows.push_front(record(rec));
    --m_base;
}

void TQuery::takeBack()
{
    Run& run = m_back.front();
    const int rec = run.record;
    ++run.record;
    if (--run.count == 0)
        m_back.pop_front();
    m_rows.push_back(record(rec));
}

// Makes a position the current row and brings the window to it. The position must be that of a
// known row, or -1 for none.
void TQuery::standAt(int position)
{
    m_cur = position;
    if (position < 0)
        return;
    if (position < m_base - kWindow || position >= windowEnd() + kWindow) {
        // Far away: the window goes to the spill as a whole, and the runs are moved over
        // without reading them.
        while (!m_rows.empty())
            dropFront();
        // The new window is to start half a window before the row. From a window of 0 to 1023 to
        // position 5000, m_base is 1024 once the rows are dropped, skip is 3464 and m_base ends at
        // 4488, so 513 rows are read back below.
        int skip = std::max(0, position - kWindow / 2) - m_base;
        while (skip > 0) {
            Run& run = m_back.front();
            const int n = std::min(skip, run.count);
            appendRun(m_front, run.record, n);
            run.record += n;
            run.count -= n;
            if (run.count == 0)
                m_back.pop_front();
            m_base += n;
            skip -= n;
        }
        // Going backwards, the ends of runs move over: 2 taken from {10, 3} are records 11 and 12.
        while (skip < 0) {
            Run& run = m_front.back();
            const int n = std::min(-skip, run.count);
            prependRun(m_back, run.record + run.count - n, n);
            run.count -= n;
            if (run.count == 0)
                m_front.pop_back();
            m_base -= n;
            skip += n;
        }
    }
    while (position < m_base)
        takeFront();
    while (position >= windowEnd())
        takeBack();
    // m_cur is the new position by now, so the rows that go are those far from it.
    trimWindow();
}

// Turns a position outside the window into a record number by walking the runs, counted from 0
// before the window and from its end behind it. With {0, 100} and {300, 50} in m_front, position
// 120 is record 320.
int TQuery::recordAt(int position) const
{
    const std::deque<Run>& runs = position < m_base ? m_front : m_back;
    int at = position < m_base ? position : position - windowEnd();
    for (const Run& run : runs) {
        if (at < run.count)
            return run.record + at;
        at -= run.count;
    }
    throw vcl::EDatabaseError(QStringLiteral("Record not found"));
}

// Looks at a row without moving the window or the current row. The reference lasts no longer than
// the window or the cached block stays as it is.
const TQuery::Row& TQuery::rowAt(int position)
{
    if (position >= m_base && position < windowEnd())
        return m_rows[position - m_base];
    return record(recordAt(position));
}

qint64 TQuery::rowIdAt(int position)
{
    if (position >= m_base && position < windowEnd())
        return m_rows[position - m_base].rowid;
    return recordRowId(recordAt(position));
}

void TQuery::CheckBackwards(bool moved)
{
    if (UniDirectional && moved)
        Error(QStringLiteral("Operation not allowed on a unidirectional dataset"));
}

void TQuery::InternalFirst()
{
    if (UniDirectional)
        return; // still on the first row, or CheckBackwards refused
    standAt(fetchTo(1) ? 0 : -1);
}

void TQuery::InternalLast()
{
    if (UniDirectional) {
        // The last row fetched stays in place when the result ends, so the query then stands on
        // it.
        while (fetchOne())
            ++m_position;
        return;
    }
    fetchAll();
    standAt(m_known - 1);
}

// Returns the steps really made, which are fewer at either end of the result.
int TQuery::InternalMoveBy(int distance)
{
    if (m_cur < 0)
        return 0;
    int moved = 0;
    if (UniDirectional) {
        while (distance > 0 && fetchOne()) {
            ++m_position;
            ++moved;
            --distance;
        }
        return moved;
    }
    // Limited so that target + 1 still fits an int: from row 5, a distance of INT_MAX gives
    // INT_MAX - 1.
    int target = distance > 0 ? m_cur + std::min(distance, INT_MAX - 1 - m_cur) : std::max(0, m_cur + distance);
    if (!fetchTo(target + 1))
        target = m_known - 1;
    moved = target - m_cur;
    standAt(target);
    return moved;
}

const std::vector<QVariant>* TQuery::CurrentValues() const
{
    const int i = m_cur - m_base;
    return m_cur >= 0 && i >= 0 && i < int(m_rows.size()) ? &m_rows[i].values : nullptr;
}

int TQuery::InternalRecordCount()
{
    // Once everything has been fetched the count is known without asking SQLite.
    if (m_done && !UniDirectional)
        return m_known;
    if (m_recordCount >= 0)
        return m_recordCount;
    // Counted by SQLite, so a forward-only query need not be walked.
    QString inner = m_tr.Text.trimmed();
    // A semicolon may not stand inside the brackets of a subquery.
    while (inner.endsWith(QLatin1Char(';')))
        inner = inner.left(inner.size() - 1).trimmed();
    // The line break ends a "--" comment at the end of the text, which would otherwise swallow the
    // closing bracket.
    const QString sql = QStringLiteral("SELECT count(*) FROM (") + inner + QStringLiteral("\n)");
    engine::CachedStatement st(*m_db, sql.toUtf8(), m_tr.FirstTable);
    // The values of the present run, not the parameters as they may have been set since, so the
    // count belongs to the rows shown.
    for (int i = 0; i < int(m_boundValues.size()); ++i)
        st.bind(i + 1, m_boundValues[i]);
    m_recordCount = st.step() ? sqlite3_column_int(st.get(), 0) : 0;
    return m_recordCount;
}

int TQuery::InternalRecNo()
{
    return UniDirectional ? m_position : m_cur + 1;
}

void TQuery::InternalSetRecNo(int recNo)
{
    if (UniDirectional) {
        // A smaller number gives a negative distance, for which InternalMoveBy does nothing here.
        InternalMoveBy(recNo - m_position);
        return;
    }
    if (recNo < 1)
        recNo = 1;
    fetchTo(recNo);
    standAt(std::min(recNo, m_known) - 1);
}

int TQuery::findRow(qint64 rowid)
{
    // A bookmark is checked and then gone to: the second look finds the first one's answer.
    if (m_found.position >= 0 && m_found.rowid == rowid && m_found.position < m_known &&
        rowIdAt(m_found.position) == rowid)
        return m_found.position;
    int at = -1;
    // Rows already known are searched first; only when none fits is the statement stepped further.
    for (int i = 0; i < m_known && at < 0; ++i)
        if (rowIdAt(i) == rowid)
            at = i;
    while (at < 0 && fetchOne())
        if (rowIdAt(m_known - 1) == rowid)
            at = m_known - 1;
    if (at >= 0)
        m_found = {rowid, at};
    return at;
}

// A live result marks a row by its row number, so a bookmark finds the same row after the
// query ran again; other results mark the position.
qint64 TQuery::InternalBookmark()
{
    return m_live ? rowAt(m_cur).rowid : qint64(m_cur);
}

bool TQuery::InternalGotoBookmark(qint64 value)
{
    if (m_live) {
        const int i = findRow(value);
        if (i < 0)
            return false;
        standAt(i);
        return true;
    }
    // A position past the end, after rows went away, stands on the last row.
    fetchTo(int(value) + 1);
    if (m_known == 0)
        return false;
    standAt(std::min(int(value), m_known - 1));
    return true;
}

bool TQuery::InternalBookmarkValid(qint64 value)
{
    if (m_live)
        return findRow(value) >= 0;
    // Stricter than InternalGotoBookmark, which takes a position past the end to the last row.
    return value >= 0 && fetchTo(int(value) + 1);
}

QVariant TQuery::InternalValueAt(int recNo, int fieldIndex)
{
    if (UniDirectional) {
        // The field may still be raw text, so its value is made before it is read.
        LoadFieldValue(fieldIndex);
        return recNo == m_position && m_cur >= 0 ? m_rows[m_cur].values[fieldIndex] : QVariant();
    }
    if (!fetchTo(recNo))
        return QVariant();
    return rowAt(recNo - 1).values[fieldIndex];
}

void TQuery::InternalRefresh()
{
    // Goes back to the same position, whatever row stands there now. start already stands on the
    // first row, or on none, so only positions after the first need a move.
    const int position = m_cur;
    start();
    if (UniDirectional || position <= 0)
        return;
    fetchTo(position + 1);
    standAt(m_known == 0 ? -1 : std::min(position, m_known - 1));
}

// ---- writing a live result ----

void TQuery::InternalPost(bool inserting, std::vector<QVariant>& values, const std::vector<bool>& changed)
{
    // Writes the record to the file first and then to the rows held, so a refused statement leaves
    // the rows as they were. For an insert, values also carries the stored row back. Needs a live
    // result, since m_table and the rowids come from there.
    const QString table = QuoteIdentifier(m_table->Name);
    if (inserting) {
        QStringList cols, marks;
        std::vector<int> fields;
        for (int i = 0; i < int(m_origin.size()); ++i)
            if (m_origin[i] >= 0) {
                cols << QuoteIdentifier(m_table->Fields[m_origin[i]].Name);
                marks << QStringLiteral("?");
                fields.push_back(i);
            }
        // A required field the result leaves out stays blank. The file refuses that itself,
        // except for a key that is the row's own number, which it would make up.
        for (int f = 0; f < int(m_table->Fields.size()); ++f) {
            const FieldDef& def = m_table->Fields[f];
            if (def.Required && def.DataType != ftAutoInc &&
                std::find(m_origin.begin(), m_origin.end(), f) == m_origin.end())
                throw vcl::EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(def.Name));
        }
        const QString sql = cols.isEmpty()
                                ? QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES")
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        {
            engine::CachedStatement st(*m_db, sql.toUtf8(), m_tr.FirstTable);
            int n = 1;
            for (int i : fields)
                st.bind(n++, values[i]);
            st.run();
        }
        // Asked for right after the insert, before another one on this connection changes it.
        const qint64 rowid = sqlite3_last_insert_rowid(m_db->Handle());
        // Read the stored row back: the table may have assigned its key.
        if (!cols.isEmpty()) {
            engine::CachedStatement st(*m_db,
                                       (QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                                        QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE rowid = ?"))
                                           .toUtf8(),
                                       m_tr.FirstTable);
            st.bind(1, rowid);
            if (st.step())
                for (int k = 0; k < int(fields.size()); ++k)
                    values[fields[k]] = engine::Column(st.get(), k, m_table->Fields[m_origin[fields[k]]].DataType);
        }
        Row r{rowid, values};
        // The running scan may still come to the new row; fetchOne then passes over it.
        m_seen.insert(rowid);
        if (Appending() || m_cur < 0) {
            // The new row goes after all others, so the rest is fetched first and the window
            // brought to the end, which leaves m_back empty.
            fetchAll();
            standAt(m_known - 1);
            m_rows.push_back(std::move(r));
            ++m_known;
            m_cur = m_known - 1;
        } else {
            // Put in at the current position, the new row pushes the former one on by one, so
            // m_cur now names the new row.
            m_rows.insert(m_rows.begin() + (m_cur - m_base), std::move(r));
            ++m_known;
        }
        trimWindow();
        // A count not yet taken stays at -1 and will include the row when it is.
        if (m_recordCount >= 0)
            ++m_recordCount;
        return;
    }
    QStringList sets;
    std::vector<int> fields;
    for (int i = 0; i < int(m_origin.size()); ++i)
        if (m_origin[i] >= 0 && i < int(changed.size()) && changed[i]) {
            sets << QuoteIdentifier(m_table->Fields[m_origin[i]].Name) + QStringLiteral(" = ?");
            fields.push_back(i);
        }
    // When no field was changed, nothing is sent to the file.
    if (!sets.isEmpty()) {
        engine::CachedStatement st(*m_db,
                                   (QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                    sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?"))
                                       .toUtf8(),
                                   m_tr.FirstTable);
        int n = 1;
        for (int i : fields)
            st.bind(n++, values[i]);
        // n has passed the changed fields and is at the last placeholder, the rowid.
        st.bind(n, m_rows[m_cur - m_base].rowid);
        st.run();
        // No row had this rowid any more, so it went from the file after it was read here.
        if (st.changes() == 0)
            Error(QStringLiteral("Record not found"));
        // A changed key that is the row's own number moves the row: follow it there.
        const int rowIdField = m_table->RowIdField();
        for (int i : fields)
            if (m_origin[i] == rowIdField && !values[i].isNull())
                m_rows[m_cur - m_base].rowid = values[i].toLongLong();
        // With a changed key the scan may meet the row a second time: one moved from rowid 5 to
        // 900 lies ahead again.
        m_seen.insert(m_rows[m_cur - m_base].rowid);
    }
    Row& row = m_rows[m_cur - m_base];
    row.values = values;
    row.record = -1; // its spilled copy, if any, is out of date
}

void TQuery::InternalDelete()
{
    {
        engine::CachedStatement st(
            *m_db,
            (QStringLiteral("DELETE FROM ") + QuoteIdentifier(m_table->Name) + QStringLiteral(" WHERE rowid = ?"))
                .toUtf8(),
            m_tr.FirstTable);
        st.bind(1, m_rows[m_cur - m_base].rowid);
        // The file goes first, so a refused delete leaves the rows held as they were.
        st.run();
    }
    m_rows.erase(m_rows.begin() + (m_cur - m_base));
    --m_known;
    // The following row moves up into the deleted one's place. After the last known row one more
    // is fetched; when there is none the row before becomes current, or -1 when no row is left.
    if (m_cur >= m_known && !fetchOne())
        m_cur = m_known - 1;
    standAt(m_cur);
    if (m_recordCount > 0)
        --m_recordCount;
}

// ---- following the parameter source ----

void TQuery::rerun()
{
    // Closing and opening binds the parameters anew from the source. Controls are off meanwhile
    // and are turned on again on both ways out, so a failing run does not leave them off.
    if (!Active())
        return;
    DisableControls();
    try {
        Close();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

} // namespace db
