#include <string>
#include <vector>

#include "driver/run_program.h"
#include "platform/win32/console_win32.h"
#include "platform/win32/wide_text.h"

// hartmann-fit.com, the console-subsystem twin of the program: the same program in the
// console it was started from, so that cmd.exe waits for it and its output can be piped. The
// runtime hands over the arguments as the system splits the command line.
int wmain(int argc, wchar_t** argv) {
  hartmann::platform::SetConsoleKind(hartmann::platform::ConsoleKind::kStartingConsole);
  std::vector<std::u16string> arguments;
  for (int k = 1; k < argc; ++k) arguments.push_back(hartmann::platform::FromWideText(argv[k]));
  return hartmann::RunProgram(arguments);
}
