#include "ws_ftp/upload.h"

#include "app/ftpdlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace {

TEST(ResolveTarget, UrlsAndHostPathForms)
{
    const struct {
        const char* remote;
        const char* url;   // empty: refused
        const char* error; // a part of the reason
    } cases[] = {
        {"ftp://host/www/page.html", "ftp://host/www/page.html", ""},
        {"FTP://host/www/", "FTP://host/www/a%20b.htm", ""},
        {"ftps://host:990/p.html", "ftps://host:990/p.html", ""},
        {"sftp://host/home/me/", "sftp://host/home/me/a%20b.htm", ""},
        {"ftp://host", "ftp://host/a%20b.htm", ""},
        {"host:/www/pages/x.html", "ftp://host/%2Fwww/pages/x.html", ""},
        {"host:www/", "ftp://host/www/a%20b.htm", ""},
        {"host:", "ftp://host/a%20b.htm", ""},
        // A typed URL keeps its escapes; what would end or change the name is escaped.
        {"ftp://host/www/news#1.html", "ftp://host/www/news%231.html", ""},
        {"sftp://host/what?.html", "sftp://host/what%3F.html", ""},
        {"ftps://host/my page%20two.html", "ftps://host/my%20page%20two.html", ""},
        {"ftp://host/100%.html", "ftp://host/100%25.html", ""},
        {"ftp://host/d/;type=i", "ftp://host/d/;type=i", ""},
        {"host:/www/news#1 a%20b?.html", "ftp://host/%2Fwww/news%231%20a%2520b%3F.html", ""},
        {"", "", "no remote target"},
        {"/www/pages/PAGE.HTMl", "", "no host"},
        {":/www/x", "", "no host"},
        {"ftp:///www/x", "", "no host"},
        {"ftp://me:secret@host/x", "", "login in the remote target"},
        {"me@host:/x", "", "login in the remote target"},
        {"me:secret@host:/x", "", "login in the remote target"},
        {"http://host/x", "", "unsupported"},
        {"file:///etc/passwd", "", "unsupported"},
    };
    for (const auto& c : cases) {
        const ws_ftp::Target t = ws_ftp::ResolveTarget(c.remote, "/web/a b.htm");
        EXPECT_EQ(t.url, c.url) << c.remote;
        if (*c.error)
            EXPECT_NE(t.error.find(c.error), std::string::npos) << c.remote << ": " << t.error;
        else
            EXPECT_EQ(t.error, "") << c.remote;
    }
}

struct Outcome {
    int exitCode;
    QString out, err;
};

// Runs the built program as the transfer starts it, with this HOME.
Outcome RunFtp(const QString& home, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VORNALIS_WS_FTP), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A real FTP server on 127.0.0.1 (Debian's python3-pyftpdlib), with one user whose home is a
// fresh folder; a HOME with a ~/.netrc for it.
class FtpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid() && home.isValid());
        const char* script =
            "import sys, logging\n"
            "logging.disable(logging.CRITICAL)\n"
            "from pyftpdlib.authorizers import DummyAuthorizer\n"
            "from pyftpdlib.handlers import FTPHandler\n"
            "from pyftpdlib.servers import FTPServer\n"
            "a = DummyAuthorizer()\n"
            "a.add_user('page', 'right-password', sys.argv[1], perm='elradfmwMT')\n"
            "FTPHandler.authorizer = a\n"
            "s = FTPServer(('127.0.0.1', 0), FTPHandler)\n"
            "print(s.socket.getsockname()[1], flush=True)\n"
            "s.serve_forever()\n";
        server.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), root.path()});
        ASSERT_TRUE(server.waitForStarted(5000)) << "python3 missing";
        ASSERT_TRUE(server.waitForReadyRead(10000))
            << "no FTP server: install python3-pyftpdlib (scripts/install-deps.sh). "
            << server.readAllStandardError().toStdString();
        port = server.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
        netrc(QStringLiteral("right-password"));
    }

    void TearDown() override
    {
        server.kill();
        server.waitForFinished(5000);
    }

    void netrc(const QString& password)
    {
        QFile f(home.filePath(QStringLiteral(".netrc")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("machine 127.0.0.1 login page password %1\n").arg(password).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    Outcome ftp(const QStringList& args) { return RunFtp(home.path(), args); }

    QString url(const QString& path) const { return QStringLiteral("ftp://127.0.0.1:%1/%2").arg(port).arg(path); }

    QString page(const QByteArray& bytes)
    {
        const QString path = home.filePath(QStringLiteral("web dir/PAGE.HTM"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir root, home;
    QProcess server;
    int port = 0;
};

TEST_F(FtpServerTest, UploadsThePageByteForByte)
{
    QByteArray bytes("\xEF\xBB\xBF<html>\r\n<body>\xC3\xB8 \x00\x1A\r\n</body>\r\n</html>\r\n", 44);
    for (int i = 0; i < 2000; ++i)
        bytes += char(i % 256);
    const QString local = page(bytes);
    const Outcome run = ftp({QStringLiteral("local:") + local, url(QStringLiteral("PAGE.HTMl"))});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    EXPECT_EQ(read(root.filePath(QStringLiteral("PAGE.HTMl"))), bytes);

    // A folder target takes the page's own name; "--quiet" changes nothing of what a script sees.
    QDir(root.path()).mkdir(QStringLiteral("site"));
    const Outcome into = ftp({QStringLiteral("--quiet"), QStringLiteral("local:") + local, url(QStringLiteral("site/"))});
    EXPECT_TRUE(into.out.startsWith(QStringLiteral("ws_ftp.exe: sent "))) << into.out.toStdString();
    EXPECT_EQ(into.exitCode, 0) << into.err.toStdString();
    EXPECT_EQ(read(root.filePath(QStringLiteral("site/PAGE.HTM"))), bytes);
}

TEST_F(FtpServerTest, ThePageKeepsItsNameInEveryTarget)
{
    const QStringList names = {QStringLiteral("news#1.htm"), QStringLiteral("what?.htm"), QStringLiteral("a%20b.htm"),
                               QStringLiteral("my page.htm")};
    for (const QString& sub : {QStringLiteral("typed"), QStringLiteral("folder")})
        ASSERT_TRUE(QDir(root.path()).mkdir(sub));
    for (const QString& name : names) {
        const QString local = home.filePath(QStringLiteral("web/") + name);
        QDir().mkpath(QFileInfo(local).absolutePath());
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
        f.close();
        const QString targets[] = {
            // The transfer dialog's default under a URL folder, with the trailing "l".
            app::DefaultRemoteTarget(url(QString()), local, true),
            // Typed with the page's name as it is, but for its "%", which a URL writes "%25".
            url(QStringLiteral("typed/")) + QString(name).replace(u'%', QStringLiteral("%25")),
            // A folder: the program appends the name.
            url(QStringLiteral("folder/")),
        };
        for (const QString& target : targets) {
            const Outcome run = ftp({QStringLiteral("local:") + local, target});
            EXPECT_EQ(run.exitCode, 0) << target.toStdString() << ": " << run.err.toStdString();
        }
    }
    QStringList withL;
    for (const QString& name : names)
        withL << name + u'l';
    auto listing = [&](const QString& dir) {
        QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
        files.sort();
        return files;
    };
    withL.sort();
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(listing(root.path()), withL);
    EXPECT_EQ(listing(root.filePath(QStringLiteral("typed"))), sorted);
    EXPECT_EQ(listing(root.filePath(QStringLiteral("folder"))), sorted);
    EXPECT_EQ(read(root.filePath(QStringLiteral("typed/news#1.htm"))), QByteArray("news#1.htm"));
}

TEST_F(FtpServerTest, ALoginFileThatOthersCanReadIsRefused)
{
    const QString local = page("x");
    const QString netrcFile = home.filePath(QStringLiteral(".netrc"));
    for (const auto mode : {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther,
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup,
                            QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther}) {
        ASSERT_TRUE(QFile::setPermissions(netrcFile, mode));
        const Outcome run = ftp({QStringLiteral("local:") + local, url(QStringLiteral("p.html"))});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, QStringLiteral("ws_ftp.exe: %1 can be read or changed by others: make it private with chmod 600 %1\n")
                               .arg(netrcFile));
    }
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("p.html"))));
    ASSERT_TRUE(QFile::setPermissions(netrcFile, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(ftp({QStringLiteral("local:") + local, url(QStringLiteral("p.html"))}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("p.html"))));
}

TEST_F(FtpServerTest, WrongPasswordIsRefusedWithAClearMessage)
{
    netrc(QStringLiteral("wrong"));
    const Outcome run = ftp({QStringLiteral("local:") + page("x"), url(QStringLiteral("p.html"))});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err, QStringLiteral("ws_ftp.exe: login refused by 127.0.0.1: check its entry in ~/.netrc\n"));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("p.html"))));
}

TEST_F(FtpServerTest, CommandLinesThatCannotUploadSayWhyOnOneLine)
{
    const QString local = page("x");
    const struct {
        QStringList args;
        int exitCode;
        QString err;
    } cases[] = {
        {{QStringLiteral("local:") + home.filePath(QStringLiteral("gone.htm")), url(QStringLiteral("p.html"))}, 1,
         QStringLiteral("ws_ftp.exe: cannot read local file \"%1\": No such file or directory\n").arg(home.filePath(QStringLiteral("gone.htm")))},
        {{QStringLiteral("local:") + local}, 1, QStringLiteral("ws_ftp.exe: no remote target given\n")},
        {{QStringLiteral("local:") + local, QStringLiteral("/www/p.html")}, 1,
         QStringLiteral("ws_ftp.exe: no host in remote target \"/www/p.html\"\n")},
        {{QStringLiteral("local:") + local, QStringLiteral("ftp://page:right-password@127.0.0.1:%1/p.html").arg(port)}, 1,
         QStringLiteral("ws_ftp.exe: a login in the remote target is not accepted: put the login in ~/.netrc\n")},
        {{local, url(QStringLiteral("p.html"))}, 2, QStringLiteral("ws_ftp.exe: usage: ws_ftp.exe [--quiet] local:<file> <remote target>\n")},
        {{}, 2, QStringLiteral("ws_ftp.exe: usage: ws_ftp.exe [--quiet] local:<file> <remote target>\n")},
    };
    for (const auto& c : cases) {
        const Outcome run = ftp(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("p.html"))));

    // Nothing listens: a connection failure, not a hang.
    server.kill();
    server.waitForFinished(5000);
    const Outcome closed = ftp({QStringLiteral("local:") + local, url(QStringLiteral("p.html"))});
    EXPECT_EQ(closed.exitCode, 1);
    EXPECT_TRUE(closed.err.startsWith(QStringLiteral("ws_ftp.exe: cannot connect to 127.0.0.1"))) << closed.err.toStdString();
    EXPECT_EQ(closed.err.count(u'\n'), 1);
}

// A real SSH server on 127.0.0.1 (Debian's openssh-server) with a host key of its own, for the
// check of the host's key against ~/.ssh/known_hosts; a HOME with a ~/.netrc login for it.
class SshServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && home.isValid());
        ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/sbin/sshd"))) << "no sshd: install openssh-server (scripts/install-deps.sh)";
        // The superuser's sshd wants its privilege separation folder, which a service start makes.
        if (::geteuid() == 0)
            QDir().mkpath(QStringLiteral("/run/sshd"));
        for (const QString& key : {QStringLiteral("host_key"), QStringLiteral("other_key")})
            ASSERT_EQ(QProcess::execute(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                                                         QStringLiteral("-N"), QString(), QStringLiteral("-f"), dir.filePath(key)}),
                      0);
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
        probe.close();
        write(dir.filePath(QStringLiteral("sshd_config")),
              QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2\nPidFile none\nUsePAM no\nStrictModes no\n"
                             "PasswordAuthentication no\nKbdInteractiveAuthentication no\nAuthorizedKeysFile none\n"
                             "Subsystem sftp internal-sftp\nLogLevel QUIET\n")
                  .arg(port)
                  .arg(dir.filePath(QStringLiteral("host_key")))
                  .toUtf8());
        server.start(QStringLiteral("/usr/sbin/sshd"), {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), dir.filePath(QStringLiteral("sshd_config"))});
        ASSERT_TRUE(server.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        bool listening = false;
        while (!listening && t.elapsed() < 10000 && server.state() == QProcess::Running) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            listening = s.waitForConnected(200);
            if (!listening)
                QThread::msleep(50);
        }
        ASSERT_TRUE(listening) << server.readAllStandardError().toStdString();
        QDir(home.path()).mkdir(QStringLiteral(".ssh"));
        write(home.filePath(QStringLiteral(".netrc")), "machine 127.0.0.1 login page password x\n");
    }

    void TearDown() override
    {
        server.kill();
        server.waitForFinished(5000);
    }

    static void write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    // A known_hosts line for the server with the public half of a key.
    QByteArray knownHost(const QString& key) const
    {
        QFile f(dir.filePath(key + QStringLiteral(".pub")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> words = f.readAll().split(' ');
        return QStringLiteral("[127.0.0.1]:%1 ").arg(port).toUtf8() + words.value(0) + ' ' + words.value(1) + '\n';
    }

    QTemporaryDir dir, home;
    QProcess server;
    quint16 port = 0;
};

TEST_F(SshServerTest, TheHostKeyMustBeTheOneInKnownHosts)
{
    const QString local = dir.filePath(QStringLiteral("p.htm"));
    write(local, "x");
    const QString target = QStringLiteral("sftp://127.0.0.1:%1%2/").arg(port).arg(dir.path());
    const QString knownHosts = home.filePath(QStringLiteral(".ssh/known_hosts"));
    const QString refused = QStringLiteral("ws_ftp.exe: the identity of 127.0.0.1 could not be verified");
    const struct {
        const char* what;
        QByteArray known; // empty: no known_hosts file
        bool accepted;
    } cases[] = {
        {"a host missing from known_hosts", {}, false},
        {"another host's key only", "[127.0.0.1]:1 " + knownHost(QStringLiteral("host_key")).mid(knownHost(QStringLiteral("host_key")).indexOf(' ') + 1), false},
        {"a key that does not match", knownHost(QStringLiteral("other_key")), false},
        {"the host's own key", knownHost(QStringLiteral("host_key")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(knownHosts);
        if (!c.known.isEmpty())
            write(knownHosts, c.known);
        const Outcome run = RunFtp(home.path(), {QStringLiteral("local:") + local, target});
        EXPECT_EQ(run.exitCode, 1);
        if (c.accepted) {
            // Past the host's check, the server takes no login here: the refusal is the login's.
            EXPECT_EQ(run.err, QStringLiteral("ws_ftp.exe: login refused by 127.0.0.1: check its entry in ~/.netrc\n"));
        } else {
            EXPECT_TRUE(run.err.startsWith(refused)) << run.err.toStdString();
        }
    }
}

} // namespace
