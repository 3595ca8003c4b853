/*
 * Each call opens its own SQLite connection, installs the case rule, runs its SQL and closes
 * again, so no state passes from one call to the next. Failures to open or to compile go to the
 * running GoogleTest test.
 */
#include "raw_sql.h"

#include "db/nocase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace support {

void ExecSql(const QString& database, const QString& statements)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing database fails here and is not created empty.
    ASSERT_EQ(sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK)
        << database.toStdString();
    sqlite3_busy_timeout(db, 2000);
    db::InstallNoCase(db);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << "\n" << statements.toStdString();
    sqlite3_free(error);
    sqlite3_close(db);
}

QStringList SqlColumn(const QString& database, const QString& query)
{
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << database.toStdString();
        // SQLite usually hands out a handle even when opening fails, so it is closed here too.
        sqlite3_close(db);
        return out;
    }
    sqlite3_busy_timeout(db, 2000);
    db::InstallNoCase(db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    } else {
        ADD_FAILURE() << sqlite3_errmsg(db) << "\n" << query.toStdString();
    }
    // The statement goes first: sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

} // namespace support
