#include "winplace.h"

#include <QWidget>
#include <algorithm>

namespace win {

static int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

bool GetWindowPlacement(const QWidget* window, WINDOWPLACEMENT* wp)
{
    if (!window || !wp || wp->length != sizeof(WINDOWPLACEMENT))
        return false;
    const Qt::WindowStates state = window->windowState();
    wp->flags = 0;
    wp->showCmd = (state & Qt::WindowMinimized) ? SW_SHOWMINIMIZED
                  : (state & Qt::WindowMaximized) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
    // No icon or maximised position of its own: the system answers -1 for both.
    wp->ptMinPosition = {-1, -1};
    wp->ptMaxPosition = {-1, -1};
    // The geometry the window returns to from maximised or minimised; a window that was never
    // shown in another state has an empty normal geometry and uses its current one.
    QRect r = window->normalGeometry();
    if (!r.isValid() || state == Qt::WindowNoState)
        r = window->geometry();
    wp->rcNormalPosition = {clamp16(r.left()), clamp16(r.top()), clamp16(r.left() + r.width()),
                            clamp16(r.top() + r.height())};
    return true;
}

bool SetWindowPlacement(QWidget* window, const WINDOWPLACEMENT* wp)
{
    if (!window || !wp || wp->length != sizeof(WINDOWPLACEMENT))
        return false;
    const RECT16& r = wp->rcNormalPosition;
    window->setWindowState(Qt::WindowNoState);
    window->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (wp->showCmd == SW_SHOWMAXIMIZED)
        window->setWindowState(Qt::WindowMaximized);
    else if (wp->showCmd == SW_SHOWMINIMIZED)
        window->setWindowState(Qt::WindowMinimized);
    return true;
}

} // namespace win
