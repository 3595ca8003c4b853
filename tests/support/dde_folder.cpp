#include "dde_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>

namespace support {

DdeFolder::DdeFolder() : m_dir(QStringLiteral("/tmp/vdde-XXXXXX"))
{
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

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace support
