#include "edit_shortcuts.h"

#include "guard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vcl {

namespace {

// An application-wide filter, owned by the window: it goes when the window goes.
class EditShortcutRouter : public QObject {
public:
    struct Route {
        Qt::Key key; // with Ctrl alone
        QPointer<QAction> action;
    };

    EditShortcutRouter(QWidget* window, std::vector<Route> routes)
        : QObject(window), window_(window), routes_(std::move(routes))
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
    QAction* actionFor(const QKeyEvent& key) const
    {
        if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return nullptr;
        for (const Route& r : routes_)
            if (key.key() == r.key)
                return r.action.data();
        return nullptr;
    }

    QWidget* window_;
    std::vector<Route> routes_;
};

} // namespace

void RouteEditShortcuts(QWidget* window, QAction* undo, QAction* cut, QAction* copy, QAction* paste)
{
    new EditShortcutRouter(window, {{Qt::Key_Z, undo}, {Qt::Key_X, cut}, {Qt::Key_C, copy}, {Qt::Key_V, paste}});
}

void RouteMenuShortcuts(QWidget* window, std::initializer_list<QAction*> actions)
{
    std::vector<EditShortcutRouter::Route> routes;
    for (QAction* action : actions) {
        const QKeySequence keys = action->shortcut();
        if (keys.isEmpty() || keys[0].keyboardModifiers() != Qt::ControlModifier)
            continue;
        routes.push_back({keys[0].key(), action});
    }
    new EditShortcutRouter(window, std::move(routes));
}

} // namespace vcl
