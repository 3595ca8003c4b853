#pragma once
// What the database file itself holds beside the table catalogue: its indexes, brought up to
// date for a file made by an earlier build, and its columns' collations.
#include <QString>

struct sqlite3;

namespace db {

// Gives a table of a file made by an earlier build the fold columns (catalogue.h) it lacks:
// the table is made anew from the catalogue and its rows, keys and the counter of its assigned
// keys copied over, in one transaction, and its indexes are made on the fold columns. The
// earlier file's indexes ordered names by SQLite's own NOCASE, which the program's connection
// no longer uses, so the file must not be used without this: raises EDatabaseError when the
// file cannot take it (locked, read-only), and leaves the file as it was. Fold columns computed
// by another version of the fold rule (nocase.h) are computed again.
void UpgradeTables(sqlite3* handle);

// Makes every catalogue index that is missing or laid out otherwise in the file, on the tables
// the file has. An index only speeds reading up: when the file cannot take it now (read-only,
// locked), it stays as it is and the next opening tries again.
void UpgradeIndexes(sqlite3* handle);

class TDatabase;
// The collation the file declares for a column ("BINARY", "NOCASE", ...); empty when the table
// or column is not there.
QString ColumnCollation(TDatabase& database, const QString& table, const QString& column);

} // namespace db
