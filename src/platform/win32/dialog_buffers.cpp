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

std::vector<std::u16string> TakeChosenPaths(bool accepted, const wchar_t* buffer,
                                            std::size_t units) {
  if (!accepted || buffer == nullptr) return {};
  const std::wstring_view content(buffer, units);
  // The texts up to the empty one that ends the list; a list without its end is no list.
  std::vector<std::wstring_view> texts;
  for (std::size_t start = 0;;) {
    const std::size_t end = content.find(L'\0', start);
    if (end == std::wstring_view::npos) return {};
    if (end == start) break;
    texts.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  if (texts.empty()) return {};
  // One file: its whole path. Several: the folder, then each file's name in it.
  if (texts.size() == 1) return {FromWideText(texts.front())};
  std::wstring folder(texts.front());
  if (folder.back() != L'\\') folder += L'\\';
  std::vector<std::u16string> paths;
  for (std::size_t k = 1; k < texts.size(); ++k) {
    paths.push_back(FromWideText(folder + std::wstring(texts[k])));
  }
  return paths;
}

}  // namespace hartmann::platform
