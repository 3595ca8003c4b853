/*
 * Maps the WIN.INI calls onto the private profile functions, with WinIniPath working out the
 * file's path afresh for each call.
 */
#include "winini.h"

#include "profile.h"

#include <QDir>
#include <QFileInfo>

namespace win {

QString WinIniPath()
{
    const QString named = qEnvironmentVariable("VORNALIS_WIN_INI");
    if (!named.isEmpty())
        return named;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset, so that the path built from it does not depend
    // on the current folder.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/vornalis/win.ini");
}

QString GetProfileString(const QString& section, const QString& key, const QString& def)
{
    return GetPrivateProfileString(section, key, def, WinIniPath());
}

QStringList GetProfileKeys(const QString& section)
{
    return GetPrivateProfileKeys(section, WinIniPath());
}

bool WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    const QString path = WinIniPath();
    // mkpath also succeeds when the folder exists. Its result is not used: the caller gets that of
    // SetProfileString.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return SetProfileString(section, key, value, path);
}

} // namespace win
