#pragma once
// Windows profile (ini) files: "[section]" lines, each followed by "key=value" lines.
// Every call reads the file anew and every write replaces it whole, so a crash never leaves it
// half-written. Section and key names match without regard to case and are cut to 127 characters;
// values are read up to 255 characters.
#include <QString>
#include <QStringList>

namespace win {

inline constexpr int kProfileNameLength = 127;
inline constexpr int kProfileValueLength = 255;

// The key's value, or def when the file, section or key is missing.
// An empty key gives the section's key names and an empty section the section names, each
// followed by a '\0', in file order (the form Windows fills a buffer with).
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& def,
                                const QString& file);

// The key's value as a whole number: decimal, or hexadecimal after "0x"; a sign may lead.
// Reading stops at the first character that is not a digit ("12ab" is 12), as Windows reads;
// a value without a leading digit gives def.
int GetPrivateProfileInt(const QString& section, const QString& key, int def, const QString& file);

// Sets the key's value, adding the key at the end of its section and the section at the end of
// the file when they are missing. A null key erases the whole section and a null value erases the
// key. False when the file cannot be written.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file);

// The same lists as GetPrivateProfileString with an empty key or section, as lists.
QStringList GetPrivateProfileKeys(const QString& section, const QString& file);
QStringList GetPrivateProfileSections(const QString& file);

// The three forms of WritePrivateProfileString, spelled out. SetProfileString writes an empty or
// null value as an empty value.
bool SetProfileString(const QString& section, const QString& key, const QString& value, const QString& file);
bool EraseProfileSection(const QString& section, const QString& file);
bool DeleteProfileKey(const QString& section, const QString& key, const QString& file);

// Reads a profile number the way GetPrivateProfileInt does; false when text holds none.
bool ParseProfileInt(const QString& text, int& value);

} // namespace win
