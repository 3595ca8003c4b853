#pragma once
// The progman service: hosts the DDE service "progman" and carries out its group commands as
// menu entries. It lives for its conversations: it ends when the last one closes, or when none
// comes soon after it started.
#include "progman_menu.h"
#include "vcl/dde.h"

#include <QObject>
#include <QTimer>

namespace install {

class TProgmanService : public QObject {
    Q_OBJECT
public:
    explicit TProgmanService(MenuFolders folders = MenuFolders::FromEnvironment(), QObject* parent = nullptr);

    // Starts listening; false (with the reason in Error) when another server holds the service.
    bool Start();
    QString Error() const { return m_server.ErrorString(); }
    vcl::DdeServer& Server() { return m_server; }
    TMenuWriter& Writer() { return m_writer; }

    // How long it waits for a first conversation.
    int IdleMs = 10000;

signals:
    void Finished();

private:
    vcl::DdeServer m_server;
    TMenuWriter m_writer;
    QTimer m_idle;
};

// The progman program: runs the service until it is finished; 0, or 1 when it cannot start.
int RunProgmanService(int argc, char** argv);

} // namespace install
