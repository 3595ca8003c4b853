#include "edit_shortcuts.h"

#include "guard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <array>

namespace vcl {

namespace {

// An application-wide filter, owned by the window: it goes when the window goes.
class EditShortcutRouter : public QObject {
public:
    EditShortcutRouter(QWidget* window, QAction* undo, QAction* cut, QAction* copy, QAction* paste)
        : QObject(window), window_(window),
          routes_{{{Qt::Key_Z, undo}, {Qt::Key_X, cut}, {Qt::Key_C, copy}, {Qt::Key_V, paste}}}
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != window_)
            return false;
        QAction* action = actionFor(*static_cast<QKeyEvent*>(event));
        if (!action)
            return false;
        if (type == QEvent::ShortcutOverride) {
            // Taken here, so that neither the shortcut map nor the widget's own override acts;
            // the key press that follows runs the command once.
            event->accept();
            return true;
        }
        // A command that is off takes the key all the same: the window decides what the key does.
        if (action->isEnabled())
            Guard([action] { action->trigger(); });
        return true;
    }

private:
    struct Route {
        Qt::Key key;
        QPointer<QAction> action;
    };

    QAction* actionFor(const QKeyEvent& key) const
    {
        if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return nullptr;
        for (const Route& r : routes_)
            if (key.key() == r.key)
                return r.action.data();
        return windowCommandFor(key);
    }

    // Any other Ctrl key that a command of the window carries (a menu's Ctrl+E, Ctrl+U) is the
    // command's too: the desktop may bind such keys in line edits (end of line, delete to the
    // start), which would swallow the command or even erase the box's text.
    QAction* windowCommandFor(const QKeyEvent& key) const
    {
        const QKeySequence pressed(QKeyCombination(Qt::ControlModifier, Qt::Key(key.key())));
        for (QAction* action : window_->findChildren<QAction*>()) {
            // As for the shortcut map: only a command that is shown somewhere in the window.
            if (!action->isVisible() || action->associatedObjects().isEmpty())
                continue;
            for (const QKeySequence& shortcut : action->shortcuts())
                if (shortcut == pressed)
                    return action;
        }
        return nullptr;
    }

    QWidget* window_;
    std::array<Route, 4> routes_;
};

} // namespace

void RouteEditShortcuts(QWidget* window, QAction* undo, QAction* cut, QAction* copy, QAction* paste)
{
    new EditShortcutRouter(window, undo, cut, copy, paste);
}

} // namespace vcl
