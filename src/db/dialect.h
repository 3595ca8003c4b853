#pragma once
// The program's SQL, as written in its forms, made into SQLite text: tables named as files
// ("URL.DB" u, 'Gruppe.DB', cat2tmpt, Html) become the quoted table names, named parameters
// (:ID) become numbered ones. Everything else passes through unchanged: SQLite understands the
// rest of the dialect (quoted field names, DISTINCT, LIKE, several ORDER BY columns).
// LIKE matches letters without regard to case (by Unicode case folding, like.h), % and _ are the
// wildcards, and the pattern comes as a parameter.
#include <QString>
#include <QStringList>

namespace db {

struct TranslatedSql {
    QString Text;       // for SQLite
    QStringList Params; // parameter i+1 of Text is the named parameter Params[i]
    QString Verb;       // the first word, upper case: SELECT, DELETE, INSERT, UPDATE, ...
    QString FirstTable; // the first table named, as written (for messages)

    // A plain SELECT over one table (no DISTINCT, grouping, aggregate, join or compound):
    // its rows can be written back through their row numbers.
    bool SingleTable = false;
    QString Table;          // the table in the database file
    QString TableRef;       // how the statement refers to it: its alias or its quoted name
    int SelectListPos = -1; // position in Text just after the SELECT word
};

// Raises vcl::EDatabaseError for text that cannot be split into words (an open quote).
TranslatedSql TranslateSql(const QString& sql);

// The statement with its row numbers as a hidden first column named RowIdColumn.
QString WithRowIdColumn(const TranslatedSql& t);
inline constexpr const char* RowIdColumn = "__vornalis_rowid__";

} // namespace db
