#pragma once

#include <vector>

#include "platform/win32/windows_api.h"

namespace hartmann::platform {

// What the lock changed on one window, so that exactly that is undone.
struct LockedWindow {
  HWND window = nullptr;
  bool was_topmost = false;
  bool disabled = false;
};

using WindowLock = std::vector<LockedWindow>;

// The owner of a dialog: the foreground window when it belongs to this process, else none.
HWND FindDialogOwner();

// Keeps the calling thread's visible top-level windows out of the way of a modal dialog:
// topmost ones become non-topmost, enabled ones other than the foreground window are
// disabled. Positions and sizes stay as they are.
WindowLock LockThreadWindows();
void UnlockThreadWindows(const WindowLock& lock);

}  // namespace hartmann::platform
