#pragma once

namespace app {

// The program entry: title, splash window, main window, message loop. Returns the exit code.
int RunProgram(int argc, char** argv);

} // namespace app
