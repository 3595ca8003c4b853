#pragma once
// Small makers for the named controls that forms place: a menu item and a label.
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>

namespace vcl {

inline QAction* MenuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// A label at (x, y), as wide as its text.
inline QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    l->adjustSize();
    return l;
}

} // namespace vcl
