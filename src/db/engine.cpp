/*
 * Carries values and failures between the program and SQLite. A CachedStatement holds one compiled
 * statement of a TDatabase for its own lifetime: the caller binds parameters, then calls run(), or
 * step() and reads the row with Column for as long as step() returns true. Bind and Column convert
 * between QVariant and SQLite's storage classes. Raise and RaisePrepare turn the connection's last
 * message into a vcl::EDatabaseError, so they must run before another call on that connection
 * replaces it.
 */
#include "engine.h"

#include "database.h"
#include "vcl/exceptions.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace db::engine {

namespace {

QString message(sqlite3* handle)
{
    return handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString();
}

QString missingTable(const QString& msg)
{
    // "no such table: URL" gives "URL"; any other message gives a null string, which the callers
    // take as a different failure.
    static const QLatin1String prefix("no such table: ");
    return msg.startsWith(prefix) ? msg.mid(prefix.size()) : QString();
}

} // namespace

void Raise(sqlite3* handle, int rc, const QString& table)
{
    const QString msg = message(handle);
    // The constraint cases are extended codes, so rc should be the detailed one: with plain
    // SQLITE_CONSTRAINT, a null in a required field would get the general text after the switch
    // instead of the field's name.
    switch (rc) {
    case SQLITE_BUSY:
    case SQLITE_BUSY_SNAPSHOT:
    case SQLITE_BUSY_RECOVERY:
    case SQLITE_LOCKED:
    case SQLITE_LOCKED_SHAREDCACHE:
        throw vcl::EDatabaseError(table.isEmpty() ? QStringLiteral("Database is locked by another program.")
                                                  : QStringLiteral("Table is locked: ") + table);
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
        throw vcl::EDatabaseError(table.isEmpty() ? QStringLiteral("Key violation.")
                                                  : QStringLiteral("Key violation.\nTable: ") + table);
    case SQLITE_CONSTRAINT_NOTNULL: {
        // "NOT NULL constraint failed: URL.Url"
        const int dot = int(msg.lastIndexOf(QLatin1Char('.')));
        const QString field = dot >= 0 ? msg.mid(dot + 1) : msg;
        throw vcl::EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(field));
    }
    case SQLITE_CONSTRAINT_CHECK: {
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
        const auto m = quoted.match(msg);
        throw vcl::EDatabaseError(m.hasMatch() ? QStringLiteral("Value out of range for field '%1'.").arg(m.captured(1))
                                               : QStringLiteral("Value out of range.\n") + msg);
    }
    default:
        break;
    }
    const QString missing = missingTable(msg);
    if (!missing.isEmpty())
        throw vcl::EDatabaseError(QStringLiteral("Table does not exist: ") + (table.isEmpty() ? missing : table));
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_FOREIGNKEY is 787,
    // and 787 & 0xff is 19, SQLITE_CONSTRAINT. This catches constraint kinds without a case above.
    if ((rc & 0xff) == SQLITE_CONSTRAINT)
        throw vcl::EDatabaseError(QStringLiteral("Key violation.\n") + msg);
    throw vcl::EDatabaseError(QStringLiteral("Database error: ") + msg);
}

void RaisePrepare(sqlite3* handle, int rc, const QString& table)
{
    const QString msg = message(handle);
    const QString missing = missingTable(msg);
    if (!missing.isEmpty())
        throw vcl::EDatabaseError(QStringLiteral("Table does not exist: ") + (table.isEmpty() ? missing : table));
    // Compiling reads the schema, so a lock can already stop it here. Raise words that case and
    // does not return.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        Raise(handle, rc, table);
    throw vcl::EDatabaseError(QStringLiteral("Invalid SQL statement: ") + msg);
}

void Bind(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, because b is destroyed
        // before the statement is stepped.
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray u = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

QVariant Column(sqlite3_stmt* stmt, int col, TFieldType type)
{
    const int kind = sqlite3_column_type(stmt, col);
    if (kind == SQLITE_NULL)
        return QVariant();
    auto text = [&] {
        // The text is fetched before its length: the fetch may convert the value to UTF-8, and the
        // byte count then belongs to the converted text.
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        return QString::fromUtf8(p, sqlite3_column_bytes(stmt, col));
    };
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        return QVariant(int(sqlite3_column_int64(stmt, col)));
    case ftBoolean:
        return QVariant(sqlite3_column_int64(stmt, col) != 0);
    case ftFloat:
        return QVariant(sqlite3_column_double(stmt, col));
    case ftString:
    case ftMemo:
        return QVariant(text());
    case ftUnknown:
        break;
    }
    switch (kind) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(stmt, col);
        // 5 becomes an int, while 3000000000 is above INT_MAX (2147483647) and stays 64 bits wide.
        return v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(v);
    }
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, col)), sqlite3_column_bytes(stmt, col)));
    default:
        return QVariant(text());
    }
}

CachedStatement::CachedStatement(TDatabase& db, const QByteArray& sql, const QString& table)
    : m_db(db), m_stmt(db.Acquire(sql, table)), m_table(table)
{
}

CachedStatement::~CachedStatement()
{
    m_db.Release(m_stmt);
}

bool CachedStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The detailed code comes from the handle; sqlite3_step gives the primary one only.
    sqlite3* h = sqlite3_db_handle(m_stmt);
    // The code is read before the reset so that it belongs to the failed step. The reset reports
    // the same failure again, so Raise still finds its message on the handle.
    const int ext = sqlite3_extended_errcode(h);
    sqlite3_reset(m_stmt);
    Raise(h, ext ? ext : rc, m_table);
}

void CachedStatement::run()
{
    while (step()) {
    }
}

int CachedStatement::changes() const
{
    // SQLite keeps this count per connection, for the last completed INSERT, UPDATE or DELETE, so
    // it must be read before another statement writes.
    return sqlite3_changes(sqlite3_db_handle(m_stmt));
}

} // namespace db::engine
