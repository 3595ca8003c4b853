/*
 * Lets one copy of the program per folder hold a lock, and lets later copies ask it to come
 * forward. StartInstance takes the lock and opens a local socket, or notes the holder's process id
 * when the lock is taken. ActivatePreviousInstance then sends a request to that socket, which the
 * first copy answers from its Qt event loop through serveOne. All of this shares the one State,
 * which EndInstance clears except for the handler.
 */
#include "instance.h"

#include "private_folder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace win {

namespace {

struct State {
    // 0 when no earlier copy is known; otherwise its process id, or 1 when that could not be read.
    long prev = 0;
    // Kept open as long as the copy runs, since closing it gives up the lock.
    int lockFd = -1;
    int listenFd = -1;
    QString socketPath;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> handler;
};

State& state()
{
    static State s;
    return s;
}

const char request[] = "activate\n";
const char reply[] = "ok\n";

// The name of a program folder's lock and socket.
QString keyOf(const QString& programFolder)
{
    // The canonical path makes different spellings and links of one folder share a key. It is
    // empty for a folder that does not exist, hence the fallback.
    QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    return QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

bool socketAddress(const QString& path, sockaddr_un& addr)
{
    const QByteArray p = QFile::encodeName(path);
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // Leaves room for the closing zero: with a sun_path of 108 bytes, a path of 107 fits and one
    // of 108 is refused.
    if (p.size() >= int(sizeof addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, p.constData(), p.size());
    return true;
}

// Waits for fd to be readable until the deadline.
bool waitReadable(int fd, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (r > 0)
            return true;
        // A signal only interrupts the wait; the next round uses the time that remains.
        if (r == 0 || errno != EINTR)
            return false;
    }
}

void serveOne()
{
    State& s = state();
    const int fd = ::accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    char buffer[sizeof request] = {};
    // A peer that says nothing soon is dropped, so it cannot hold this copy up.
    if (waitReadable(fd, QDeadlineTimer(500)) && ::read(fd, buffer, sizeof buffer - 1) == ssize_t(sizeof request - 1) &&
        std::memcmp(buffer, request, sizeof request - 1) == 0) {
        // The handler runs before the reply, so "ok" tells the other copy that activation is done;
        // it is sent even when no handler is set.
        if (s.handler)
            s.handler();
        // MSG_NOSIGNAL keeps a peer that has already gone from ending this program with SIGPIPE.
        [[maybe_unused]] const ssize_t n = ::send(fd, reply, sizeof reply - 1, MSG_NOSIGNAL);
    }
    ::close(fd);
}

void listenForLaterCopies(const QString& path)
{
    State& s = state();
    sockaddr_un addr;
    if (!socketAddress(path, addr))
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // Only the lock holder gets here, so a socket file left by a killed copy is stale.
    ::unlink(addr.sun_path);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        // The lock is still held after such a failure; only activation by later copies is lost.
        return;
    }
    s.listenFd = fd;
    s.socketPath = path;
    s.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(s.notifier.get(), &QSocketNotifier::activated, [] { serveOne(); });
}

} // namespace

QString InstanceFolder()
{
    return PrivateFolder(QStringLiteral("vornalis-instance"));
}

long StartInstance(const QString& programFolder)
{
    // Needed for a repeated call: flock would see this process's own earlier lock as taken.
    EndInstance();
    State& s = state();
    const QString folder = InstanceFolder();
    // Without a safe place for the lock the program runs unguarded rather than not at all.
    if (folder.isEmpty())
        return s.prev = 0;
    const QString base = folder + QLatin1Char('/') + keyOf(programFolder);
    const QByteArray lockPath = QFile::encodeName(base + QStringLiteral(".lock"));
    // O_CLOEXEC keeps started programs from inheriting the descriptor and holding the lock after
    // this copy ends.
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return s.prev = 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        s.lockFd = fd;
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        // Emptied first, so a shorter id leaves no digits of an older one behind.
        if (::ftruncate(fd, 0) == 0)
            [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.constData(), pid.size(), 0);
        listenForLaterCopies(base + QStringLiteral(".sock"));
        return s.prev = 0;
    }
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    ::close(fd);
    const long pid = n > 0 ? std::strtol(buffer, nullptr, 10) : 0;
    s.socketPath = base + QStringLiteral(".sock");
    // "4321" gives 4321. A file still empty, because the holder has not written its id yet, gives
    // 1, so the result still says that another copy runs.
    return s.prev = pid > 0 ? pid : 1;
}

long HPrevInstance()
{
    return state().prev;
}

void EndInstance()
{
    State& s = state();
    // The notifier goes first, so that Qt never watches a closed descriptor.
    s.notifier.reset();
    // The socket file is removed while the lock is still held, so it cannot be one that a new copy
    // has just made. A later copy has no listenFd and leaves the first copy's file alone.
    if (s.listenFd >= 0) {
        ::close(s.listenFd);
        ::unlink(QFile::encodeName(s.socketPath).constData());
        s.listenFd = -1;
    }
    if (s.lockFd >= 0) {
        ::close(s.lockFd);
        s.lockFd = -1;
    }
    s.socketPath.clear();
    s.prev = 0;
}

void SetActivateHandler(std::function<void()> handler)
{
    state().handler = std::move(handler);
}

bool ActivatePreviousInstance(int timeoutMs)
{
    const State& s = state();
    sockaddr_un addr;
    if (s.prev == 0 || s.socketPath.isEmpty() || !socketAddress(s.socketPath, addr))
        return false;
    // One deadline covers both the connection attempts and the wait for the reply.
    const QDeadlineTimer deadline(timeoutMs);
    // The earlier copy may have the lock but not its socket yet: try again for a while.
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            bool answered = false;
            if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) == ssize_t(sizeof request - 1) && waitReadable(fd, deadline)) {
                char buffer[sizeof reply] = {};
                answered = ::read(fd, buffer, sizeof buffer - 1) == ssize_t(sizeof reply - 1) &&
                           std::memcmp(buffer, reply, sizeof reply - 1) == 0;
            }
            ::close(fd);
            // Once connected there is no second try: a missing or wrong reply counts as failure.
            return answered;
        }
        ::close(fd);
        // Checked after the attempt, so a timeout of 0 still tries once.
        if (deadline.hasExpired())
            return false;
        ::usleep(20000);
    }
}

} // namespace win
