#pragma once
// Form positions and borders.
class QWidget;

namespace vcl {

// Moves the window to the middle of its screen's available area (poScreenCenter).
void CenterOnScreen(QWidget* window);

// A dialog border (bsDialog): a caption with a close button, no minimise or maximise button.
void SetDialogBorder(QWidget* window);

} // namespace vcl
