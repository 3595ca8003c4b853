#include "install_fixture.h"

#include "install/back_form.h"
#include "install/install_dialog.h"
#include "vcl/application.h"
#include "win/profile.h"
#include "win/winexec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace support {

ScopedEnv::~ScopedEnv()
{
    // Newest first, so a name set twice ends at its oldest value: unset, then "a", then "b" goes
    // back to "a" and then to unset.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->had)
            qputenv(it->name, it->value);
        else
            qunsetenv(it->name);
    }
}

void ScopedEnv::Set(const char* name, const QString& value)
{
    m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, QFile::encodeName(value));
}

void WriteScript(const QString& path, const QString& log, const QString& body)
{
    // The script appends, one argument a line, and writes the end mark before the body runs. The
    // log path stands in single quotes, so it must hold none itself.
    const QString text = QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\necho --- >> '%1'\n%2\n")
                             .arg(log, body);
    WriteFile(path, text.toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList LaunchEntry(const QString& desktopFile, const QString& recorded)
{
    // An end mark left by an earlier launch would satisfy the wait below at once.
    QFile::remove(recorded);
    QProcess p;
    p.start("gio", {"launch", desktopFile});
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(WaitFor([&] { return ReadFile(recorded).endsWith("---\n"); }));
    // "a\nb\n---\n" splits into a, b, --- and an empty text, leaving a and b; a launch without
    // arguments gives an empty list.
    QStringList args = QString::fromUtf8(ReadFile(recorded)).split(u'\n');
    // Less the end mark and the empty text after it.
    return args.size() >= 2 ? args.mid(0, args.size() - 2) : QStringList{"<nothing recorded>"};
}

InstallerTest::InstallerTest() : m_savedExe(vcl::Application.ExeName())
{
    QDir().mkpath(Dist());
    m_env.Set("XDG_DATA_HOME", DataHome());
    m_env.Set("XDG_CONFIG_HOME", ConfigHome());
    m_env.Set("VORNALIS_WIN_INI", WinIni());
    vcl::Application.SetExeName(Dist() + QStringLiteral("/install"));
    win::SetModuleFolder(Dist());
}

InstallerTest::~InstallerTest()
{
    // The dialog goes before the backdrop, the reverse of the order in which Dialog() makes them.
    m_dialog.reset();
    delete m_back.data();
    win::SetModuleFolder(QString());
    vcl::Application.SetExeName(m_savedExe);
}

void InstallerTest::Script(const QString& text)
{
    // Text must come with bare \n line ends; an existing \r\n would become \r\r\n.
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    WriteFile(Dist() + QStringLiteral("/Install.ini"), crlf.toUtf8());
}

void InstallerTest::Source(const QString& name, const QByteArray& bytes)
{
    WriteFile(Dist() + u'/' + name, bytes);
}

void InstallerTest::EngineInstalled()
{
    ASSERT_TRUE(win::SetProfileString(QStringLiteral("IDAPI"), QStringLiteral("DLLPATH"), QStringLiteral("/opt/engine"), WinIni()));
}

install::TfrmBack& InstallerTest::Back()
{
    if (!m_back)
        m_back = new install::TfrmBack();
    return *m_back;
}

install::TfrmInstall& InstallerTest::Dialog()
{
    if (!m_dialog) {
        Back();
        m_dialog = std::make_unique<install::TfrmInstall>();
    }
    return *m_dialog;
}

} // namespace support
