#pragma once
// Counted strings: every "at most n characters" of the program goes through cut().
#include <QString>

namespace vcl {

// The first n characters of s, counted as Unicode characters (code points); a surrogate pair is
// never split.
QString cut(const QString& s, int n);

} // namespace vcl
