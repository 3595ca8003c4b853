/*
 * Recommends a folder for a file and installs the file there, judging copies by a version stamp
 * searched for in their bytes. VerFindFile only looks and reports; VerInstallFile makes a
 * temporary copy in the destination folder, gathers objections as result bits, and renames the
 * copy into place only when there are none. Both ask FileIsRunningProgram whether a copy is in
 * use, and both report text that is too long through fill.
 */
#include "ver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// Made at run time, so that the code that looks for the stamp does not carry one itself.
QByteArray stampMarker()
{
    static const QByteArray marker = QByteArray("VORNALIS-FILE") + QByteArray("VERSION:");
    return marker;
}

// An empty folder stays empty instead of becoming "/", the root.
QString withSlash(const QString& dir)
{
    return dir.isEmpty() || dir.endsWith(u'/') ? dir : dir + u'/';
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool isFile(const QString& path)
{
    struct stat st {};
    return ::stat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Fills out when it fits in size; otherwise tells the size needed.
bool fill(const QString& value, QString& out, uint16_t& size)
{
    if (value.size() > size) {
        out.clear();
        // Counted in QString's 16-bit units without a terminating zero, and capped at what the
        // variable can hold. When the value fits, size stays as it was.
        size = uint16_t(std::min<qsizetype>(value.size(), 0xFFFF));
        return false;
    }
    out = value;
    return true;
}

bool sameFolder(const QString& a, const QString& b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// Reads the whole file in steps, looking for the stamp. False when the file cannot be read.
bool readVersion(const QString& path, QString& version)
{
    version.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray& marker = stampMarker();
    QByteArray window;
    while (true) {
        const QByteArray chunk = f.read(1 << 20);
        // An empty read is the end of the file or an error. Only the error gives false, so a file
        // without a stamp gives true and an empty version.
        if (chunk.isEmpty())
            return f.error() == QFileDevice::NoError;
        window += chunk;
        const qsizetype at = window.indexOf(marker);
        if (at >= 0) {
            qsizetype end = at + marker.size();
            // The stamp ends at its terminating zero; read on if the chunk cut it.
            while (window.indexOf('\0', end) < 0 && window.size() - end < 64) {
                const QByteArray more = f.read(64);
                if (more.isEmpty())
                    break;
                window += more;
            }
            const qsizetype zero = window.indexOf('\0', end);
            const QByteArray v = window.mid(end, zero < 0 ? 64 : zero - end);
            version = QString::fromLatin1(v).trimmed();
            return true;
        }
        // Keeps the tail, so that a marker split between two chunks is found once the next one is
        // appended.
        window = window.right(marker.size());
    }
}

// Copies src into a new temporary file in destDir; 0 or the result bits.
uint32_t makeTempCopy(const QString& src, const QString& destDir, QString& tmpName)
{
    const int in = ::open(native(src).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno == ENOMEM ? VIF_OUTOFMEMORY : VIF_CANNOTREADSRC;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return VIF_CANNOTREADSRC;
    }
    // Made in the destination folder itself, because rename cannot move a file between file
    // systems. The 4 below is the length of ".tmp", which mkstemps leaves standing after the six
    // X.
    QByteArray pattern = native(destDir) + "VIFXXXXXX.tmp";
    const int out = ::mkstemps(pattern.data(), 4);
    if (out < 0) {
        // Kept because close may overwrite errno.
        const int e = errno;
        ::close(in);
        return e == ENOSPC || e == EDQUOT ? VIF_OUTOFSPACE : VIF_CANNOTCREATE;
    }
    uint32_t result = 0;
    char buf[1 << 16];
    while (result == 0) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result = VIF_CANNOTREADSRC;
            break;
        }
        // write may take fewer bytes than asked, so done marks where the next call goes on.
        for (ssize_t done = 0; done < n && result == 0;) {
            const ssize_t w = ::write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                result = errno == ENOSPC || errno == EDQUOT ? VIF_OUTOFSPACE : VIF_CANNOTCREATE;
            else
                done += w;
        }
    }
    // The copy keeps the source's permissions (a program stays executable).
    if (result == 0 && ::fchmod(out, st.st_mode & 07777) != 0)
        result = VIF_CANNOTCREATE;
    // Flushed before the caller renames it; otherwise a power cut could leave the new name with
    // incomplete contents.
    if (result == 0 && ::fsync(out) != 0)
        result = errno == ENOSPC || errno == EDQUOT ? VIF_OUTOFSPACE : VIF_CANNOTCREATE;
    ::close(in);
    if (::close(out) != 0 && result == 0)
        result = VIF_CANNOTCREATE;
    if (result != 0) {
        ::unlink(pattern.constData());
        return result;
    }
    tmpName = QFileInfo(QFile::decodeName(pattern)).fileName();
    return 0;
}

// Makes the rename itself last through a power cut. A failure is ignored, since the file is
// already in place by then.
void syncFolder(const QString& dir)
{
    const int fd = ::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QList<int> versionParts(const QString& v)
{
    QList<int> parts;
    for (const QString& p : v.split(u'.'))
        parts.append(p.toInt());
    while (parts.size() < 4)
        parts.append(0);
    return parts;
}

} // namespace

QByteArray VersionStamp(const QString& v)
{
    // readVersion relies on this form: the marker, Latin-1 text, then the zero that ends it.
    return stampMarker() + v.toLatin1() + '\0';
}

QString GetFileVersion(const QString& path)
{
    QString v;
    readVersion(path, v);
    return v;
}

int CompareVersions(const QString& a, const QString& b)
{
    const QList<int> pa = versionParts(a), pb = versionParts(b);
    // Parts compare as numbers: for "1.10" and "1.9" the second parts are 10 and 9, so the first
    // is newer, where text order would say older.
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const int x = pa.value(i), y = pb.value(i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString GetSystemDirectory()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(data) + QStringLiteral("vornalis/system/");
}

// Compares device and inode instead of paths, so a program started through a link to the file is
// found too.
bool FileIsRunningProgram(const QString& path)
{
    struct stat file {};
    if (::stat(native(path).constData(), &file) != 0)
        return false;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    while (const dirent* e = ::readdir(proc)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9')
            continue;
        struct stat exe {};
        const std::string link = std::string("/proc/") + e->d_name + "/exe";
        if (::stat(link.c_str(), &exe) == 0 && exe.st_dev == file.st_dev && exe.st_ino == file.st_ino) {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

uint16_t VerFindFile(uint16_t flags, const QString& fileName, const QString& /*winDir*/, const QString& appDir,
                     QString& curDir, uint16_t& curDirLen, QString& destDir, uint16_t& destDirLen)
{
    const QString app = withSlash(appDir);
    const QString system = GetSystemDirectory();
    const QString recommended = (flags & VFFF_ISSHAREDFILE) ? system : app;
    QString current;
    // The first hit wins, so a copy in the recommended folder hides one elsewhere. An empty folder
    // is skipped, as the bare file name would be looked up in the working directory.
    for (const QString& dir : {recommended, app, system}) {
        if (!dir.isEmpty() && isFile(dir + fileName)) {
            current = dir;
            break;
        }
    }
    uint16_t result = 0;
    if (!current.isEmpty() && !sameFolder(current, recommended))
        result |= VFF_CURNEDEST;
    if (!current.isEmpty() && FileIsRunningProgram(current + fileName))
        result |= VFF_FILEINUSE;
    // Both are filled even when the first does not fit, so one call tells both lengths.
    if (!fill(current, curDir, curDirLen))
        result |= VFF_BUFFTOOSMALL;
    if (!fill(recommended, destDir, destDirLen))
        result |= VFF_BUFFTOOSMALL;
    return result;
}

uint32_t VerInstallFile(uint16_t flags, const QString& srcFileName, const QString& destFileName,
                        const QString& srcDir, const QString& destDir, const QString& curDir, QString& tmpFile,
                        uint16_t& tmpFileLen)
{
    const QString src = withSlash(srcDir) + srcFileName;
    const QString dir = withSlash(destDir);
    const QString dest = dir + destFileName;
    const QString current = curDir.isEmpty() ? QString() : withSlash(curDir) + destFileName;
    // The copy in curDir comes before the one in destDir, so its version is the one that decides.
    const QString existing = !current.isEmpty() && isFile(current) ? current : isFile(dest) ? dest : QString();

    if (!isFile(src) || ::access(native(src).constData(), R_OK) != 0)
        return VIF_CANNOTREADSRC;
    if (!QDir().mkpath(dir))
        return VIF_CANNOTCREATE;

    QString tmp;
    // A failure up to here returns at once and leaves no temporary copy; the checks below add up
    // in result, so the caller sees their objections together.
    if (const uint32_t r = makeTempCopy(src, dir, tmp))
        return r;
    uint32_t result = 0;
    if (!existing.isEmpty()) {
        QString have;
        // Forcing skips only the version comparison: an existing copy that cannot be read still
        // objects.
        if (!readVersion(existing, have)) {
            result |= VIF_CANNOTREADDST;
        } else if (!(flags & VIFF_FORCEINSTALL)) {
            const QString offered = GetFileVersion(src);
            // Where only one side has a version, the comparison allows the file. Where neither
            // has one (a data file such as a database), the installed copy counts as not older:
            // it is kept, so that installing again never replaces a user's data.
            if (have.isEmpty() && offered.isEmpty())
                result |= VIF_SRCOLD;
            else if (!have.isEmpty() && !offered.isEmpty() && CompareVersions(offered, have) < 0)
                result |= VIF_SRCOLD;
        }
    }
    struct stat st {};
    // Looks at the file about to be replaced, which may be another one than existing.
    if (::stat(native(dest).constData(), &st) == 0) {
        // Write protection is the file's own mode, whoever runs the installer.
        if (!(st.st_mode & S_IWUSR))
            result |= VIF_WRITEPROT;
        if (FileIsRunningProgram(dest))
            result |= VIF_FILEINUSE;
    }
    if (result == 0 && ::rename(native(dir + tmp).constData(), native(dest).constData()) != 0)
        result = errno == EBUSY || errno == ETXTBSY ? VIF_SHARINGVIOLATION
                 : errno == EACCES || errno == EPERM ? VIF_ACCESSVIOLATION
                                                     : VIF_CANNOTRENAME;
    if (result != 0) {
        // Without the name the caller could not find the copy, so it is deleted and VIF_TEMPFILE
        // stays unset.
        if (!fill(tmp, tmpFile, tmpFileLen)) {
            ::unlink(native(dir + tmp).constData());
            return result | VIF_BUFFTOOSMALL;
        }
        return result | VIF_TEMPFILE;
    }
    tmpFile.clear();
    syncFolder(dir);
    // The old copy goes only once the new file is in place, and the folder test keeps the file
    // just installed from being deleted. On VIF_CANNOTDELETE the new file is installed all the
    // same.
    if (!current.isEmpty() && !(flags & VIFF_DONTDELETEOLD) && !sameFolder(withSlash(curDir), dir)
        && ::unlink(native(current).constData()) != 0)
        return VIF_CANNOTDELETE;
    return 0;
}

} // namespace win
