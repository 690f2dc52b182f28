#include <algorithm>
#include <array>
#include <vector>

#include "platform/default_file.h"
#include "platform/file_dialog.h"
#include "platform/win32/dialog_buffers.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_lock.h"
#include "platform/win32/windows_api.h"

#include <commdlg.h>

namespace hartmann::platform {

std::u16string ChooseDataFile(const std::u16string& title, const std::u16string& default_file,
                              const std::u16string& filter) {
  const DefaultFileSplit split = SplitDefaultFile(default_file);
  const std::wstring initial_folder = ToWideText(split.folder);
  const std::wstring filter_buffer = BuildFilterBuffer(filter);
  const std::wstring dialog_title = ToWideText(title);

  // The file-name field starts with the default file's name; one that does not fit leaves it
  // empty.
  std::array<wchar_t, kDialogPathUnits> path{};
  if (split.file_name.size() < path.size()) {
    std::copy(split.file_name.begin(), split.file_name.end(), path.begin());
  }

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = FindDialogOwner();
  dialog.lpstrFilter = filter_buffer.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrInitialDir = initial_folder.c_str();
  dialog.lpstrTitle = dialog_title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;

  // The owner is taken before the lock, so the foreground window it names stays enabled.
  const WindowLock lock = LockThreadWindows();
  const BOOL accepted = GetOpenFileNameW(&dialog);
  UnlockThreadWindows(lock);
  return TakeChosenPath(accepted != FALSE, path.data(), path.size());
}

std::vector<std::u16string> ChooseDataFiles(const std::u16string& title,
                                            const std::u16string& filter) {
  const std::wstring filter_buffer = BuildFilterBuffer(filter);
  const std::wstring dialog_title = ToWideText(title);
  // The folder and every chosen name, each ending in NUL, and a NUL after the last.
  std::vector<wchar_t> names(kDialogSelectionUnits, L'\0');

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = FindDialogOwner();
  dialog.lpstrFilter = filter_buffer.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = names.data();
  dialog.nMaxFile = static_cast<DWORD>(names.size());
  dialog.lpstrTitle = dialog_title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                 OFN_NOCHANGEDIR | OFN_HIDEREADONLY;

  const WindowLock lock = LockThreadWindows();
  const BOOL accepted = GetOpenFileNameW(&dialog);
  UnlockThreadWindows(lock);
  return TakeChosenPaths(accepted != FALSE, names.data(), names.size());
}

}  // namespace hartmann::platform
