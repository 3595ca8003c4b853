/*
 * Finds or makes a folder for one user, trying the session's runtime folder first and /tmp second,
 * each through the same check.
 */
#include "private_folder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

bool usable(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // Looked at after mkdir, since EEXIST says nothing about what stands there; lstat does not
    // follow a link, so a link fails S_ISDIR.
    if (::lstat(native.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString PrivateFolder(const QString& name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        const QString folder = runtime + QLatin1Char('/') + name;
        if (usable(folder))
            return folder;
    }
    const QString folder = QStringLiteral("/tmp/%1-%2").arg(name).arg(::getuid());
    return usable(folder) ? folder : QString();
}

} // namespace win
