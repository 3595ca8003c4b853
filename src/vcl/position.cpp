#include "position.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vcl {

void CenterOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame, caption included, once the window has one; before it is shown, its size.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void SetDialogBorder(QWidget* window)
{
    const Qt::WindowFlags keep = window->windowFlags() & Qt::WindowStaysOnTopHint;
    // Qt hides a visible window when its flags change, so it must be shown again afterwards.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint | keep);
}

} // namespace vcl
