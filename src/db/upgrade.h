#pragma once
// Bringing a database made by an earlier build up to the indexes of the table catalogue.
struct sqlite3;

namespace db {

// Makes every catalogue index that is missing or laid out otherwise in the file, on the tables
// the file has. An index only speeds reading up: when the file cannot take it now (read-only,
// locked), it stays as it is and the next opening tries again.
void UpgradeIndexes(sqlite3* handle);

} // namespace db
