/*
 * Places windows on the primary screen and gives them dialog borders.
 */
#include "position.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vcl {

void CenterOnScreen(QWidget* window)
{
    // Without a screen the window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void SetDialogBorder(QWidget* window)
{
    const Qt::WindowFlags keep = window->windowFlags() & Qt::WindowStaysOnTopHint;
    // Qt hides a visible window when its flags change, so it must be shown again afterwards.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint | keep);
}

} // namespace vcl
