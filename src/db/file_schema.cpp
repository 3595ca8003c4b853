/*
 * Brings the tables and indexes of an existing SQLite file into line with the definitions in
 * Catalogue(), and looks up the collation a column has there. The file's own schema is read first,
 * and work is done only where it differs from the catalogue. A table lacking a fold column is
 * copied into a fresh one by rebuild(), which raises on failure. Recomputing folds and replacing
 * indexes instead roll back quietly and leave the file as it was. Each change runs in its own
 * transaction, so the handle must have none open on entry.
 */
#include "file_schema.h"

#include "catalogue.h"
#include "database.h"
#include "engine.h"
#include "nocase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace db {

namespace {

// The stored statement of an index, null when there is none; whether its table exists.
QByteArray storedSql(sqlite3* h, const char* sql, const QByteArray& name)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
        return QByteArray();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    QByteArray out;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // A row holding NULL gives an empty but non-null array, so isNull() on the result means
        // that no row was found or the statement did not compile.
        out = QByteArray(text ? text : "");
    }
    sqlite3_finalize(st);
    return out;
}

// The names of the table's columns in the file, generated ones too; empty when there is no table.
QStringList fileColumns(sqlite3* h, const QString& table)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    // table_xinfo lists generated columns, which table_info leaves out; without them a present
    // fold column would look missing.
    if (sqlite3_prepare_v2(h, "SELECT name FROM pragma_table_xinfo(?1)", -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return out;
}

void exec(sqlite3* h, const QString& sql, const QString& table)
{
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int rc = sqlite3_extended_errcode(h);
        // The message is read before the rollback replaces it.
        try {
            engine::Raise(h, rc, table);
        } catch (...) {
            // A refused BEGIN leaves autocommit on when no transaction was open, and then there is
            // nothing to roll back.
            if (!sqlite3_get_autocommit(h))
                sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

// Copies the table into a new one made from the catalogue, then swaps the names, all in one
// transaction. Only fields found both in the catalogue and in the file (have) are copied: a field
// new to the file takes its default, and a column the catalogue does not name is not carried over.
void rebuild(sqlite3* h, const TableDef& t, const QStringList& have)
{
    QStringList cols;
    for (const FieldDef& f : t.Fields)
        if (have.contains(f.Name, Qt::CaseInsensitive))
            cols << QuoteIdentifier(f.Name);
    const QString list = cols.join(QStringLiteral(", "));
    const QString name = QuoteIdentifier(t.Name);
    const QString fresh = t.Name + QStringLiteral("_rebuilt");
    exec(h, QStringLiteral("BEGIN IMMEDIATE"), t.Name);
    exec(h, TableSql(t, fresh), t.Name);
    exec(h, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(QuoteIdentifier(fresh), list, name), t.Name);
    // The counter of assigned keys goes with the table: a key is never given out twice.
    const bool counted = t.AutoIncField() >= 0;
    // DROP TABLE also deletes the table's row in sqlite_sequence, so the counter is put aside
    // before it.
    if (counted)
        exec(h, QStringLiteral("CREATE TEMP TABLE vornalis_seq AS SELECT seq FROM sqlite_sequence WHERE name = '%1'")
                    .arg(t.Name),
             t.Name);
    exec(h, QStringLiteral("DROP TABLE ") + name, t.Name);
    exec(h, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QuoteIdentifier(fresh), name), t.Name);
    if (counted) {
        // The copy gave the fresh table a counter of its own, and the rename carried it to this
        // name. It goes first, so that one row remains. The new counter is the larger of the
        // highest key present and the saved one: with keys up to 7 and a saved 12 it becomes 12,
        // and the next key is 13. An empty table without a saved counter gets 0.
        exec(h, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'").arg(t.Name), t.Name);
        exec(h, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT '%1', max(ifnull(max(%2), 0), "
                               "ifnull((SELECT max(seq) FROM temp.vornalis_seq), 0)) FROM %3")
                    .arg(t.Name, QuoteIdentifier(t.Fields[t.AutoIncField()].Name), name),
             t.Name);
        exec(h, QStringLiteral("DROP TABLE temp.vornalis_seq"), t.Name);
    }
    // The old indexes went with the dropped table, which also freed their names for these.
    for (const IndexDef& i : t.Indexes)
        exec(h, IndexSql(t, i), t.Name);
    // Dropping the table dropped its planner statistics too.
    if (!fileColumns(h, QStringLiteral("sqlite_stat1")).isEmpty())
        for (const QString& s : PlannerStatsSql())
            exec(h, s, t.Name);
    exec(h, QStringLiteral("COMMIT"), t.Name);
}

// Gives -1 when the version cannot be read, as distinct from the 0 of a file where it was never
// set.
int userVersion(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(h, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

// Writing a folded field again makes the file compute its fold column anew.
QString refoldSql(const TableDef& t)
{
    // Two folded fields a and b give SET "a" = "a", "b" = "b". With no folded field the SET list
    // would be empty, so the caller first checks HasFoldColumns().
    QStringList sets;
    for (int i = 0; i < t.Fields.size(); ++i)
        if (t.IsFolded(i))
            sets << QStringLiteral("%1 = %1").arg(QuoteIdentifier(t.Fields[i].Name));
    return QStringLiteral("UPDATE %1 SET %2").arg(QuoteIdentifier(t.Name), sets.join(QStringLiteral(", ")));
}

} // namespace

void UpgradeTables(sqlite3* h)
{
    QStringList refold;
    for (const TableDef& t : Catalogue()) {
        if (!t.HasFoldColumns())
            continue;
        const QStringList have = fileColumns(h, t.Name);
        if (have.isEmpty())
            continue;
        bool complete = true;
        for (int i = 0; i < t.Fields.size(); ++i)
            if (t.IsFolded(i) && !have.contains(FoldColumn(t.Fields[i].Name), Qt::CaseInsensitive))
                complete = false;
        if (!complete)
            rebuild(h, t, have);
        else
            refold << refoldSql(t);
    }
    if (userVersion(h) == FoldRuleVersion())
        return;
    // Folds of another version of the rule differ at most for a few rare letters: when the file
    // cannot be written now, it stays as it is and the next opening tries again.
    QByteArray sql = "BEGIN IMMEDIATE; " + refold.join(QStringLiteral("; ")).toUtf8() +
                     (refold.isEmpty() ? "" : "; ") + "PRAGMA user_version = " +
                     QByteArray::number(FoldRuleVersion()) + "; COMMIT";
    // sqlite3_exec stops at the first statement that fails, which can leave the transaction open.
    if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK && !sqlite3_get_autocommit(h))
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
}

void UpgradeIndexes(sqlite3* h)
{
    for (const TableDef& t : Catalogue()) {
        if (t.Indexes.isEmpty())
            continue;
        if (storedSql(h, "SELECT type FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                      t.Name.toUtf8())
                .isNull())
            continue;
        for (const IndexDef& i : t.Indexes) {
            // SQLite keeps the text of CREATE INDEX, so definitions are compared byte by byte:
            // even a change of spacing in IndexSql() makes the index be built again.
            const QByteArray want = IndexSql(t, i).toUtf8();
            const QByteArray have =
                storedSql(h, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1", i.Name.toUtf8());
            if (have == want)
                continue;
            // Drop and create stand or fall together: if the new index cannot be built, for
            // instance over duplicates in a unique one, the old one stays.
            const QByteArray change =
                "BEGIN IMMEDIATE; DROP INDEX IF EXISTS " + QuoteIdentifier(i.Name).toUtf8() + "; " + want + "; COMMIT";
            if (sqlite3_exec(h, change.constData(), nullptr, nullptr, nullptr) != SQLITE_OK &&
                !sqlite3_get_autocommit(h))
                sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
}

// Returns a null string when the database is not open or has no such table or column. Only the
// main database is searched, not temporary or attached ones.
QString ColumnCollation(TDatabase& database, const QString& table, const QString& column)
{
    const char* collation = nullptr;
    if (!database.Handle() || sqlite3_table_column_metadata(database.Handle(), "main", table.toUtf8().constData(),
                                                            column.toUtf8().constData(), nullptr, &collation, nullptr,
                                                            nullptr, nullptr) != SQLITE_OK)
        return QString();
    return QString::fromUtf8(collation ? collation : "BINARY");
}

} // namespace db
