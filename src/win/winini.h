#pragma once
// WIN.INI: the system-wide profile file, $XDG_CONFIG_HOME/vornalis/win.ini (by default
// ~/.config/vornalis/win.ini); the variable VORNALIS_WIN_INI names another file.
#include <QString>
#include <QStringList>

namespace win {

QString WinIniPath();

QString GetProfileString(const QString& section, const QString& key, const QString& def);
// The section's key names, in file order.
QStringList GetProfileKeys(const QString& section);
// Sets a key, making the file's folder when it is missing; false when it cannot be written.
bool WriteProfileString(const QString& section, const QString& key, const QString& value);

} // namespace win
