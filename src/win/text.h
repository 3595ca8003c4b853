#pragma once
// Text helpers shared by every layer: decoding file bytes and counted cuts.
#include <QByteArray>
#include <QString>

namespace win {

// File bytes as text: UTF-8, or Windows-1252 when they are not valid UTF-8 (files written by older
// programs). A leading UTF-8 byte-order mark is dropped.
QString DecodeText(const QByteArray& bytes);

// Windows-1252 as Windows maps it: the five bytes the code page leaves undefined come in as the
// control characters of the same number.
QString DecodeWindows1252(const QByteArray& bytes);

// The first n characters of s, counted as Unicode characters; a surrogate pair is never split.
// The program calls it as vcl::cut.
QString CutText(const QString& s, int n);

} // namespace win
