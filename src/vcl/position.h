#pragma once
// Form positions.
class QWidget;

namespace vcl {

// Moves the window to the middle of the primary screen's available area (poScreenCenter).
void CenterOnScreen(QWidget* window);

} // namespace vcl
