#pragma once
// The table catalogue: every table of the link database with its fields, keys and indexes.
// The schema of the database file and the checks of the dataset layer both come from here.
#include <QString>
#include <QStringList>
#include <QVector>

namespace db {

enum TFieldType {
    ftUnknown,
    ftString,   // text of at most Size characters
    ftSmallint, // 16-bit signed integer
    ftInteger,  // 32-bit signed integer
    ftBoolean,
    ftFloat,   // only computed query columns
    ftMemo,    // text of any length; lines separated by CR LF
    ftAutoInc, // 32-bit key assigned by the table when a row is stored
};

struct FieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0; // characters for ftString, else 0
    bool Required = false;
    // Sorted and compared without regard to letter case (the rule of nocase.h): names that
    // people read in lists, so "apple" and "Banana" come in alphabetical order. The column is
    // declared COLLATE NOCASE; when an index orders by it, the file also keeps its folded text
    // in a fold column (FoldColumn) and the index holds that instead.
    bool NoCase = false;
};

struct IndexDef {
    QString Name; // the name in the database file; for UrlIndex and idxKategori also the IndexName
    QStringList Fields;
};

struct TableDef {
    QString Name; // the table in the database file: SIDE, URL, ...
    QVector<FieldDef> Fields;
    QStringList PrimaryKey;    // empty: rows keep the order in which they were stored
    QVector<IndexDef> Indexes; // secondary indexes

    int FieldIndex(const QString& name) const; // case-free; -1 when there is none
    const FieldDef* Field(const QString& name) const;
    const IndexDef* IndexByName(const QString& name) const; // case-free
    // Whether an index (the primary key included) begins with these fields, in this order.
    bool HasIndexOn(const QStringList& fields) const;
    // The field that is the row's own number in the file (a one-field integer primary key);
    // -1 when there is none.
    int RowIdField() const;
    int AutoIncField() const;
    // Whether the field has a fold column: a case-free field that an index orders by.
    bool IsFolded(int field) const;
    bool HasFoldColumns() const;
};

// The fold column of a case-free field: "Navn_fold", computed by the file itself on every write
// as vornalis_fold("Navn") (nocase.h), so its plain byte order is the field's case-free order and
// the sqlite3 program reads and checks its index as any other.
QString FoldColumn(const QString& field);

// All ten tables, in a fixed order.
const QVector<TableDef>& Catalogue();

// The table that a name stands for: "URL.DB", 'Gruppe.DB', cat2tmpt, Html, "cat2tmpt.db" and
// the plain names all resolve, in any letter case. nullptr when the name is no table of ours.
const TableDef* FindTable(const QString& name);

// The CREATE TABLE and CREATE INDEX statements of all ten tables, and the version of the fold
// rule their fold columns are computed by.
QStringList schemaSql();
// The CREATE TABLE statement of a table, made under the name given.
QString TableSql(const TableDef& table, const QString& name);
// The statements that give the planner its picture of a large link collection (sqlite_stat1).
QStringList PlannerStatsSql();
// The CREATE INDEX statement of one index of a table.
QString IndexSql(const TableDef& table, const IndexDef& index);

// name in double quotes, inner quotes doubled.
QString QuoteIdentifier(const QString& name);

} // namespace db
