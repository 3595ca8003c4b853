/*
 * Gives a DDE test a socket folder of its own and a service inside the test process. The folder
 * object swaps XDG_RUNTIME_DIR for its lifetime, so it must exist before a peer process that
 * should inherit the value is started. The service logs each question before it hands it to Reply
 * or Carry, so the log also holds those answered with no data or refused.
 */
#include "dde_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>

namespace support {

DdeFolder::DdeFolder() : m_dir(QStringLiteral("/tmp/vdde-XXXXXX"))
{
    // An unset variable and an empty one both read back as an empty array; the flag tells the
    // destructor which to restore.
    m_had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    m_saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
}

DdeFolder::~DdeFolder()
{
    if (m_had)
        qputenv("XDG_RUNTIME_DIR", m_saved);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

FakeDdeService::FakeDdeService(const QString& service, QStringList topics) : Server(service)
{
    Server.Topics = std::move(topics);
    Reply = [](const QString&, const QString& item) -> std::optional<QString> {
        if (item == QLatin1String("none"))
            return std::nullopt;
        return QStringLiteral("data of ") + item;
    };
    Carry = [](const QString& command) { return command != QLatin1String("refuse"); };
    Server.OnRequest = [this](const QString& topic, const QString& item) {
        Log << QStringLiteral("request %1 %2").arg(topic, item);
        return Reply(topic, item);
    };
    Server.OnExecute = [this](const QString& topic, const QString& command) {
        Log << QStringLiteral("execute %1 %2").arg(topic, command);
        return Carry(command);
    };
    QObject::connect(&Server, &vcl::DdeServer::LastConversationClosed, [this] { ++LastClosed; });
}

QString DdePeer()
{
    return QStringLiteral(VORNALIS_DDE_PEER);
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Keeps the wait from spinning when no event is pending.
        QThread::msleep(5);
    }
    return true;
}

} // namespace support
