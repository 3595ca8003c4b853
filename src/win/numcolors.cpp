/*
 * Turns a screen's colour depth into a palette size: 4 bits give 16, 24 bits give -1.
 */
#include "numcolors.h"

#include <QGuiApplication>
#include <QScreen>

namespace win {

int NumColors(int depth)
{
    return depth >= 1 && depth <= 8 ? 1 << depth : -1;
}

int DisplayNumColors()
{
    // Without a GUI application object the cast is null and no screen is asked for.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    return screen ? NumColors(screen->depth()) : -1;
}

} // namespace win
