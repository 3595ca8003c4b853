/*
 * Counts each beep, and sounds it only when a QApplication exists, so console programs merely
 * count.
 */
#include "beep.h"

#include <QApplication>

#include <atomic>

namespace win {

namespace {
std::atomic<int> beeps{0};
}

void MessageBeep()
{
    ++beeps;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

int MessageBeepCount()
{
    return beeps;
}

} // namespace win
