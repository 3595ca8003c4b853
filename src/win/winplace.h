#pragma once
// The system's window placement record and the two calls that read and apply it to a window.
#include <cstdint>

class QWidget;

namespace win {

enum : uint16_t { SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3 };

struct POINT16 { int16_t x = 0, y = 0; };
struct RECT16 { int16_t left = 0, top = 0, right = 0, bottom = 0; };

// Eleven 16-bit words, as the record the placement keys are written from.
struct WINDOWPLACEMENT {
    uint16_t length = sizeof(WINDOWPLACEMENT);
    uint16_t flags = 0;
    uint16_t showCmd = SW_SHOWNORMAL;
    POINT16 ptMinPosition;
    POINT16 ptMaxPosition;
    RECT16 rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 22);

// Fills wp from the window: its show state and its normal (restored) geometry. Refuses (false)
// for no window or a record whose length is not 22.
bool GetWindowPlacement(const QWidget* window, WINDOWPLACEMENT* wp);
// Applies wp: the normal geometry, then the show state.
bool SetWindowPlacement(QWidget* window, const WINDOWPLACEMENT* wp);

} // namespace win
