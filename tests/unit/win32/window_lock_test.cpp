#include "platform/win32/window_lock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace hartmann::platform {
namespace {

bool IsTopmost(HWND window) {
  return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// Top-level windows of this thread in every state the lock tells apart.
class WindowLockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    RegisterClassW(&window_class);
  }

  static HWND MakeWindow(DWORD extended_style, bool visible) {
    const HWND window =
        CreateWindowExW(extended_style, kClassName, L"hartmann-fit test", WS_OVERLAPPEDWINDOW, 10,
                        10, 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (visible) ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
  }

  static void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  void TearDown() override {
    for (HWND window : windows_) DestroyWindow(window);
    Pump();
  }

  HWND Keep(HWND window) {
    windows_.push_back(window);
    return window;
  }

  static constexpr const wchar_t* kClassName = L"HartmannFitWindowLockTest";
  std::vector<HWND> windows_;
};

TEST_F(WindowLockTest, LockChangesExactlyWhatUnlockUndoes) {
  const HWND foreground = Keep(MakeWindow(WS_EX_TOPMOST, true));
  SetForegroundWindow(foreground);
  Pump();
  if (GetForegroundWindow() != foreground) GTEST_SKIP() << "no foreground window to be had";
  const HWND topmost = Keep(MakeWindow(WS_EX_TOPMOST, true));
  const HWND enabled = Keep(MakeWindow(0, true));
  const HWND disabled = Keep(MakeWindow(0, true));
  EnableWindow(disabled, FALSE);
  const HWND hidden = Keep(MakeWindow(WS_EX_TOPMOST, false));
  RECT before{};
  GetWindowRect(enabled, &before);
  ASSERT_TRUE(IsTopmost(foreground) && IsTopmost(topmost) && IsTopmost(hidden));

  EXPECT_EQ(FindDialogOwner(), foreground);
  const WindowLock lock = LockThreadWindows();

  // The foreground window loses topmost too but stays enabled: it owns the dialog.
  EXPECT_FALSE(IsTopmost(foreground));
  EXPECT_TRUE(IsWindowEnabled(foreground));
  EXPECT_FALSE(IsTopmost(topmost));
  EXPECT_FALSE(IsWindowEnabled(topmost));
  EXPECT_FALSE(IsWindowEnabled(enabled));
  EXPECT_FALSE(IsWindowEnabled(disabled));
  // An invisible window is left alone.
  EXPECT_TRUE(IsTopmost(hidden));
  EXPECT_TRUE(IsWindowEnabled(hidden));

  UnlockThreadWindows(lock);

  EXPECT_TRUE(IsTopmost(foreground));
  EXPECT_TRUE(IsWindowEnabled(foreground));
  EXPECT_TRUE(IsTopmost(topmost));
  EXPECT_TRUE(IsWindowEnabled(topmost));
  EXPECT_TRUE(IsWindowEnabled(enabled));
  EXPECT_FALSE(IsTopmost(enabled));
  // A window that was disabled before is not enabled by the unlock.
  EXPECT_FALSE(IsWindowEnabled(disabled));
  EXPECT_TRUE(IsTopmost(hidden));
  RECT after{};
  GetWindowRect(enabled, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
}

// Windows of another thread belong to somebody else's dialogs.
TEST_F(WindowLockTest, WindowsOfOtherThreadsAreLeftAlone) {
  HWND other = nullptr;
  HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE checked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread owner([&] {
    other = MakeWindow(WS_EX_TOPMOST, true);
    SetEvent(created);
    while (MsgWaitForMultipleObjects(1, &checked, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
      Pump();
    }
    DestroyWindow(other);
  });
  WaitForSingleObject(created, 10000);
  ASSERT_NE(other, nullptr);
  const WindowLock lock = LockThreadWindows();
  EXPECT_TRUE(IsWindowEnabled(other));
  EXPECT_TRUE(IsTopmost(other));
  EXPECT_TRUE(lock.empty());
  UnlockThreadWindows(lock);
  SetEvent(checked);
  owner.join();
  CloseHandle(created);
  CloseHandle(checked);
}

// A process without windows of its own shows its dialogs without an owner.
TEST_F(WindowLockTest, NoOwnerWhileThisProcessHasNoWindow) {
  Pump();
  EXPECT_EQ(FindDialogOwner(), nullptr);
  EXPECT_TRUE(LockThreadWindows().empty());
}

}  // namespace
}  // namespace hartmann::platform
