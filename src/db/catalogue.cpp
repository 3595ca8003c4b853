#include "catalogue.h"

#include "nocase.h"

#include <algorithm>

namespace db {

namespace {

FieldDef str(const char* name, int size, bool required = false, bool noCase = false)
{
    return FieldDef{QString::fromLatin1(name), ftString, size, required, noCase};
}

FieldDef fld(const char* name, TFieldType type, bool required = false)
{
    return FieldDef{QString::fromLatin1(name), type, 0, required, false};
}

QVector<TableDef> build()
{
    QVector<TableDef> t;

    t.append(TableDef{QStringLiteral("SIDE"),
                      {fld("Id", ftAutoInc), str("Title", 255, false, true), str("Comment", 255, false, true),
                       str("File name", 255), fld("Edit", ftSmallint)},
                      {QStringLiteral("Id")},
                      // The page list is sorted by either field: an index each spares the sort.
                      {IndexDef{QStringLiteral("SIDE_Title"), {QStringLiteral("Title")}},
                       IndexDef{QStringLiteral("SIDE_Comment"), {QStringLiteral("Comment")}}}});

    // Addresses are compared exactly: the duplicate rule and the import look them up as typed.
    t.append(
        TableDef{QStringLiteral("URL"),
                 {fld("ID", ftInteger, true), str("Url", 255, true), str("Navn", 255, true, true), str("Merknad", 255)},
                 {QStringLiteral("ID")},
                 // The Url Manager lists URLs by name: an index on Navn spares sorting them all.
                 {IndexDef{QStringLiteral("UrlIndex"), {QStringLiteral("Url")}},
                  IndexDef{QStringLiteral("URL_Navn"), {QStringLiteral("Navn")}}}});

    // Category names are looked up and listed without regard to case, so an import does not
    // add "news" beside "News".
    t.append(TableDef{QStringLiteral("KATEGORI"),
                      {fld("KatID", ftAutoInc), str("Kategori", 50, false, true)},
                      {QStringLiteral("KatID")},
                      {IndexDef{QStringLiteral("idxKategori"), {QStringLiteral("Kategori")}}}});

    // No key: a URL may be put into the same category twice, the tables do not police it. The
    // members of a category are found with their URL ids in the index alone.
    t.append(TableDef{QStringLiteral("GRUPPE"),
                      {fld("ID", ftInteger, true), fld("KatID", ftInteger, true), fld("Status", ftSmallint)},
                      {},
                      {IndexDef{QStringLiteral("GRUPPE_ID"), {QStringLiteral("ID")}},
                       IndexDef{QStringLiteral("GRUPPE_KatID"), {QStringLiteral("KatID"), QStringLiteral("ID")}}}});

    t.append(TableDef{QStringLiteral("COUNT"), {fld("Url", ftInteger)}, {}, {}});

    t.append(TableDef{
        QStringLiteral("DATA"), {fld("ID", ftInteger, true), fld("Data", ftMemo)}, {QStringLiteral("ID")}, {}});

    t.append(TableDef{QStringLiteral("TEMPLATE"),
                      {fld("ID", ftSmallint, true), fld("Index", ftSmallint), fld("ListeType", ftSmallint),
                       fld("Head", ftSmallint), fld("Skille", ftSmallint), fld("Mail", ftBoolean), str("Heading", 255),
                       fld("ListeInd", ftBoolean)},
                      {QStringLiteral("ID")},
                      {}});

    t.append(TableDef{QStringLiteral("CAT2TMPT"),
                      {fld("TmpltID", ftSmallint), fld("CatID", ftSmallint)},
                      {},
                      {IndexDef{QStringLiteral("CAT2TMPT_TmpltID"), {QStringLiteral("TmpltID")}}}});

    t.append(TableDef{QStringLiteral("HTML"),
                      {fld("ID", ftAutoInc), fld("KatID", ftInteger, true), str("Name", 32, true, true),
                       str("Html", 255, true), fld("Type", ftSmallint)},
                      {QStringLiteral("ID")},
                      {IndexDef{QStringLiteral("HTML_KatID"), {QStringLiteral("KatID")}}}});

    t.append(TableDef{QStringLiteral("HTMLKAT"),
                      {fld("KatID", ftInteger, true), str("Kategori", 32, false, true)},
                      {QStringLiteral("KatID")},
                      {}});
    return t;
}

bool isIntegerType(TFieldType t)
{
    return t == ftInteger || t == ftSmallint || t == ftAutoInc;
}

QString columnSql(const TableDef& table, const FieldDef& f)
{
    QString s = QuoteIdentifier(f.Name);
    const bool rowIdKey = table.RowIdField() >= 0 && table.Fields[table.RowIdField()].Name == f.Name;
    switch (f.DataType) {
    case ftString:
    case ftMemo:
        s += QStringLiteral(" TEXT");
        break;
    case ftFloat:
        s += QStringLiteral(" REAL");
        break;
    default:
        s += QStringLiteral(" INTEGER");
        break;
    }
    if (rowIdKey) {
        s += QStringLiteral(" PRIMARY KEY");
        // Assigned keys are never given out twice, not even after the newest row was deleted.
        if (f.DataType == ftAutoInc)
            s += QStringLiteral(" AUTOINCREMENT");
    }
    if (f.Required && !rowIdKey)
        s += QStringLiteral(" NOT NULL");
    if (f.NoCase)
        s += QStringLiteral(" COLLATE NOCASE");
    const QString q = QuoteIdentifier(f.Name);
    if (f.DataType == ftSmallint)
        s += QStringLiteral(" CHECK (%1 BETWEEN -32768 AND 32767)").arg(q);
    else if (f.DataType == ftInteger && !rowIdKey)
        s += QStringLiteral(" CHECK (%1 BETWEEN -2147483648 AND 2147483647)").arg(q);
    else if (f.DataType == ftBoolean)
        s += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(q);
    return s;
}

} // namespace

int TableDef::FieldIndex(const QString& name) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const FieldDef* TableDef::Field(const QString& name) const
{
    const int i = FieldIndex(name);
    return i < 0 ? nullptr : &Fields[i];
}

const IndexDef* TableDef::IndexByName(const QString& name) const
{
    for (const IndexDef& i : Indexes)
        if (i.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

bool TableDef::HasIndexOn(const QStringList& fields) const
{
    auto startsWith = [&](const QStringList& idx) {
        if (fields.isEmpty() || fields.size() > idx.size())
            return false;
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(idx[i], Qt::CaseInsensitive) != 0)
                return false;
        return true;
    };
    if (startsWith(PrimaryKey))
        return true;
    for (const IndexDef& i : Indexes)
        if (startsWith(i.Fields))
            return true;
    return false;
}

int TableDef::RowIdField() const
{
    if (PrimaryKey.size() != 1)
        return -1;
    const int i = FieldIndex(PrimaryKey.first());
    return i >= 0 && isIntegerType(Fields[i].DataType) ? i : -1;
}

int TableDef::AutoIncField() const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].DataType == ftAutoInc)
            return i;
    return -1;
}

bool TableDef::IsFolded(int field) const
{
    if (field < 0 || field >= Fields.size() || !Fields[field].NoCase)
        return false;
    return std::any_of(Indexes.begin(), Indexes.end(),
                       [&](const IndexDef& i) { return i.Fields.contains(Fields[field].Name, Qt::CaseInsensitive); });
}

bool TableDef::HasFoldColumns() const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (IsFolded(i))
            return true;
    return false;
}

QString FoldColumn(const QString& field)
{
    return field + QStringLiteral("_fold");
}

const QVector<TableDef>& Catalogue()
{
    static const QVector<TableDef> tables = build();
    return tables;
}

const TableDef* FindTable(const QString& name)
{
    QString n = name.trimmed();
    if (n.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        n.chop(3);
    for (const TableDef& t : Catalogue())
        if (t.Name.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString QuoteIdentifier(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString IndexSql(const TableDef& t, const IndexDef& i)
{
    QStringList keys;
    QStringList plain; // the fields that the key holds as they are
    for (const QString& k : i.Fields) {
        if (t.IsFolded(t.FieldIndex(k))) {
            keys << QuoteIdentifier(FoldColumn(k));
        } else {
            keys << QuoteIdentifier(k);
            plain << k;
        }
    }
    // Where the row's own number is a field, the index carries the whole row right after its
    // key: a walk in the index's order (key, then row number, the order an index keeps anyway)
    // reads the index alone, not one scattered table page per row.
    const int rowId = t.RowIdField();
    if (rowId >= 0) {
        keys << QuoteIdentifier(t.Fields[rowId].Name);
        for (const FieldDef& f : t.Fields)
            if (!plain.contains(f.Name, Qt::CaseInsensitive) && f.Name != t.Fields[rowId].Name)
                keys << QuoteIdentifier(f.Name);
    }
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(QuoteIdentifier(i.Name), QuoteIdentifier(t.Name), keys.join(QStringLiteral(", ")));
}

QString TableSql(const TableDef& t, const QString& name)
{
    QStringList cols;
    for (const FieldDef& f : t.Fields)
        cols << columnSql(t, f);
    // Fold columns come last, after every field, so a row read by position reads the fields.
    for (int i = 0; i < t.Fields.size(); ++i)
        if (t.IsFolded(i))
            cols << QStringLiteral("%1 TEXT GENERATED ALWAYS AS (%2(%3)) STORED")
                        .arg(QuoteIdentifier(FoldColumn(t.Fields[i].Name)), QLatin1String(FoldFunction),
                             QuoteIdentifier(t.Fields[i].Name));
    if (!t.PrimaryKey.isEmpty() && t.RowIdField() < 0) {
        QStringList keys;
        for (const QString& k : t.PrimaryKey)
            keys << QuoteIdentifier(k);
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdentifier(name), cols.join(QStringLiteral(", ")));
}

QStringList PlannerStatsSql()
{
    // The planner's picture of a large link collection, whatever the size of the file: so the
    // Url Manager's list walks URLs in name order through URL_Navn and joins each URL's
    // memberships, reading only the rows it shows, instead of sorting every membership first.
    return {QStringLiteral("DELETE FROM sqlite_stat1"),
            QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES "
                           "('URL', NULL, '200000'), ('URL', 'UrlIndex', '200000 1 1 1 1'), "
                           "('URL', 'URL_Navn', '200000 2 1 1 1 1'), ('GRUPPE', NULL, '400000'), "
                           "('GRUPPE', 'GRUPPE_ID', '400000 2'), ('GRUPPE', 'GRUPPE_KatID', '400000 800 1'), "
                           "('KATEGORI', NULL, '500'), ('KATEGORI', 'idxKategori', '500 1 1 1')")};
}

QStringList schemaSql()
{
    QStringList out;
    for (const TableDef& t : Catalogue()) {
        out << TableSql(t, t.Name);
        for (const IndexDef& i : t.Indexes)
            out << IndexSql(t, i);
    }
    out << QStringLiteral("ANALYZE") << PlannerStatsSql();
    out << QStringLiteral("PRAGMA user_version = %1").arg(FoldRuleVersion());
    return out;
}

} // namespace db
