#pragma once

namespace app {

// The program entry: the application, then RunMainWindow. Returns the exit code.
int RunProgram(int argc, char** argv);

// Title, splash window, main window and the message loop, in the running application, until the
// main window has gone. Returns the exit code.
int RunMainWindow();

} // namespace app
