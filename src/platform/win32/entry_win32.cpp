#include "driver/run_hartmann_fit.h"
#include "platform/win32/windows_api.h"

// A program of the graphical subsystem: it opens its own console and reads no command line.
int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/,
                    int /*show*/) {
  return hartmann::RunHartmannFit();
}
