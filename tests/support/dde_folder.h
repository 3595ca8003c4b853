#pragma once
// A private DDE socket folder for one test: XDG_RUNTIME_DIR points at a fresh temporary folder
// (inherited by started programs), so tests running side by side never meet each other's
// services. The earlier value comes back when the object goes.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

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

// Runs the event loop until done() holds or ms pass; the result of done() at the end.
bool WaitFor(const std::function<bool()>& done, int ms = 5000);

} // namespace support
