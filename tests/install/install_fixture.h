#pragma once
// A temporary installer folder for the installer's tests: the installer's program path points at
// dist/install in it, and WIN.INI, the XDG data and config folders and the DDE sockets all lie in
// it too, so no test touches the user's own. Started programs are looked for in dist/ first.
#include "support/dde_folder.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <vector>

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace install {
class TfrmBack;
class TfrmInstall;
} // namespace install

namespace support {

// The run's last messages.
namespace final_messages {
inline const QString kCompleted = QStringLiteral("Install completed.");
inline const QString kSomeErrors =
    QStringLiteral("Install finished, some errors occured and you may\r\n not be able to run the program.");
inline const QString kAborted = QStringLiteral("Installation was aborted and the program is not installed properly.");
} // namespace final_messages

// Sets environment variables for its life and puts the earlier values back.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void Set(const char* name, const QString& value);

private:
    struct Saved {
        const char* name;
        bool had;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

// A shell script that appends its arguments, one a line, to the file log, then runs the lines of
// body.
void WriteScript(const QString& path, const QString& log, const QString& body = QString());

// Runs a desktop entry as the desktop does (gio launch) and returns the arguments that the
// program, a WriteScript script writing to recorded, got.
QStringList LaunchEntry(const QString& desktopFile, const QString& recorded);

class InstallerTest : public ::testing::Test {
protected:
    InstallerTest();
    ~InstallerTest() override;

    QString Root() const { return m_root.path(); }
    // The installer's folder, without a trailing "/".
    QString Dist() const { return Root() + QStringLiteral("/dist"); }
    QString Dest() const { return Root() + QStringLiteral("/dest"); }
    QString DataHome() const { return Root() + QStringLiteral("/data"); }
    QString ConfigHome() const { return Root() + QStringLiteral("/config"); }
    QString WinIni() const { return Root() + QStringLiteral("/win.ini"); }
    QString LogFile() const { return Dist() + QStringLiteral("/install.log"); }

    // Install.ini beside the installer; lines end in CR LF.
    void Script(const QString& text);
    // A file in the installer's folder.
    void Source(const QString& name, const QByteArray& bytes);
    // WIN.INI shows the database engine.
    void EngineInstalled();

    // The backdrop (not shown) and the install dialog, made on first use after the script.
    install::TfrmBack& Back();
    install::TfrmInstall& Dialog();

private:
    QTemporaryDir m_root;
    ScopedEnv m_env;
    DdeFolder m_dde;
    QString m_savedExe;
    QPointer<install::TfrmBack> m_back;
    std::unique_ptr<install::TfrmInstall> m_dialog;
};

} // namespace support
