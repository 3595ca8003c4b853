/*
 * Drives the DDE client and server over Unix-domain sockets: within one process, against a helper
 * program in another, and against hand-made peers that stall or send nonsense. The fixture's
 * folder decides where the socket files lie, so client and server meet there by service name. A
 * typical test starts a recording server, opens a manual-mode client on it, sends requests or
 * macros and closes. It then has to let events run until the server has seen the close, and only
 * after that compares the log.
 */
#include "support/dde_folder.h"

#include "vcl/dde.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <cstring>
#include <unistd.h>

using vcl::DdeServer;
using vcl::TDataMode;
using vcl::TDdeClientConv;

namespace {

using Recorder = support::FakeDdeService;

// Builds a client that neither starts a program nor waits when nothing answers: the path does not
// exist and StartWaitMs is 0, so tests that expect a failed OpenLink end at once. SetLink comes
// last because in automatic mode it would open the link itself; the mode has to be manual by then.
std::unique_ptr<TDdeClientConv> manualClient(const QString& service, const QString& topic)
{
    auto conv = std::make_unique<TDdeClientConv>();
    conv->ConnectMode = TDataMode::ddeManual;
    conv->StartWaitMs = 0;
    conv->ServiceApplication = QStringLiteral("/nonexistent/program");
    conv->SetLink(service, topic);
    return conv;
}

QByteArray frame(char type, quint32 serial, const QByteArray& text)
{
    QByteArray out(9, '\0');
    // The length counts what follows it: 1 type byte, 4 serial bytes and the text. For "late" that
    // is 5 + 4 = 9, in a frame of 13 bytes. Both numbers are big-endian.
    qToBigEndian<quint32>(quint32(5 + text.size()), out.data());
    out[4] = type;
    qToBigEndian<quint32>(serial, out.data() + 5);
    return out + text;
}

QString peer()
{
    return support::DdePeer();
}

QStringList readLog(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// A socket made at the path and not listening, as a server leaves it between the two steps or
// when it dies; -1 when it cannot be made.
int boundSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The address was zeroed above, which supplies the NUL after the copied path.
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class DdeTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so the folder is set up before the test
    // body runs and goes only after the body's servers and clients have been destroyed.
    support::DdeFolder folder;
};

} // namespace

TEST_F(DdeTest, SocketPathIsLowerCaseInPrivateFolderAndRefusesNamesThatAreNotFileNames)
{
    const QString path = vcl::DdeSocketPath(QStringLiteral("NetScape"));
    EXPECT_EQ(path, folder.Dir() + QStringLiteral("/vornalis-dde/netscape"));
    struct stat st {};
    // Once a path has been asked for, the folder must exist with access for its owner alone. lstat
    // does not follow a symbolic link, so the mode is that of the entry itself.
    ASSERT_EQ(::lstat(QFile::encodeName(folder.Dir() + QStringLiteral("/vornalis-dde")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The service name becomes a file name. Names that are empty, hold a slash or begin with a dot
    // give an empty path instead of a place outside the folder, and a server with such a name
    // fails to start and says why.
    for (const char* bad : {"", "a/b", "../x", ".hidden", "/abs"})
        EXPECT_TRUE(vcl::DdeSocketPath(QString::fromLatin1(bad)).isEmpty()) << bad;
    DdeServer server(QStringLiteral("../escape"));
    EXPECT_FALSE(server.Start());
    EXPECT_FALSE(server.ErrorString().isEmpty());
}

TEST_F(DdeTest, FolderOpenToOthersIsNotUsed)
{
    const QString open = folder.Dir() + QStringLiteral("/vornalis-dde");
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    // With mode 0777 other users could put sockets into this folder, so it is passed over for one
    // under /tmp that carries the user id. For user 1000 the path is /tmp/vornalis-dde-1000/svc.
    const QString path = vcl::DdeSocketPath(QStringLiteral("svc"));
    EXPECT_FALSE(path.startsWith(open)) << path.toStdString();
    EXPECT_EQ(path, QStringLiteral("/tmp/vornalis-dde-%1/svc").arg(::getuid()));
}

TEST_F(DdeTest, RequestsAndExecutesInOneProcess)
{
    Recorder fake(QStringLiteral("Netscape"), {QStringLiteral("WWW_Activate"), QStringLiteral("WWW_OpenURL")});
    ASSERT_TRUE(fake.Server.Start()) << fake.Server.ErrorString().toStdString();

    // Service and topic are matched without regard to case, yet the client and the server's log
    // keep the spelling used here: the log says www_openurl although the server was given
    // WWW_OpenURL.
    auto conv = manualClient(QStringLiteral("NETSCAPE"), QStringLiteral("www_openurl"));
    EXPECT_EQ(conv->DdeService(), QStringLiteral("NETSCAPE"));
    EXPECT_FALSE(conv->Connected()); // manual mode only records the link
    ASSERT_TRUE(conv->OpenLink());
    EXPECT_EQ(fake.Server.ConversationCount(), 1);

    EXPECT_EQ(conv->RequestData(QStringLiteral("\"file:///a b.htm\",,-1")), QStringLiteral("data of \"file:///a b.htm\",,-1"));
    // A refused item comes back as nullopt, which a caller can tell from an empty answer. A
    // refused macro gives false when the second argument is true.
    EXPECT_EQ(conv->RequestData(QStringLiteral("none")), std::nullopt);
    EXPECT_TRUE(conv->ExecuteMacro(QStringLiteral("[Cmd(ø)]\r\n"), true));
    EXPECT_FALSE(conv->ExecuteMacro(QStringLiteral("refuse"), true));
    EXPECT_TRUE(conv->ExecuteMacro(QStringLiteral("later"), false));
    conv->CloseLink();
    EXPECT_FALSE(conv->Connected());
    EXPECT_FALSE(conv->RequestData(QStringLiteral("x")).has_value());
    EXPECT_FALSE(conv->ExecuteMacro(QStringLiteral("x"), false));

    // The server notices the close only when events are handled. By the time its last conversation
    // has ended, the commands sent before the close have been logged, so the log can be compared
    // in full.
    ASSERT_TRUE(support::WaitFor([&] { return fake.LastClosed == 1; }));
    EXPECT_EQ(fake.Log, (QStringList{QStringLiteral("request www_openurl \"file:///a b.htm\",,-1"),
                                     QStringLiteral("request www_openurl none"),
                                     QStringLiteral("execute www_openurl [Cmd(ø)]\r\n"),
                                     QStringLiteral("execute www_openurl refuse"),
                                     QStringLiteral("execute www_openurl later")}));
}

TEST_F(DdeTest, TopicsDecideWhichConversationsOpen)
{
    // A server with a topic list accepts a listed topic in any case and also an empty topic, but
    // not "other". The server further down has no list and accepts whatever topic is asked for.
    Recorder fake(QStringLiteral("progman"), {QStringLiteral("progman")});
    ASSERT_TRUE(fake.Server.Start());
    EXPECT_FALSE(manualClient(QStringLiteral("progman"), QStringLiteral("other"))->OpenLink());
    EXPECT_TRUE(manualClient(QStringLiteral("progman"), QStringLiteral(""))->OpenLink());
    EXPECT_TRUE(manualClient(QStringLiteral("PROGMAN"), QStringLiteral("ProgMan"))->OpenLink());
    EXPECT_FALSE(manualClient(QStringLiteral("nobody"), QStringLiteral("progman"))->OpenLink());

    Recorder any(QStringLiteral("any"));
    ASSERT_TRUE(any.Server.Start());
    EXPECT_TRUE(manualClient(QStringLiteral("any"), QStringLiteral("whatever"))->OpenLink());
}

TEST_F(DdeTest, AutomaticModeOpensOnSetLinkAndClearsTheLinkWhenNothingAnswers)
{
    Recorder fake(QStringLiteral("svc"));
    ASSERT_TRUE(fake.Server.Start());
    TDdeClientConv conv;
    conv.StartWaitMs = 0;
    EXPECT_TRUE(conv.SetLink(QStringLiteral("svc"), QStringLiteral("t")));
    EXPECT_TRUE(conv.Connected());
    // The service name and topic are started when no service application is set; no such program.
    EXPECT_FALSE(conv.SetLink(QStringLiteral("vornalis-no-such-service"), QStringLiteral("t")));
    // The failed attempt costs the earlier link as well: the conversation with svc is closed, and
    // service and topic end up blank instead of returning to their old values.
    EXPECT_FALSE(conv.Connected());
    EXPECT_TRUE(conv.DdeService().isEmpty());
    EXPECT_TRUE(conv.DdeTopic().isEmpty());
    EXPECT_FALSE(conv.ExecuteMacro(QStringLiteral("x"), false));
}

TEST_F(DdeTest, ServerKnowsWhenItsLastConversationCloses)
{
    Recorder fake(QStringLiteral("svc"));
    ASSERT_TRUE(fake.Server.Start());
    auto a = manualClient(QStringLiteral("svc"), QStringLiteral("t"));
    auto b = manualClient(QStringLiteral("svc"), QStringLiteral("t"));
    ASSERT_TRUE(a->OpenLink());
    ASSERT_TRUE(b->OpenLink());
    EXPECT_EQ(fake.Server.ConversationCount(), 2);
    // Destroying a client ends its conversation just as CloseLink does.
    a.reset();
    ASSERT_TRUE(support::WaitFor([&] { return fake.Server.ConversationCount() == 1; }));
    // One conversation is still open, so the event for the last one must not have come yet. It is
    // due when the count goes from 1 to 0.
    EXPECT_EQ(fake.LastClosed, 0);
    b->CloseLink();
    ASSERT_TRUE(support::WaitFor([&] { return fake.LastClosed == 1; }));
    EXPECT_EQ(fake.Server.ConversationCount(), 0);
}

TEST_F(DdeTest, StaleSocketIsReplacedLiveServerIsNotAndNothingIsLeftBehind)
{
    const QString path = vcl::DdeSocketPath(QStringLiteral("svc"));
    // A socket file whose server is gone.
    const int gone = boundSocket(path);
    ASSERT_GE(gone, 0);
    ::close(gone);
    // Closing a bound socket does not delete its file. This is what a server that died leaves
    // behind, and bind would fail on the path as long as the file is there.
    ASSERT_TRUE(QFileInfo::exists(path));
    {
        Recorder fake(QStringLiteral("svc"));
        ASSERT_TRUE(fake.Server.Start()) << fake.Server.ErrorString().toStdString();
        // "SVC" leads to the same path as "svc", so this server meets a live one and has to leave
        // its socket alone. The conversation below shows that the first server still answers.
        DdeServer second(QStringLiteral("SVC"));
        EXPECT_FALSE(second.Start());
        EXPECT_TRUE(second.ErrorString().contains(QStringLiteral("already served")));
        auto conv = manualClient(QStringLiteral("svc"), QStringLiteral("t"));
        ASSERT_TRUE(conv->OpenLink());
        EXPECT_EQ(conv->RequestData(QStringLiteral("i")), QStringLiteral("data of i"));
    }
    // The first server was destroyed at the end of the block and has to take its socket file with
    // it.
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A server of another process that has made its socket but does not listen yet holds the
// service's lock: its socket is not taken for a stale one.
TEST_F(DdeTest, ServerThatIsStillStartingKeepsItsService)
{
    const QString path = vcl::DdeSocketPath(QStringLiteral("svc"));
    const int sock = boundSocket(path);
    ASSERT_GE(sock, 0);
    const QByteArray native = QFile::encodeName(path);
    // The lock file lies beside the socket, with ".lock" added to its name. A flock belongs to the
    // open file description, so a second open of the same file conflicts even within one process;
    // that lets the test play the part of the other server.
    const int lock = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    {
        DdeServer second(QStringLiteral("svc"));
        EXPECT_FALSE(second.Start());
        EXPECT_TRUE(second.ErrorString().contains(QStringLiteral("already served")));
    }
    struct stat st {};
    // Neither the refused start nor the destruction of the refused server may remove a socket that
    // belongs to another.
    EXPECT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Once that server is gone, its socket and lock are taken over, and removed at the end.
    ::close(lock);
    ::close(sock);
    {
        Recorder fake(QStringLiteral("svc"));
        ASSERT_TRUE(fake.Server.Start()) << fake.Server.ErrorString().toStdString();
    }
    // QDir::System is needed for the listing to include sockets, which are neither plain files nor
    // folders. Without it a socket left behind would go unnoticed.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{});
}

TEST_F(DdeTest, SilentServerTimesOutAndLateAnswersAreDropped)
{
    // A server that answers the handshake, sits on the first request and answers it only together
    // with the second one.
    QLocalServer raw;
    ASSERT_TRUE(raw.listen(vcl::DdeSocketPath(QStringLiteral("slow"))));
    QLocalSocket* peerSocket = nullptr;
    QByteArray got;
    int requests = 0;
    QObject::connect(&raw, &QLocalServer::newConnection, [&] {
        peerSocket = raw.nextPendingConnection();
        QObject::connect(peerSocket, &QLocalSocket::readyRead, [&] {
            got += peerSocket->readAll();
            // A stream may deliver frames in pieces or several at once. The bytes are gathered in
            // got, and a frame is taken only when its 4 length bytes and the len bytes after them
            // are all there; the rest waits for the next readyRead.
            while (got.size() >= 4) {
                const quint32 len = qFromBigEndian<quint32>(got.constData());
                if (quint32(got.size() - 4) < len)
                    break;
                const char type = got.at(4);
                const quint32 serial = qFromBigEndian<quint32>(got.constData() + 5);
                got.remove(0, 4 + int(len));
                // 'C' opens the conversation and is answered with 'A'; 'R' asks for data and is
                // answered with 'D'. Other types get no reply, which is what makes the
                // ExecuteMacro at the end time out.
                if (type == 'C')
                    peerSocket->write(frame('A', serial, ""));
                else if (type == 'R' && ++requests == 2) {
                    // The serial one below the second request's is that of the first, which the
                    // client has given up on by now. It must drop "late" and wait for the answer
                    // that carries the serial of its current request.
                    peerSocket->write(frame('D', serial - 1, "late"));
                    peerSocket->write(frame('D', serial, "second"));
                }
            }
        });
    });
    auto conv = manualClient(QStringLiteral("slow"), QStringLiteral("t"));
    conv->TimeoutMs = 200;
    ASSERT_TRUE(conv->OpenLink());
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(conv->RequestData(QStringLiteral("first")), std::nullopt);
    // TimeoutMs is 200. The bounds of 150 and 2000 leave room for coarse timers and a busy
    // machine, yet show that the client did wait and did stop.
    EXPECT_GE(t.elapsed(), 150);
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(conv->RequestData(QStringLiteral("second")), QStringLiteral("second"));
    EXPECT_FALSE(conv->ExecuteMacro(QStringLiteral("x"), true)); // no answer within the time-out
}

TEST_F(DdeTest, GarbageFromThePeerEndsTheConversation)
{
    QLocalServer raw;
    ASSERT_TRUE(raw.listen(vcl::DdeSocketPath(QStringLiteral("junk"))));
    QObject::connect(&raw, &QLocalServer::newConnection, [&] {
        QLocalSocket* s = raw.nextPendingConnection();
        QObject::connect(s, &QLocalSocket::readyRead, [s] {
            s->readAll();
            // Read as a frame, the first four bytes announce a length of 0xFFFFFFFF. The client
            // must end the conversation instead of waiting for that much data.
            s->write(QByteArray("\xff\xff\xff\xffjunk", 8));
        });
    });
    auto conv = manualClient(QStringLiteral("junk"), QStringLiteral("t"));
    EXPECT_FALSE(conv->OpenLink());

    // And the server side drops a client that does not speak the protocol.
    Recorder fake(QStringLiteral("svc"));
    ASSERT_TRUE(fake.Server.Start());
    QLocalSocket s;
    s.connectToServer(vcl::DdeSocketPath(QStringLiteral("svc")));
    ASSERT_TRUE(s.waitForConnected(1000));
    // The size is given because the data begins with zero bytes, where a C string would end. The
    // frame claims a length of 1, less than the 5 that type and serial need, so it is wrong
    // whatever follows.
    s.write(QByteArray("\x00\x00\x00\x01", 4));
    s.flush();
    EXPECT_TRUE(support::WaitFor([&] { return s.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(fake.Log.isEmpty());
}

TEST_F(DdeTest, ClientInThisProcessTalksToServerInAnother)
{
    QTemporaryDir tmp;
    const QString log = tmp.filePath(QStringLiteral("log"));
    QProcess server;
    server.start(peer(), {QStringLiteral("serve"), QStringLiteral("Mosaic"), log});
    ASSERT_TRUE(server.waitForStarted());
    // Ready only once it listens: its socket file comes a moment earlier.
    ASSERT_TRUE(support::WaitFor([&] { return server.canReadLine(); }));
    EXPECT_EQ(server.readLine().trimmed(), QByteArray("listening"));
    const QString path = vcl::DdeSocketPath(QStringLiteral("Mosaic"));
    ASSERT_TRUE(QFileInfo::exists(path));

    auto conv = manualClient(QStringLiteral("Mosaic"), QStringLiteral("WWW_OpenURL"));
    ASSERT_TRUE(conv->OpenLink());
    EXPECT_EQ(conv->RequestData(QStringLiteral("\"file:///p.htm\",,-1,1,,,")), QStringLiteral("reply:\"file:///p.htm\",,-1,1,,,"));
    EXPECT_TRUE(conv->ExecuteMacro(QStringLiteral("[AddItem(x)]\r\n"), false));
    conv->CloseLink();

    // The peer ends with its last conversation and takes its socket with it.
    ASSERT_TRUE(server.waitForFinished(5000));
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    // The helper writes CR and LF as the visible characters \r and \n, so each entry stays on one
    // line and readLog can split at line ends. "started " ends in a space because the helper got
    // no further arguments.
    EXPECT_EQ(readLog(log), (QStringList{QStringLiteral("started "),
                                         QStringLiteral("request WWW_OpenURL \"file:///p.htm\",,-1,1,,,"),
                                         QStringLiteral("execute WWW_OpenURL [AddItem(x)]\\r\\n")}));
}

TEST_F(DdeTest, ServerInThisProcessAnswersClientInAnother)
{
    Recorder fake(QStringLiteral("Iexplore"));
    ASSERT_TRUE(fake.Server.Start());
    auto run = [](const QStringList& args) {
        QProcess client;
        // The server under test lives in this thread and answers only while events are handled.
        // QProcess::waitForFinished would block it and the client would get no answer, so a loop
        // runs until the client ends, or for 10 seconds at most.
        QEventLoop loop;
        QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
        client.start(peer(), args);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return std::make_pair(client.exitCode(), QString::fromUtf8(client.readAllStandardOutput()).trimmed());
    };
    EXPECT_EQ(run({QStringLiteral("request"), QStringLiteral("iexplore"), QStringLiteral("WWW_GetWindowInfo"), QStringLiteral("0xFFFFFFFF")}),
              std::make_pair(0, QStringLiteral("data of 0xFFFFFFFF")));
    EXPECT_EQ(run({QStringLiteral("request"), QStringLiteral("iexplore"), QStringLiteral("t"), QStringLiteral("none")}).first, 1);
    EXPECT_EQ(run({QStringLiteral("execute"), QStringLiteral("iexplore"), QStringLiteral("t"), QStringLiteral("[Go]")}).first, 0);
    ASSERT_TRUE(support::WaitFor([&] { return fake.Log.size() == 3; }));
    EXPECT_EQ(fake.Log.last(), QStringLiteral("execute t [Go]"));
    // Each run is a client of its own that opens and closes one conversation, so the server loses
    // its last conversation three times, the refused request included.
    EXPECT_EQ(fake.LastClosed, 3);
}

TEST_F(DdeTest, OpeningStartsTheServiceApplicationWhenNothingAnswers)
{
    QTemporaryDir tmp;
    const QString log = tmp.filePath(QStringLiteral("log"));
    TDdeClientConv conv;
    conv.ConnectMode = TDataMode::ddeManual;
    // No server is running yet, so OpenLink has to start this command line and keep trying until
    // the helper serves. The last word is passed on to the helper, and its log shows that it
    // arrived.
    conv.ServiceApplication = peer() + QStringLiteral(" serve Mosaic ") + log + QStringLiteral(" -nosplash");
    conv.SetLink(QStringLiteral("Mosaic"), QStringLiteral("WWW_Activate"));
    ASSERT_TRUE(conv.OpenLink());
    EXPECT_EQ(conv.RequestData(QStringLiteral("0xFFFFFFFF")), QStringLiteral("reply:0xFFFFFFFF"));
    conv.CloseLink();
    // value(0) gives an empty string when the log has no lines, so a missing log fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(readLog(log).value(0), QStringLiteral("started -nosplash"));

    // A program that starts but never serves: opening gives up after the wait.
    TDdeClientConv idle;
    idle.ConnectMode = TDataMode::ddeManual;
    idle.StartWaitMs = 300;
    idle.ServiceApplication = QStringLiteral("/bin/true");
    idle.SetLink(QStringLiteral("nobody"), QStringLiteral("t"));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(idle.OpenLink());
    // The program ends at once without serving, but the client still waits out its StartWaitMs of
    // 300. The bound of 250 leaves room for coarse timers.
    EXPECT_GE(t.elapsed(), 250);
}

namespace {

TEST_F(DdeTest, CommandsHandedOverRightBeforeClosingAreAllCarriedOutInOrder)
{
    Recorder fake(QStringLiteral("svc"));
    ASSERT_TRUE(fake.Server.Start());
    auto conv = manualClient(QStringLiteral("svc"), QStringLiteral("t"));
    ASSERT_TRUE(conv->OpenLink());
    QStringList expected;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(conv->ExecuteMacro(QStringLiteral("[Cmd(%1)]").arg(i), false));
        expected.append(QStringLiteral("execute t [Cmd(%1)]").arg(i));
    }
    // The commands were handed over without waiting for an answer, so some may still be on their
    // way here. Closing must not discard them or change their order: the log has to run from
    // [Cmd(0)] to [Cmd(4)].
    conv->CloseLink();
    ASSERT_TRUE(support::WaitFor([&] { return fake.LastClosed == 1; }));
    EXPECT_EQ(fake.Log, expected);
}

} // namespace
