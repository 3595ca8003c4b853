#pragma once
// A fake external program: a shell script that writes each of its arguments on a line of its
// own into a record file (whole, by a rename, so a reader never sees half of it).
#include <QString>
#include <QStringList>

namespace support {

// Writes the script at path (its folders made, executable) recording into recordFile.
QString MakeRecorder(const QString& path, const QString& recordFile);

// The recorded arguments once the record file exists; empty when none came within ms.
QStringList Recorded(const QString& recordFile, int ms = 5000);

} // namespace support
