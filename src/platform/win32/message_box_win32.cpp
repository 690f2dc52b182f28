#include "platform/message_box.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_lock.h"
#include "platform/win32/windows_api.h"

namespace hartmann::platform {
namespace {

void ShowBox(const std::u16string& title, const std::u16string& text, UINT type) {
  const std::wstring box_title = ToWideText(title);
  const std::wstring box_text = ToWideText(text);
  const HWND owner = FindDialogOwner();
  const WindowLock lock = LockThreadWindows();
  MessageBoxW(owner, box_text.c_str(), box_title.c_str(), type);
  UnlockThreadWindows(lock);
}

}  // namespace

void ShowResultBox(const std::u16string& title, const std::u16string& text) {
  ShowBox(title, text, MB_OK);
}

void ShowErrorBox(const std::u16string& title, const std::u16string& text) {
  ShowBox(title, text, MB_OK | MB_ICONERROR);
}

void ShowNoteBox(const std::u16string& title, const std::u16string& text) {
  ShowBox(title, text, MB_OK | MB_ICONINFORMATION);
}

}  // namespace hartmann::platform
