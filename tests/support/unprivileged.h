#pragma once
// Runs a check as an ordinary user, so that file permissions bind it also when the tests run as
// the superuser (as in CI): there the paths are handed to the user "nobody" and the check runs
// in a child process that has become that user. Otherwise it runs here, as the current user.
#include <QStringList>

#include <functional>

namespace support {

// The check's answer. The paths (folders and files the check works on) change owner only when
// the tests run as the superuser.
bool RunUnprivileged(const QStringList& paths, const std::function<bool()>& check);

} // namespace support
