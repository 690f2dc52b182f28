#include "platform/win32/dialog_buffers.h"

#include "platform/win32/wide_text.h"

namespace hartmann::platform {

std::wstring BuildFilterBuffer(std::u16string_view filter) {
  std::wstring buffer(filter.size() + 3, L'\0');
  for (std::size_t i = 0; i < filter.size(); ++i) {
    buffer[i] = filter[i] == u'|' ? L'\0' : static_cast<wchar_t>(filter[i]);
  }
  return buffer;
}

std::u16string TakeChosenPath(bool accepted, const wchar_t* buffer, std::size_t units) {
  if (!accepted || buffer == nullptr) return {};
  const std::wstring_view content(buffer, units);
  const std::size_t end = content.find(L'\0');
  if (end == std::wstring_view::npos) return {};
  return FromWideText(content.substr(0, end));
}

}  // namespace hartmann::platform
