#pragma once
// SQL run straight on a database file, beside the program's own connection: for setting up rows
// and reading back what the program stored. The connection has the program's case rule
// (db/nocase.h), so it can write names and orders them as the program does.
#include <QString>
#include <QStringList>

namespace support {

// Runs the statements; a failure fails the test with SQLite's message.
void ExecSql(const QString& database, const QString& statements);
// The first column of every row of the query, as text (a NULL as an empty text).
QStringList SqlColumn(const QString& database, const QString& query);
// The first column of the first row; empty when there is none.
inline QString SqlText(const QString& database, const QString& query) { return SqlColumn(database, query).value(0); }

} // namespace support
