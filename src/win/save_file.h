#pragma once
// Writing a whole file in place of the old one in one step: the old file stays as it was unless
// every byte of the new one was written.
#include <QByteArray>
#include <QString>

namespace win {

// Replaces the file with bytes. False when the file cannot be made or the write is cut short
// (a full disk, the file-size limit); error, when given, then gets the system's reason.
bool SaveFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace win
