// Opening a page's output file, with the offer of another file when it cannot be created, and
// the file that replaces the old page only when the new one is complete.
#include "output_file.h"

#include "main_window.h"

#include "vcl/application.h"
#include "vcl/exceptions.h"
#include "vcl/strutils.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

QString describe(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// A file name in dir that nothing holds yet, hidden from a listing of the site's folder. The
// page's name is shortened in it, so that it stays within the longest name a folder takes.
QString tempName(const QString& dir, const QString& base)
{
    return dir + QStringLiteral("/.") + vcl::cut(base, 40) + QLatin1Char('.') +
           QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".tmp");
}

} // namespace

QString WriteErrorText(const QFileDevice& file, int systemError)
{
    const QString cause = file.errorString();
    if (systemError != 0 && (file.error() == QFileDevice::NoError || cause == QLatin1String("Unknown error")))
        return describe(systemError);
    return cause;
}

TOutputFile::~TOutputFile() { Discard(); }

void TOutputFile::clearState() noexcept
{
    m_final.clear();
    m_temp.clear();
    m_anonymous = m_direct = m_createdByCheck = false;
}

bool TOutputFile::OpenFor(const QString& target)
{
    Discard();
    m_target = target;
    m_error.clear();

    // The check that opening for writing makes, without emptying what is there.
    struct stat before {};
    const bool existed = ::stat(native(target).constData(), &before) == 0;
    const int check = ::open(native(target).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (check < 0) {
        m_error = describe(errno);
        return false;
    }
    struct stat st {};
    ::fstat(check, &st);
    ::close(check);
    m_createdByCheck = !existed;

    int fd = -1;
    const QFileInfo info(target);
    m_final = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (S_ISREG(st.st_mode)) {
        const QString dir = QFileInfo(m_final).absolutePath();
        const mode_t mode = existed ? (st.st_mode & 07777) : mode_t(0666);
        // An anonymous file vanishes with the process that writes it; it needs /proc to be named.
#ifdef O_TMPFILE
        if (QFileInfo::exists(QStringLiteral("/proc/self/fd"))) {
            fd = ::open(native(dir).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            m_anonymous = fd >= 0;
        }
#endif
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            m_temp = tempName(dir, QFileInfo(m_final).fileName());
            fd = ::open(native(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd >= 0) {
            // The new page keeps the old one's permissions, not those the umask gives.
            if (existed)
                ::fchmod(fd, mode);
        } else {
            m_temp.clear();
        }
    }
    if (fd < 0) {
        // Not a regular file (a device), or a writable file in a folder that takes no new file:
        // written in place, as nothing else can replace it.
        m_direct = true;
        fd = ::open(native(target).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) {
            m_error = describe(errno);
            Discard();
            return false;
        }
    }
    if (!QFile::open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        m_error = errorString();
        ::close(fd);
        Discard();
        return false;
    }
    return true;
}

void TOutputFile::fail(const QString& cause)
{
    const QString target = m_target;
    Discard();
    throw vcl::EInOutError(QStringLiteral("Cannot write file ") + target + QStringLiteral(": ") + cause);
}

void TOutputFile::Commit()
{
    if (!isOpen())
        throw vcl::EInOutError(QStringLiteral("Cannot write file ") + m_target + QStringLiteral(": it is not open"));
    errno = 0;
    if (!flush())
        fail(WriteErrorText(*this, errno));
    const int fd = handle();
    if (m_direct) {
        close();
        clearState();
        return;
    }
    if (::fsync(fd) != 0)
        fail(describe(errno));
    const QString dir = QFileInfo(m_final).absolutePath();
    if (m_anonymous) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; m_temp.isEmpty() && attempt < 100; ++attempt) {
            const QString name = tempName(dir, QFileInfo(m_final).fileName());
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native(name).constData(), AT_SYMLINK_FOLLOW) == 0)
                m_temp = name;
            else if (errno != EEXIST)
                fail(describe(errno));
        }
        if (m_temp.isEmpty())
            fail(describe(EEXIST));
    }
    if (::rename(native(m_temp).constData(), native(m_final).constData()) != 0)
        fail(describe(errno));
    m_temp.clear();
    close();
    // The new name survives a crash of the system too.
    const int dirFd = ::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    clearState();
}

void TOutputFile::Discard() noexcept
{
    if (isOpen())
        close();
    if (!m_temp.isEmpty())
        ::unlink(native(m_temp).constData());
    // An empty file that only the check made goes too: there was no page before.
    struct stat st {};
    if (m_createdByCheck && ::stat(native(m_final).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        ::unlink(native(m_final).constData());
    clearState();
}

void TfrmMain::OpenOutputFile(TOutputFile& File, QString& Name)
{
    if (File.OpenFor(Name))
        return;
    QString chosen;
    {
        // The caller's hourglass gives way to the arrow while the user is asked, and comes back
        // on every way out.
        vcl::TCursorScope arrow(Qt::ArrowCursor);
        const QString question =
            QStringLiteral("Could not create file ") + Name + QStringLiteral("\r\n") + QStringLiteral("Choose a new filename/path?");
        if (vcl::MessageDlg(vcl::cut(question, 255), vcl::mtWarning, vcl::mbYes | vcl::mbNo) == vcl::mrYes) {
            SaveDialog1.InitialDir = Config.WorkDir;
            if (SaveDialog1.Execute()) {
                // A second failure is not asked about again: it goes to the caller, and Name
                // keeps the first name.
                const QString& picked = SaveDialog1.FileName;
                // A name the page row cannot hold whole would be stored as another file's name.
                if (picked.size() > MaxPageFileName)
                    throw vcl::EInOutError(QStringLiteral("Cannot create file ") + picked +
                                           QStringLiteral(": the name is longer than %1 characters").arg(MaxPageFileName));
                if (!File.OpenFor(picked))
                    throw vcl::EInOutError(QStringLiteral("Cannot create file ") + picked + QStringLiteral(": ") +
                                           File.ErrorText());
                chosen = picked;
            }
        }
    }
    Name = chosen;
}

} // namespace app
