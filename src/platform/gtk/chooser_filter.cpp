#include "platform/gtk/chooser_filter.h"

#include <cstddef>

namespace hartmann::platform {
namespace {

std::vector<std::u16string> SplitAt(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::u16string::npos ? end : end - start));
    if (end == std::u16string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::vector<ChooserFilter> SplitChooserFilter(const std::u16string& filter) {
  std::vector<ChooserFilter> entries;
  const std::vector<std::u16string> texts = SplitAt(filter, u'|');
  for (std::size_t k = 0; k + 1 < texts.size(); k += 2) {
    ChooserFilter entry{texts[k], {}};
    for (const std::u16string& pattern : SplitAt(texts[k + 1], u';')) {
      if (pattern.empty()) continue;
      entry.patterns.push_back(pattern == u"*.*" ? u"*" : pattern);
    }
    if (!entry.patterns.empty()) entries.push_back(entry);
  }
  return entries;
}

}  // namespace hartmann::platform
