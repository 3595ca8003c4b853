/*
 * Stands in for an external program by writing a shell script, then waits for the file that the
 * script leaves behind.
 */
#include "recorder.h"

#include "dde_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace support {

QString MakeRecorder(const QString& path, const QString& recordFile)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part'\nmv '%1.part' '%1'\n")
                .arg(recordFile)
                .toUtf8());
    // Linux refuses to execute a file still open for writing, and closing also flushes the script
    // to disk.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList Recorded(const QString& recordFile, int ms)
{
    if (!WaitFor([&] { return QFile::exists(recordFile); }, ms))
        return {};
    QFile f(recordFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the one after the last newline, and with it any empty argument.
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace support
