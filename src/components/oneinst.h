#pragma once
// TOneInstance: keeps a second copy of the program from running. Placed on the main form, it
// checks when the form's components have been loaded whether an earlier copy runs; if so it can
// tell the user, let a handler decide, bring the earlier copy forward, and end the new copy.
#include "vcl/exceptions.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace components {

class TDuplicateComponent : public vcl::Exception {
    using vcl::Exception::Exception;
};
class TFormNotOwner : public vcl::Exception {
    using vcl::Exception::Exception;
};

// Called when an earlier copy is found; setting AbortInst to false lets this copy run on.
using TSecondProc = std::function<void(QObject* sender, bool& AbortInst)>;

class TOneInstance : public QObject {
    Q_OBJECT
public:
    explicit TOneInstance(QWidget* owner);

    // Bring the earlier copy forward; a copy that does so always ends.
    bool ActivatePrevious = false;
    // Empty: "This Application is already running!".
    QString DuplicateMessage;
    bool DisplayMessage = false;
    TSecondProc OnSecondInst;

    // The owner form has been loaded: runs the check.
    void Loaded();
    void CheckPreviousInstance();
    // Brings the earlier copy's application window forward.
    void ActivatePreviousInstance();
};

// What the first copy does when a later one asks it forward: restores its main window when that
// is minimised, otherwise brings it to the top.
void BringApplicationForward();

} // namespace components
