/*
 * Decides at start-up whether an earlier copy of the program is running and, if so, whether this
 * one goes on. Loaded runs the check: the first copy registers BringApplicationForward as its
 * activate handler and carries on, while a later copy goes through message, callback, activation
 * and exit in that order. A later copy ends unless OnSecondInst clears the abort flag and
 * ActivatePrevious is off.
 */
#include "oneinst.h"

#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/strutils.h"
#include "win/instance.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace components {

TOneInstance::TOneInstance(QWidget* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("OneInstance1"));
    OnSecondInst = nullptr;
}

void TOneInstance::Loaded()
{
    CheckPreviousInstance();
}

void TOneInstance::CheckPreviousInstance()
{
    bool AbortInst = true;
    if (win::HPrevInstance() == 0) {
        // The first copy answers later ones.
        win::SetActivateHandler(&BringApplicationForward);
        return;
    }
    {
        vcl::TCursorScope arrow(Qt::ArrowCursor);
        if (DisplayMessage) {
            const QString text = DuplicateMessage.isEmpty() ? QStringLiteral("This Application is already running!")
                                                            : vcl::cut(DuplicateMessage, 255);
            vcl::MessageDlg(text, vcl::mtInformation, vcl::mbOK);
        }
        if (OnSecondInst)
            OnSecondInst(this, AbortInst);
        if (ActivatePrevious) {
            ActivatePreviousInstance();
            // Overrides whatever OnSecondInst chose: once the earlier copy has been asked forward,
            // this one ends.
            AbortInst = true;
        }
        if (AbortInst) {
            vcl::Application.Terminate();
            vcl::Application.ProcessMessages();
            // Ends at once: none of the remaining start-up may run.
            std::fflush(nullptr);
            ::_exit(0);
        }
    }
}

void TOneInstance::ActivatePreviousInstance()
{
    win::ActivatePreviousInstance();
}

void BringApplicationForward()
{
    QWidget* window = vcl::Application.MainForm;
    if (!window)
        return;
    if (window->isMinimized()) {
        // Clears only the minimised bit, so a window that was maximised before comes back
        // maximised.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    } else {
        window->raise();
        window->activateWindow();
    }
    // A modal window of the application stays in front of it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

} // namespace components
