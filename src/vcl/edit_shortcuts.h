#pragma once
#include <initializer_list>

// The Edit menu's keys belong to the window's commands, not to the text control that has the focus.
class QAction;
class QWidget;

namespace vcl {
// Makes Ctrl+Z, Ctrl+X, Ctrl+C and Ctrl+V anywhere inside `window` (also while a line edit,
// text edit or grid editor has the focus) trigger the given actions instead of the focused
// widget's own text handling. A null action leaves that key to the widget.
void RouteEditShortcuts(QWidget* window, QAction* undo, QAction* cut, QAction* copy, QAction* paste);
// The same for menu commands with a Ctrl shortcut (others are left alone): a text control that
// binds the key itself (on X11 a line edit clears its line on Ctrl+U) neither takes it nor
// loses its text.
void RouteMenuShortcuts(QWidget* window, std::initializer_list<QAction*> actions);
}
