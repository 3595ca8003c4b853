/*
 * Decodes file bytes and cuts text by characters. DecodeText tries the whole input as UTF-8 and,
 * on any error, decodes all of it again with DecodeWindows1252, which has a character for every
 * byte.
 */
#include "text.h"

#include <QStringDecoder>

namespace win {

namespace {

// 0x80..0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString DecodeWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes) {
        // Byte 0x80 takes entry 0 of the table, 0x20AC; byte 0xE9 lies outside it and keeps its
        // number.
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(kHighControls[b - 0x80]) : QChar(b);
    }
    return text;
}

QString DecodeText(const QByteArray& bytes)
{
    // Stateless: a sequence cut off at the end counts as an error.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return DecodeWindows1252(bytes);
    return text;
}

QString CutText(const QString& s, int n)
{
    if (n <= 0)
        return QString();
    if (s.size() <= n)
        return s;
    qsizetype units = 0;
    // Each round steps over one character: with n = 2, a surrogate pair followed by "ab" gives
    // units 2, then 3, so the pair and "a" stay.
    for (int chars = 0; chars < n && units < s.size(); ++chars)
        units += (s.at(units).isHighSurrogate() && units + 1 < s.size() && s.at(units + 1).isLowSurrogate()) ? 2 : 1;
    return s.left(units);
}

} // namespace win
