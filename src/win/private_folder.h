#pragma once
// A folder of this user's alone, for local sockets and locks.

#include <QString>

namespace win {

// The folder name in the session's runtime folder ($XDG_RUNTIME_DIR), else /tmp/<name>-<uid>.
// Made with mode 0700 when missing; refused when it is a link, another user's, or open to others.
// Empty when neither can be had.
QString PrivateFolder(const QString& name);

} // namespace win
