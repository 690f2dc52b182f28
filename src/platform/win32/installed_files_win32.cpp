#include <string>
#include <vector>

#include "platform/installed_files.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace hartmann::platform {

std::u16string InstalledReportDocument() {
  // The program's own file; a path of up to 32767 units, as the system allows.
  std::vector<wchar_t> program(32768);
  const DWORD size =
      GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  if (size == 0 || size >= program.size()) return {};
  std::wstring candidate(program.data(), size);
  candidate = candidate.substr(0, candidate.find_last_of(L"\\/") + 1) + L"..\\docs\\report.md";
  std::vector<wchar_t> full(32768);
  const DWORD length =
      GetFullPathNameW(candidate.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return {};
  const DWORD attributes = GetFileAttributesW(full.data());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {};
  }
  return FromWideText(std::wstring_view(full.data(), length));
}

}  // namespace hartmann::platform
