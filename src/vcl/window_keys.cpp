#include "window_keys.h"

#include "application.h"
#include "guard.h"

#include <QDialog>
#include <QKeyEvent>
#include <QShortcut>

namespace vcl {

namespace {

// Takes the Escape that reached the window itself, before the dialog's own handling closes it.
class EscapeKeeper : public QObject {
public:
    explicit EscapeKeeper(QDialog& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return watched == parent() && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel);
    }
};

} // namespace

void SetHelpContext(QWidget& window, int context)
{
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    help->setContext(Qt::WindowShortcut);
    Connect(help, &QShortcut::activated, &window, [context] { Application.HelpContext(context); });
}

void KeepOpenOnEscape(QDialog& window)
{
    new EscapeKeeper(window);
}

} // namespace vcl
