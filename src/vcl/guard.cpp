/*
 * Routes event delivery through Guard and ties Application to the life of the QApplication.
 */
#include "guard.h"

namespace vcl {

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    if (!Application.Title().isEmpty())
        Application.SetTitle(Application.Title()); // a title set before Qt started
}

TGuardedApplication::~TGuardedApplication()
{
    // Runs before the QApplication base is destroyed, while Qt is still up.
    Application.ReleaseWindows();
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when the handler raises.
    bool handled = false;
    Guard([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace vcl
