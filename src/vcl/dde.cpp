/*
 * Carries DDE-style conversations between programs over local sockets, with a client and a server
 * that exchange length-prefixed frames. A client connects to the socket named after the service,
 * opens a topic with 'C', and then sends 'R' requests or 'X' commands. The server answers each
 * with the same serial, by which await pairs reply and question. A lock file beside the socket
 * lets one server at a time serve a name. Waiting runs local event loops, so other code can run,
 * and even close the link or delete the server, during a call.
 */
#include "dde.h"

#include "guard.h"
#include "win/private_folder.h"
#include "win/winexec.h"

#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSet>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vcl {

namespace {

// Upper limit for the length field, which counts the type, the serial and the text but not its own
// four bytes.
constexpr quint32 kMaxFrame = 1u << 20;
constexpr int kHeader = 4;

struct Frame {
    char type = 0;
    quint32 serial = 0;
    QString text;
};

// Layout: length, type byte, serial, UTF-8 text, with both numbers big-endian. For 'R' with "ab"
// the length field is 1 + 4 + 2 = 7 and the whole frame takes 11 bytes.
QByteArray encode(char type, quint32 serial, const QString& text)
{
    const QByteArray body = text.toUtf8();
    QByteArray out(kHeader + 1 + 4, '\0');
    qToBigEndian<quint32>(quint32(1 + 4 + body.size()), out.data());
    out[kHeader] = type;
    qToBigEndian<quint32>(serial, out.data() + kHeader + 1);
    return out + body;
}

// The next whole frame at the front of buffer, taken out of it. Sets bad for a frame that cannot
// be one (too short or too long): the peer is then not speaking this protocol.
std::optional<Frame> take(QByteArray& buffer, bool& bad)
{
    if (buffer.size() < kHeader)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // Five bytes are the least a frame can have: type and serial with an empty text.
    if (length < 5 || length > kMaxFrame) {
        bad = true;
        return std::nullopt;
    }
    // An incomplete frame stays in the buffer untouched, and bad stays false, so the caller can
    // try again when more bytes have come.
    if (quint32(buffer.size() - kHeader) < length)
        return std::nullopt;
    Frame f;
    f.type = buffer.at(kHeader);
    f.serial = qFromBigEndian<quint32>(buffer.constData() + kHeader + 1);
    f.text = QString::fromUtf8(buffer.constData() + kHeader + 5, qsizetype(length) - 5);
    buffer.remove(0, kHeader + qsizetype(length));
    return f;
}

QString socketFolder()
{
    return win::PrivateFolder(QStringLiteral("vornalis-dde"));
}

// Waits in a local event loop for ms, so that servers in this process go on serving.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// An empty result means that the name or the folder cannot be used. A slash or a leading dot is
// refused so that the name stays a plain file in the folder. Lower-casing makes "Viewer" and
// "VIEWER" the same service.
QString DdeSocketPath(const QString& service)
{
    if (service.isEmpty() || service.contains(u'/') || service.contains(QChar(0)) || service.startsWith(u'.')
        || service.size() > 64)
        return QString();
    const QString folder = socketFolder();
    if (folder.isEmpty())
        return QString();
    return folder + u'/' + service.toLower();
}

// ---------------------------------------------------------------------------------------------
// Client

TDdeClientConv::TDdeClientConv(QObject* owner) : QObject(owner) {}

TDdeClientConv::~TDdeClientConv()
{
    CloseLink();
}

// In manual mode the names are only stored and true says nothing about a connection; OpenLink
// makes it later. Otherwise a failure clears the names, so a later OpenLink fails at once instead
// of starting the program again.
bool TDdeClientConv::SetLink(const QString& service, const QString& topic)
{
    CloseLink();
    m_service = service;
    m_topic = topic;
    if (ConnectMode == TDataMode::ddeManual)
        return true;
    if (OpenLink())
        return true;
    m_service.clear();
    m_topic.clear();
    return false;
}

bool TDdeClientConv::Connected() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

// One attempt without starting a program. A connected socket is not enough: the server must also
// accept the topic with 'A'. The timeout applies to the connection and to the answer separately,
// so the call can take about twice that long.
bool TDdeClientConv::connectOnce(int timeoutMs)
{
    CloseLink();
    const QString path = DdeSocketPath(m_service);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    m_socket = new QLocalSocket(this);
    m_socket->connectToServer(path);
    if (!m_socket->waitForConnected(timeoutMs)) {
        CloseLink();
        return false;
    }
    const quint32 serial = ++m_serial;
    if (!send('C', serial, m_topic)) {
        CloseLink();
        return false;
    }
    const auto answer = await(serial, timeoutMs);
    if (!answer || answer->first != 'A') {
        CloseLink();
        return false;
    }
    return true;
}

// Tries a running server first, then starts the program and keeps trying until StartWaitMs has
// passed. The time is checked only before each attempt, so the last one can run past it.
bool TDdeClientConv::OpenLink()
{
    if (Connected())
        return true;
    if (m_service.isEmpty())
        return false;
    if (connectOnce(TimeoutMs))
        return true;
    // Without a ServiceApplication the service name serves as the program and the topic as its
    // argument.
    const QString command = ServiceApplication.isEmpty() ? m_service + u' ' + m_topic : ServiceApplication;
    if (win::WinExec(command, win::SW_SHOWMINNOACTIVE) < 32)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < StartWaitMs) {
        pause(50);
        if (connectOnce(TimeoutMs))
            return true;
    }
    return false;
}

// Can block for up to TimeoutMs while the answer to the last unwaited command is awaited, also
// when called from the destructor.
void TDdeClientConv::CloseLink()
{
    if (!m_socket)
        return;
    // The serial is cleared before waiting because await itself calls CloseLink on a bad frame;
    // that inner call must not wait again.
    if (const quint32 last = std::exchange(m_unanswered, 0); last != 0 && Connected())
        await(last, TimeoutMs);
    // The wait above may have closed the link already.
    if (!m_socket)
        return;
    // Detached from the member first, so that the link already counts as closed while the rest is
    // written out.
    QLocalSocket* socket = m_socket;
    m_socket = nullptr;
    m_buffer.clear();
    // A command handed over without waiting still reaches the server.
    while (socket->state() == QLocalSocket::ConnectedState && socket->bytesToWrite() > 0
           && socket->waitForBytesWritten(TimeoutMs)) {
    }
    socket->disconnect(this);
    // Abort drops unsent bytes, hence the loop before it. Deletion is deferred because this can
    // run inside one of the socket's own signals.
    socket->abort();
    socket->deleteLater();
}

bool TDdeClientConv::send(char type, quint32 serial, const QString& text)
{
    if (!Connected())
        return false;
    const QByteArray bytes = encode(type, serial, text);
    if (m_socket->write(bytes) != bytes.size())
        return false;
    m_socket->flush();
    return true;
}

// Returns nothing on a timeout, a lost connection or a bad frame; only the bad frame closes the
// link here. Frames with another serial are discarded: if command 5 was sent without waiting and
// request 6 follows, answer 5 is skipped and 6 is returned.
std::optional<std::pair<char, QString>> TDdeClientConv::await(quint32 serial, int timeoutMs)
{
    std::optional<std::pair<char, QString>> answer;
    bool bad = false;
    // The link may be closed and its socket deleted while the loop below runs.
    QPointer<QLocalSocket> socket = m_socket;
    // True means that waiting is over, with or without an answer.
    auto scan = [&] {
        if (!socket)
            return true;
        m_buffer += socket->readAll();
        while (auto f = take(m_buffer, bad)) {
            if (f->serial == serial) {
                answer = std::make_pair(f->type, f->text);
                // Answers come in order: every command before this one has been read too.
                if (m_unanswered <= serial)
                    m_unanswered = 0;
                return true;
            }
        }
        return bad || socket->state() != QLocalSocket::ConnectedState;
    };
    // Looks before waiting, since bytes that have already arrived may not raise readyRead again.
    if (!scan()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(socket, &QLocalSocket::readyRead, &loop, [&] {
            if (scan())
                loop.quit();
        });
        connect(socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        connect(socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // A disconnect can end the loop while the answer is still unread in the socket.
        if (!answer)
            scan();
    }
    if (bad)
        CloseLink();
    return answer;
}

// An empty string is a valid answer; no value means that the request failed or was not answered in
// time. After a timeout the link stays open, and the late answer is skipped by its serial.
std::optional<QString> TDdeClientConv::RequestData(const QString& item)
{
    const quint32 serial = ++m_serial;
    if (!send('R', serial, item))
        return std::nullopt;
    const auto answer = await(serial, TimeoutMs);
    if (!answer || answer->first != 'D')
        return std::nullopt;
    return answer->second;
}

// Without waiting, true means only that the command was handed to the socket; with waiting, that
// the server reported it carried out.
bool TDdeClientConv::ExecuteMacro(const QString& command, bool waitFlg)
{
    const quint32 serial = ++m_serial;
    if (!send('X', serial, command))
        return false;
    if (!waitFlg) {
        // The newest serial is enough, because its answer shows that the earlier commands have
        // been read too.
        m_unanswered = serial;
        return true;
    }
    const auto answer = await(serial, TimeoutMs);
    return answer && answer->first == 'K';
}

// ---------------------------------------------------------------------------------------------
// Server

DdeServer::DdeServer(const QString& service, QObject* parent) : QObject(parent), m_service(service) {}

DdeServer::~DdeServer()
{
    Stop();
}

bool DdeServer::Listening() const
{
    return m_server && m_server->isListening();
}

// Counts only conversations whose topic was accepted; a socket that has not yet sent 'C' is left
// out.
int DdeServer::ConversationCount() const
{
    int n = 0;
    for (const Conversation& c : m_conversations)
        n += c.open ? 1 : 0;
    return n;
}

// An empty Topics list accepts every topic, and a client that names no topic is always accepted.
bool DdeServer::offers(const QString& topic) const
{
    if (Topics.isEmpty())
        return true;
    if (topic.isEmpty())
        return true;
    return Topics.contains(topic, Qt::CaseInsensitive);
}

namespace {

// The lock beside a service's socket. A live server holds it for as long as it serves and the
// kernel drops it when the process ends in any way, so holding it proves that a socket already
// there was left by a server that is gone, even while another server is between making its
// socket and listening on it. -1: another server holds it; -2: it cannot be made.
int takeServiceLock(const QByteArray& lockPath)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Close-on-exec keeps started programs from inheriting the descriptor, which would hold
        // the lock after this server ended.
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return -2;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        // A server that stopped meanwhile removed the file it had locked: take the one named now.
        struct stat held {}, named {};
        // The same device and inode mean that the locked file is still the one at this path.
        // Otherwise the lock is on a removed file and excludes nobody, so the next round opens the
        // path again.
        if (::fstat(fd, &held) == 0 && ::stat(lockPath.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

} // namespace

// Does nothing when already listening. On failure it returns false with the reason in m_error. The
// lock must be taken before the old socket is removed, or a live server could lose its socket.
bool DdeServer::Start()
{
    if (Listening())
        return true;
    m_error.clear();
    m_path = DdeSocketPath(m_service);
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("No socket for the service \"%1\"").arg(m_service);
        return false;
    }
    // Made once and kept over Stop and Start, so newConnection is not connected twice.
    if (!m_server) {
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, [this] { Guard([this] { accept(); }); });
    }
    const QByteArray lockPath = QFile::encodeName(m_path + QStringLiteral(".lock"));
    if (m_lockFd < 0) {
        m_lockFd = takeServiceLock(lockPath);
        if (m_lockFd < 0) {
            m_error = m_lockFd == -1 ? QStringLiteral("The service \"%1\" is already served").arg(m_service)
                                     : QStringLiteral("No lock for the service \"%1\": %2").arg(m_service, qt_error_string(errno));
            m_lockFd = -1;
            return false;
        }
    }
    // Holding the lock, a socket already there was left by a server that is gone.
    QLocalServer::removeServer(m_path);
    if (m_server->listen(m_path))
        return true;
    m_error = m_server->errorString();
    releaseLock();
    return false;
}

void DdeServer::releaseLock()
{
    if (m_lockFd < 0)
        return;
    // Removed while still held, so that a server opening the old file meanwhile sees it is gone.
    ::unlink(QFile::encodeName(m_path + QStringLiteral(".lock")).constData());
    ::close(m_lockFd);
    m_lockFd = -1;
}

// The handlers are disconnected before the abort, so stopping emits no ConversationClosed or
// LastConversationClosed.
void DdeServer::Stop()
{
    // The list is emptied first, so that code reached from here finds no conversation half taken
    // down.
    const QList<Conversation> conversations = m_conversations;
    m_conversations.clear();
    for (const Conversation& c : conversations) {
        if (c.socket) {
            c.socket->disconnect(this);
            c.socket->abort();
            c.socket->deleteLater();
        }
    }
    // Closing removes the socket file, so it comes before the lock is released; the other way
    // round it could remove the socket of a server that has just started.
    if (m_server && m_server->isListening())
        m_server->close();
    releaseLock();
}

// The pointer goes into the list and is valid only until the list changes; look it up again after
// a handler or signal has run.
DdeServer::Conversation* DdeServer::find(QLocalSocket* socket)
{
    for (Conversation& c : m_conversations)
        if (c.socket == socket)
            return &c;
    return nullptr;
}

void DdeServer::accept()
{
    // One newConnection signal can stand for several waiting clients.
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        Conversation c;
        c.socket = socket;
        m_conversations.append(c);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Guard([&] { readFrom(socket); }); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Guard([&] { dropped(socket); }); });
        // Bytes that came before readyRead was connected would otherwise lie unread until the
        // client wrote more.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

// Carries out the whole frames that have arrived, in order. The first must be 'C' with an offered
// topic; after that only 'R' and 'X' are accepted. The handlers may stop or delete the server or
// drop this conversation, so the state is copied to locals and checked again after each call.
void DdeServer::readFrom(QLocalSocket* socket)
{
    // Sockets being read: a call made while answering (a client gone drops the conversation at
    // once) leaves the reading to the call under way, which keeps the frames in order.
    static QSet<QLocalSocket*> reading;
    if (reading.contains(socket))
        return;
    Conversation* c = find(socket);
    if (!c)
        return;
    reading.insert(socket);
    // Takes the socket off the list on every way out. The set is static, so this works even when
    // the server was deleted meanwhile.
    struct Done {
        QLocalSocket* socket;
        ~Done() { reading.remove(socket); }
    } done{socket};

    QPointer<DdeServer> self = this;
    QPointer<QLocalSocket> live = socket;
    // From here on c is not used again, since a handler can change the list it points into.
    QByteArray buffer = std::exchange(c->buffer, QByteArray());
    bool open = c->open;
    QString topic = c->topic;
    bool bad = false;
    const auto answer = [&](char type, quint32 serial, const QString& text) {
        if (self && live && find(socket) && socket->state() == QLocalSocket::ConnectedState) {
            socket->write(encode(type, serial, text));
            socket->flush();
        }
    };
    // What a client wrote before it went is still carried out.
    while (self) {
        // Also picks up what arrived during the last handler, when the nested call returned
        // without reading.
        if (live && live->isOpen())
            buffer += live->readAll();
        const auto f = take(buffer, bad);
        if (!f)
            break;
        if (!open) {
            if (f->type != 'C' || !offers(f->text)) {
                answer('N', f->serial, QString());
                // This kind of disconnect sends pending bytes first, so the refusal still goes
                // out.
                if (live && find(socket))
                    socket->disconnectFromServer();
                return;
            }
            open = true;
            topic = f->text;
            if (Conversation* now = find(socket)) {
                now->open = true;
                now->topic = topic;
            }
            answer('A', f->serial, f->text);
            emit ConversationOpened(f->text);
            continue;
        }
        if (f->type == 'R') {
            std::optional<QString> data;
            if (OnRequest)
                Guard([&] { data = OnRequest(topic, f->text); });
            // 'D' carries the data, even when empty; 'E' means that there is no handler or that it
            // gave no value.
            answer(data ? 'D' : 'E', f->serial, data.value_or(QString()));
        } else if (f->type == 'X') {
            bool carried = false;
            if (OnExecute)
                Guard([&] { carried = OnExecute(topic, f->text); });
            answer(carried ? 'K' : 'F', f->serial, QString());
        } else {
            // An unknown type, or a second 'C', ends the conversation below.
            bad = true;
            break;
        }
    }
    if (!self)
        return;
    if (Conversation* now = find(socket))
        now->buffer = buffer; // a frame not yet whole waits for its rest
    if (bad && live && find(socket))
        socket->disconnectFromServer();
}

void DdeServer::dropped(QLocalSocket* socket)
{
    // What the client wrote before it closed is still carried out.
    if (socket->bytesAvailable() > 0)
        readFrom(socket);
    QPointer<DdeServer> self = this;
    bool wasOpen = false;
    QString topic;
    // Removed before the signals, so a slot that asks for ConversationCount no longer counts this
    // one.
    for (qsizetype i = 0; i < m_conversations.size(); ++i) {
        if (m_conversations[i].socket == socket) {
            wasOpen = m_conversations[i].open;
            topic = m_conversations[i].topic;
            m_conversations.removeAt(i);
            break;
        }
    }
    socket->deleteLater();
    // A client that never got its topic accepted leaves without a signal.
    if (!wasOpen)
        return;
    emit ConversationClosed(topic);
    // A slot of the signal above may have deleted the server. With two open conversations, the
    // first to go leaves a count of 1 and only the second raises this signal.
    if (self && ConversationCount() == 0)
        emit LastConversationClosed();
}

} // namespace vcl
