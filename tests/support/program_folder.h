#pragma once
// A fresh program folder in a temporary directory: the shipped database as system/link.sqlite,
// the help file VORNALIS.html, no ini file, and Application.ExeName pointing at VORNALIS in it.
// The earlier ExeName comes back when the folder goes.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

namespace support {

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // The folder, with a trailing "/".
    QString Dir() const;
    // A path in the folder.
    QString File(const QString& name) const { return Dir() + name; }
    QString Database() const { return File(QStringLiteral("system/link.sqlite")); }
    QString IniFile() const { return File(QStringLiteral("Vornalis.ini")); }
    QString ExeName() const { return File(QStringLiteral("VORNALIS")); }

private:
    QTemporaryDir m_dir;
    QString m_savedExeName;
};

// A test with its own program folder.
class ProgramFolderTest : public ::testing::Test {
protected:
    ProgramFolder folder;
};

} // namespace support
