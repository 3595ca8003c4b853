#pragma once
// Inside the database layer: SQLite statements, values and the engine's refusals as messages.
#include "catalogue.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class TDatabase;

namespace engine {

// The refusal rc of SQLite as an EDatabaseError. table names what was being worked on, as the
// program named it ("URL.DB"); it may be empty.
[[noreturn]] void Raise(sqlite3* handle, int rc, const QString& table);
// A statement SQLite could not compile.
[[noreturn]] void RaisePrepare(sqlite3* handle, int rc, const QString& table);

void Bind(sqlite3_stmt* stmt, int index, const QVariant& value); // index from 1
// Column col of the current row as a value of the field type (ftUnknown: as SQLite holds it).
QVariant Column(sqlite3_stmt* stmt, int col, TFieldType type);

// A statement from the database's cache, reset and unbound again when it goes out of scope.
class CachedStatement {
public:
    CachedStatement(TDatabase& db, const QByteArray& sql, const QString& table);
    ~CachedStatement();
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    void bind(int index, const QVariant& value) { Bind(m_stmt, index, value); }
    bool step(); // true while there is a row; raises on a refusal
    void run();  // steps to the end
    int changes() const;

private:
    TDatabase& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_table;
};

} // namespace engine
} // namespace db
