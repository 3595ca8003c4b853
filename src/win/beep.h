#pragma once
// The default system beep.

namespace win {

void MessageBeep();

// How many beeps were given since the program started, so that tests can hear them.
int MessageBeepCount();

} // namespace win
