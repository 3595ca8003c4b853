/*
 * Hands the counting and cutting of text to win::CutText.
 */
#include "strutils.h"

#include "win/text.h"

namespace vcl {

QString cut(const QString& s, int n)
{
    return win::CutText(s, n);
}

} // namespace vcl
