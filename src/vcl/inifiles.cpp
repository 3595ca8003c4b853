/*
 * Maps the typed reads and writes of an ini file onto the profile functions in win. Integers and
 * booleans are written as text through WriteString, and the results of writing and erasing go
 * through check, which turns a failure into an exception. Reads report no error of their own.
 */
#include "inifiles.h"

#include "exceptions.h"
#include "win/profile.h"

namespace vcl {

TIniFile::TIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

void TIniFile::check(bool written) const
{
    if (!written)
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(m_fileName));
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    return win::GetPrivateProfileString(section, ident, def, m_fileName);
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    return win::GetPrivateProfileInt(section, ident, def, m_fileName);
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    // The default travels as 1 or 0, so it passes the same test as a stored number.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    // An empty text is written as an empty value, never taken for "erase the key".
    check(win::SetProfileString(section, ident, value, m_fileName));
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::ReadSection(const QString& section, QStringList& strings) const
{
    // Assignment replaces whatever the list held, so no clear is needed.
    strings = win::GetPrivateProfileKeys(section, m_fileName);
}

void TIniFile::ReadSectionValues(const QString& section, QStringList& strings) const
{
    strings.clear();
    for (const QString& key : win::GetPrivateProfileKeys(section, m_fileName)) {
        // With an empty default, a key without a value reads as empty and is skipped: the keys A=1
        // and B= give the single line "A=1".
        const QString value = ReadString(section, key, QString());
        if (!value.isEmpty())
            strings.append(key + u'=' + value);
    }
}

void TIniFile::EraseSection(const QString& section)
{
    check(win::EraseProfileSection(section, m_fileName));
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    check(win::DeleteProfileKey(section, ident, m_fileName));
}

} // namespace vcl
