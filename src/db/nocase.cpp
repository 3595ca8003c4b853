#include "nocase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace db {

namespace {

// A UTF-16 unit as a key that sorts as its code point would: surrogates (which stand for the
// code points above U+FFFF) after every other unit.
char16_t codePointKey(char16_t u)
{
    if (u >= 0xE000)
        return char16_t(u - 0x800);
    if (u >= 0xD800)
        return char16_t(u + 0x2000);
    return u;
}

int sign(qsizetype v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded = FoldCaseUtf8(QByteArrayView(text, sqlite3_value_bytes(argv[0])));
    sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

int collate(void*, int an, const void* a, int bn, const void* b)
{
    return CompareNoCaseUtf8(QByteArrayView(static_cast<const char*>(a), an),
                             QByteArrayView(static_cast<const char*>(b), bn));
}

} // namespace

QString FoldCase(QStringView text)
{
    return text.toString().toCaseFolded();
}

QByteArray FoldCaseUtf8(QByteArrayView utf8)
{
    if (IsAscii(utf8)) {
        QByteArray out(utf8.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < utf8.size(); ++i)
            out[i] = char(FoldAscii(static_cast<unsigned char>(utf8[i])));
        return out;
    }
    return QString::fromUtf8(utf8).toCaseFolded().toUtf8();
}

int CompareNoCase(QStringView a, QStringView b)
{
    const QString fa = FoldCase(a);
    const QString fb = FoldCase(b);
    const qsizetype n = std::min(fa.size(), fb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = codePointKey(fa[i].unicode());
        const char16_t y = codePointKey(fb[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return sign(fa.size() - fb.size());
}

int CompareNoCaseUtf8(QByteArrayView a, QByteArrayView b)
{
    // Folding goes character by character, so a common start of ASCII characters is compared
    // here byte by byte; only from the first other character on are the rests folded whole.
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80)
            break;
        if (FoldAscii(x) != FoldAscii(y))
            return FoldAscii(x) < FoldAscii(y) ? -1 : 1;
    }
    if (i == n)
        return sign(a.size() - b.size());
    return FoldCaseUtf8(a.sliced(i)).compare(FoldCaseUtf8(b.sliced(i)));
}

int FoldRuleVersion()
{
    return int(QChar::currentUnicodeVersion());
}

void InstallNoCase(sqlite3* handle)
{
    sqlite3_create_function_v2(handle, FoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               &foldFunction, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(handle, "NOCASE", SQLITE_UTF8, nullptr, &collate, nullptr);
}

} // namespace db
