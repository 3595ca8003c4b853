#pragma once
// Whole files for tests: written with their folders made, read back as bytes.
#include <QByteArray>
#include <QString>

namespace support {

// Writes the bytes, making missing folders; a failure fails the test.
void WriteFile(const QString& path, const QByteArray& bytes);
// The file's bytes, or "<missing>" when it cannot be read.
QByteArray ReadFile(const QString& path);

} // namespace support
