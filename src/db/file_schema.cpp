/*
 * Compares the indexes in an open database file with the catalogue and rebuilds those that differ,
 * and looks up a column's collation. UpgradeIndexes reads SQLite's own schema table through
 * storedSql and passes over failures, leaving the index as it was.
 */
#include "file_schema.h"

#include "catalogue.h"
#include "database.h"

#include <QByteArray>
#include <QString>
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
        // A row with no text gives an empty but non-null array, so null is left to mean that no
        // row was found or the query failed.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out = QByteArray(text ? text : "");
    }
    sqlite3_finalize(st);
    return out;
}

} // namespace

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
            const QByteArray want = IndexSql(t, i).toUtf8();
            const QByteArray have =
                storedSql(h, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1", i.Name.toUtf8());
            // The comparison is byte for byte, so even a change of spacing in IndexSql rebuilds
            // the index.
            if (have == want)
                continue;
            // One transaction holds both steps, so a failed CREATE does not lose the old index.
            const QByteArray change =
                "BEGIN IMMEDIATE; DROP INDEX IF EXISTS " + QuoteIdentifier(i.Name).toUtf8() + "; " + want + "; COMMIT";
            // sqlite3_exec stops at the first error, before COMMIT. Autocommit being off shows
            // that a transaction is still open and needs the rollback.
            if (sqlite3_exec(h, change.constData(), nullptr, nullptr, nullptr) != SQLITE_OK &&
                !sqlite3_get_autocommit(h))
                sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
}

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
