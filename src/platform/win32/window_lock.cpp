#include "platform/win32/window_lock.h"

namespace hartmann::platform {
namespace {

constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

struct LockContext {
  DWORD thread = 0;
  HWND foreground = nullptr;
  WindowLock* lock = nullptr;
};

BOOL CALLBACK LockWindowOfThread(HWND window, LPARAM context_address) {
  const LockContext& context = *reinterpret_cast<const LockContext*>(context_address);
  if (GetWindowThreadProcessId(window, nullptr) != context.thread) return TRUE;
  if (!IsWindowVisible(window)) return TRUE;
  LockedWindow locked;
  locked.window = window;
  if ((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) {
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
    locked.was_topmost = true;
  }
  if (window != context.foreground && IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    locked.disabled = true;
  }
  if (locked.was_topmost || locked.disabled) context.lock->push_back(locked);
  return TRUE;
}

}  // namespace

HWND FindDialogOwner() {
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr) return nullptr;
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  return process == GetCurrentProcessId() ? foreground : nullptr;
}

WindowLock LockThreadWindows() {
  WindowLock lock;
  LockContext context{GetCurrentThreadId(), GetForegroundWindow(), &lock};
  EnumWindows(LockWindowOfThread, reinterpret_cast<LPARAM>(&context));
  return lock;
}

void UnlockThreadWindows(const WindowLock& lock) {
  for (const LockedWindow& locked : lock) {
    if (locked.disabled) EnableWindow(locked.window, TRUE);
    if (locked.was_topmost) SetWindowPos(locked.window, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
  }
}

}  // namespace hartmann::platform
