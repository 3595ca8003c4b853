#pragma once
// A private DDE socket folder for one test: XDG_RUNTIME_DIR points at a fresh temporary folder
// (inherited by started programs), so tests running side by side never meet each other's
// services. The earlier value comes back when the object goes.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "vcl/dde.h"

namespace support {

class DdeFolder {
public:
    DdeFolder();
    ~DdeFolder();
    DdeFolder(const DdeFolder&) = delete;
    DdeFolder& operator=(const DdeFolder&) = delete;

    // The runtime folder (the sockets lie in its "vornalis-dde").
    QString Dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
    bool m_had = false;
};

// A fake service in this process that records what it is asked: "request <topic> <item>" and
// "execute <topic> <command>" lines.
class FakeDdeService {
public:
    explicit FakeDdeService(const QString& service, QStringList topics = {});

    vcl::DdeServer Server;
    QStringList Log;
    int LastClosed = 0;
    // The reply to a request: by default "data of " + item, and no data for the item "none".
    std::function<std::optional<QString>(const QString& topic, const QString& item)> Reply;
    // Whether an execute is carried out: by default all but the command "refuse".
    std::function<bool(const QString& command)> Carry;
};

// The peer program of the DDE tests (tests/peers/dde_peer.cpp).
QString DdePeer();

// Runs the event loop until done() holds or ms pass; the result of done() at the end.
bool WaitFor(const std::function<bool()>& done, int ms = 5000);

} // namespace support
