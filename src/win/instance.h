#pragma once
// The previous-instance handle of a program, and reaching that earlier copy.
//
// A running copy holds an exclusive lock on a file named after its program folder, in a folder
// of the user's own (so two installations, or two users, never meet). The kernel releases the
// lock when the process ends in any way, so a crashed or killed copy never blocks the next
// start, and of two copies started at the same moment exactly one gets it. The holder also
// listens on a local socket beside the lock, where a later copy asks it to come forward.
#include <QString>

#include <functional>

namespace win {

// Takes the instance lock for the program folder. Returns the previous-instance handle: 0 for
// the first copy, else the earlier copy's process id (1 when it is not known yet).
long StartInstance(const QString& programFolder);
// The handle StartInstance gave; 0 before it ran.
long HPrevInstance();
// Gives the lock up (the process's end does the same).
void EndInstance();

// The earlier copy's side: what it does when a later copy asks it forward. Runs in its event loop.
void SetActivateHandler(std::function<void()> handler);
// The later copy's side: asks the earlier copy to bring its application window forward and
// waits for its answer. False when it did not answer within the time.
bool ActivatePreviousInstance(int timeoutMs = 3000);

// The folder that holds the locks of this user; empty when no safe one can be had.
QString InstanceFolder();

} // namespace win
