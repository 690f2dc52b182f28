#include "driver/run_hartmann_fit.h"
#include "platform/win32/console_win32.h"

// hartmann-fit.com, the console-subsystem twin of the program: the same program in the
// console it was started from, so that cmd.exe waits for it and its output can be piped.
int wmain() {
  hartmann::platform::SetConsoleKind(hartmann::platform::ConsoleKind::kStartingConsole);
  return hartmann::RunHartmannFit();
}
