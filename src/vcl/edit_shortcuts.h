#pragma once
// The Edit menu's keys belong to the window's commands, not to the text control that has the focus.
class QAction;
class QWidget;

namespace vcl {
// Makes Ctrl+Z, Ctrl+X, Ctrl+C and Ctrl+V anywhere inside `window` (also while a line edit,
// text edit or grid editor has the focus) trigger the given actions instead of the focused
// widget's own text handling. A null action leaves that key to the widget. Every other Ctrl key
// that one of the window's actions carries as its shortcut runs that action the same way.
void RouteEditShortcuts(QWidget* window, QAction* undo, QAction* cut, QAction* copy, QAction* paste);
}
