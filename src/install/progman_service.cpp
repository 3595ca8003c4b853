/*
 * Ties a DDE server to a menu writer and ends the program when its conversations are over. Each
 * execute text goes to TMenuWriter::Execute, whose result is handed back to the server. Finished
 * is emitted by the server's last close or by the idle timer, and RunProgmanService turns it into
 * quit.
 */
#include "progman_service.h"

#include <QCoreApplication>

#include <cstdio>

namespace install {

TProgmanService::TProgmanService(MenuFolders folders, QObject* parent)
    : QObject(parent), m_server(QStringLiteral("progman")), m_writer(std::move(folders))
{
    m_server.OnExecute = [this](const QString&, const QString& command) {
        const bool done = m_writer.Execute(command);
        if (!done)
            std::fprintf(stderr, "progman: %s\n", qPrintable(m_writer.Error()));
        return done;
    };
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_server.ConversationCount() == 0)
            emit Finished();
    });
    // The timer only guards the wait for a first conversation; from then on the last close
    // decides.
    connect(&m_server, &vcl::DdeServer::ConversationOpened, &m_idle, &QTimer::stop);
    connect(&m_server, &vcl::DdeServer::LastConversationClosed, this, &TProgmanService::Finished);
}

bool TProgmanService::Start()
{
    if (!m_server.Start())
        return false;
    m_idle.start(IdleMs);
    return true;
}

int RunProgmanService(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TProgmanService service;
    if (!service.Start()) {
        std::fprintf(stderr, "progman: %s\n", qPrintable(service.Error()));
        return 1;
    }
    // Queued, so quit runs from the event loop after the emitting code has returned.
    QObject::connect(&service, &TProgmanService::Finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    return app.exec();
}

} // namespace install
