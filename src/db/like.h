#pragma once
// LIKE for the program's SQL: "%" any run of characters, "_" one character, letters compared
// without regard to case by the fold of nocase.h, as every other case-free comparison of the
// program (SQLite's own LIKE folds only ASCII letters, so "ø" would not find "Ø").
#include <QStringView>

struct sqlite3;

namespace db {

// Whether text matches pattern; escape, when not null, makes the character after it literal.
bool LikeMatch(QStringView pattern, QStringView text, char32_t escape = 0);

// Puts LikeMatch in place of SQLite's like() on the connection.
void InstallLike(sqlite3* handle);

} // namespace db
