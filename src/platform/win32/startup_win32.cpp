#include "platform/startup.h"
#include "platform/win32/console_win32.h"
#include "platform/win32/windows_api.h"

#include <commctrl.h>
#include <objbase.h>

namespace hartmann::platform {
namespace {

// The tab, hot-key, date, extended combo box and internet classes.
constexpr DWORD kCommonControlClasses = ICC_TAB_CLASSES | ICC_HOTKEY_CLASS | ICC_DATE_CLASSES |
                                        ICC_USEREX_CLASSES | ICC_INTERNET_CLASSES;
static_assert(kCommonControlClasses == 0x0B48);

// Every console event is left to the system, which ends the process; the process end releases
// the data file. Closing it here could pull the handle from under a read of the main thread.
BOOL WINAPI ConsoleControlHandler(DWORD /*event*/) {
  return FALSE;
}

}  // namespace

void StartDialogs() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = kCommonControlClasses;
  InitCommonControlsEx(&controls);
  // The file dialog and the shell's viewer need COM on this thread; it stays initialised until
  // the process ends.
  (void)CoInitialize(nullptr);
}

void StartPlatform() {
  StartDialogs();
  // The console twin runs in the console it was started from, whose title is its owner's.
  if (GetConsoleKind() == ConsoleKind::kOwnConsole) {
    AllocConsole();
    SetConsoleTitleW(L"hartmann-fit");
  }
  TakeConsoleHandles();
  SetConsoleCtrlHandler(ConsoleControlHandler, TRUE);
}

}  // namespace hartmann::platform
