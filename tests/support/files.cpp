/*
 * Writes and reads whole files for tests, reporting a failed write to GoogleTest and a failed read
 * through the returned bytes.
 */
#include "files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace support {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << f.errorString().toStdString();
        return;
    }
    f.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // The marker keeps a missing file distinct from an empty one, which gives no bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace support
