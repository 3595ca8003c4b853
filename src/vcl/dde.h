#pragma once
// DDE between local programs: a service is a Unix-domain socket named after the service in lower
// case, in $XDG_RUNTIME_DIR/vornalis-dde/ (else the private folder /tmp/vornalis-dde-<uid>/,
// made with mode 0700 and used only when it is ours and closed to others).
//
// A conversation is one socket connection. Both sides send frames:
//
//   length  4 bytes, big-endian: the size of what follows (type, serial and text), at most 1 MiB
//   type    1 byte
//   serial  4 bytes, big-endian: the client's number for the transaction, echoed in its answer
//   text    the rest, UTF-8
//
//   client -> server   'C' topic     open the conversation on a topic (the first frame)
//                      'R' item      request an item
//                      'X' command   execute a command
//   server -> client   'A' topic     the topic is served (the conversation stands)
//                      'N'           no such topic; the server then closes the connection
//                      'D' data      the item's data
//                      'E'           no data for the item
//                      'K' / 'F'     the command was carried out / refused
//
// An empty topic asks for any topic the server offers. Topics and services match without regard
// to case. An answer with another serial than the one awaited is a late answer and is dropped.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace vcl {

// The socket file of a service, or empty when the name cannot be one (empty, with "/", NUL or a
// leading "."), or when no private folder can be had. Makes the folder when it is missing.
QString DdeSocketPath(const QString& service);

enum class TDataMode { ddeAutomatic, ddeManual };

// The client side of a conversation.
class TDdeClientConv : public QObject {
    Q_OBJECT
public:
    explicit TDdeClientConv(QObject* owner = nullptr);
    ~TDdeClientConv() override; // closes the conversation

    TDataMode ConnectMode = TDataMode::ddeAutomatic;
    // The command that starts the server when nothing answers; when empty, the service name, a
    // blank and the topic are started instead.
    QString ServiceApplication;
    // How long a request (and a waited execute) waits for its answer.
    int TimeoutMs = 1000;
    // How long opening keeps trying after it started the service application.
    int StartWaitMs = 5000;

    const QString& DdeService() const { return m_service; }
    const QString& DdeTopic() const { return m_topic; }

    // Closes an open conversation and records service and topic. In automatic mode it then opens
    // the link and, when that fails, clears both again. True when the link is set (automatic: open).
    bool SetLink(const QString& service, const QString& topic);
    // Connects to the service and topic. When nothing answers, starts the service application
    // minimised and keeps trying for StartWaitMs. True when the conversation stands.
    bool OpenLink();
    // Ends the conversation, once the answer to the last command handed over without waiting has
    // come (or TimeoutMs passed); without a conversation it does nothing.
    void CloseLink();
    bool Connected() const;

    // The item's data, or nothing when there is no conversation or no data comes within TimeoutMs.
    std::optional<QString> RequestData(const QString& item);
    // Hands the command to the server. Without waiting: true when it was handed over. Waiting: true
    // when the server carried it out within TimeoutMs.
    bool ExecuteMacro(const QString& command, bool waitFlg);

private:
    bool connectOnce(int timeoutMs);
    bool send(char type, quint32 serial, const QString& text);
    // Waits (running a local event loop, so a server in this process is served) for the answer
    // with that serial. Its type and text, or nothing on time-out or disconnection.
    std::optional<std::pair<char, QString>> await(quint32 serial, int timeoutMs);

    QString m_service;
    QString m_topic;
    QLocalSocket* m_socket = nullptr;
    QByteArray m_buffer;
    quint32 m_serial = 0;
    // The last command handed over without waiting; closing waits for its answer (at most
    // TimeoutMs), so the server has read every command before the conversation ends.
    quint32 m_unanswered = 0;
};

// The server side: hosts one service with its topics and answers requests and executes.
class DdeServer : public QObject {
    Q_OBJECT
public:
    explicit DdeServer(const QString& service, QObject* parent = nullptr);
    ~DdeServer() override; // closes every conversation and removes the socket

    const QString& Service() const { return m_service; }

    // Topics offered; a server without topics serves every topic.
    QStringList Topics;
    // Answers a request: the data, or nothing for no data.
    std::function<std::optional<QString>(const QString& topic, const QString& item)> OnRequest;
    // Carries out an execute: true when done. Without a handler every command is refused.
    std::function<bool(const QString& topic, const QString& command)> OnExecute;

    // Starts listening. A socket left by a server that is gone is replaced; false when another
    // live server holds the service, or the socket cannot be made.
    bool Start();
    // Stops listening, ends every conversation and removes the socket.
    void Stop();
    bool Listening() const;
    QString ErrorString() const { return m_error; }

    int ConversationCount() const;

signals:
    void ConversationOpened(const QString& topic);
    void ConversationClosed(const QString& topic);
    // The last open conversation ended (a server that lives for its clients ends here).
    void LastConversationClosed();

private:
    struct Conversation {
        QPointer<QLocalSocket> socket;
        QByteArray buffer;
        QString topic;
        bool open = false;
    };

    void accept();
    void readFrom(QLocalSocket* socket);
    void dropped(QLocalSocket* socket);
    Conversation* find(QLocalSocket* socket);
    bool offers(const QString& topic) const;
    void releaseLock();

    QString m_service;
    QString m_path;
    QString m_error;
    QLocalServer* m_server = nullptr;
    int m_lockFd = -1; // the service's lock while this server serves
    QList<Conversation> m_conversations;
};

} // namespace vcl
