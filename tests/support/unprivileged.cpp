/*
 * Runs a check under file permissions that really apply, forking a child with lowered rights when
 * the caller is root. Only the exit status comes back, so variables the check changes in the child
 * stay unchanged here.
 */
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

bool RunUnprivileged(const QStringList& paths, const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    uid_t uid = 65534;
    gid_t gid = 65534;
    if (const passwd* pw = ::getpwnam("nobody")) {
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    for (const QString& p : paths)
        EXPECT_EQ(::lchown(QFile::encodeName(p).constData(), uid, gid), 0) << p.toStdString();
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    // Groups and group id go first, since after setuid the process may no longer change them.
    // _exit skips the exit handlers and stream buffers inherited from the parent.
    if (child == 0) {
        // 2 tells the parent that the child could not become the ordinary user.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
            ::_exit(2);
        ::_exit(check() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the check could not run as an ordinary user";
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

} // namespace support
