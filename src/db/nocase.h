#pragma once
// Letters compared without regard to case, one rule for every such comparison of the program:
// the SQL of its connection (the NOCASE collation, the fold columns of the file, LIKE) and the
// sorts it does in memory.
//
// The rule: each text is case folded by Unicode simple case folding (QString::toCaseFolded, one
// code point for one: "Ærø", "ærø" and "ÆRØ" all fold to "ærø"; "ß" stays "ß"), and the folded
// texts are compared code point by code point, which is their UTF-8 bytes compared byte by byte;
// on a common start the shorter text comes first. For text of ASCII characters alone this is
// SQLite's own NOCASE: A-Z fold to a-z and nothing else changes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

struct sqlite3;

namespace db {

// The rule on one ASCII byte: A-Z to a-z, every other byte as it is.
inline unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Every byte an ASCII character: text the rule folds byte by byte.
inline bool IsAscii(QByteArrayView text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The folded text.
QString FoldCase(QStringView text);
// The same on UTF-8 text (invalid sequences are read as U+FFFD, as QString::fromUtf8 reads them).
QByteArray FoldCaseUtf8(QByteArrayView utf8);

// <0, 0 or >0 as a comes before, with or after b: FoldCase(a) against FoldCase(b) by code point.
int CompareNoCase(QStringView a, QStringView b);
// The same on UTF-8 text: the sign of comparing FoldCaseUtf8(a) with FoldCaseUtf8(b) byte by byte.
int CompareNoCaseUtf8(QByteArrayView a, QByteArrayView b);

// The SQL function that the file's fold columns are computed by, and that the sqlite3 program
// does not know: it reads the file, but cannot write a name that has a fold column.
inline constexpr char FoldFunction[] = "vornalis_fold";

// The version of the rule: the Unicode version of Qt's case tables. A file records the version
// its fold columns were computed by (PRAGMA user_version), so folds made by other tables are
// computed again (file_schema.h).
int FoldRuleVersion();

// Puts the rule into a connection: the SQL function vornalis_fold(text) (FoldCaseUtf8; NULL stays
// NULL) and the NOCASE collation in place of SQLite's ASCII-only one. No index of the file may be
// ordered by a NOCASE column then: the ones that order names use the fold columns instead.
void InstallNoCase(sqlite3* handle);

} // namespace db
