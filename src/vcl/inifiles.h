#pragma once
// The class library's ini-file component over the profile functions: each call opens the file
// anew, so nothing is held between calls.
#include <QString>
#include <QStringList>

namespace vcl {

class TIniFile {
public:
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& ident, const QString& def) const;
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    // A whole number; anything but 0 is true.
    bool ReadBool(const QString& section, const QString& ident, bool def) const;

    // Each raises EIniFileException "Unable to write to <file>" when the file cannot be written.
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    void WriteBool(const QString& section, const QString& ident, bool value); // "1" or "0"

    // The section's key names, in file order; the list is emptied first.
    void ReadSection(const QString& section, QStringList& strings) const;
    // "key=value" lines of the section; a key with an empty value is left out, as assigning an
    // empty value to a string list's name removes it. The list is emptied first.
    void ReadSectionValues(const QString& section, QStringList& strings) const;

    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);

private:
    void check(bool written) const;

    QString m_fileName;
};

} // namespace vcl
