#include "platform/win32/windows_api.h"
// After windows.h, which it builds on.
#include <shellapi.h>

#include <string>
#include <vector>

#include "driver/run_program.h"
#include "platform/win32/wide_text.h"

// A program of the graphical subsystem: it opens its own console, and takes its arguments
// from the command line as the system splits it.
int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/,
                    int /*show*/) {
  std::vector<std::u16string> arguments;
  int count = 0;
  if (LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int k = 1; k < count; ++k) arguments.push_back(hartmann::platform::FromWideText(words[k]));
    LocalFree(words);
  }
  return hartmann::RunProgram(arguments);
}
