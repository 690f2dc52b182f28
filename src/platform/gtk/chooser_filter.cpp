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

std::vector<ChooserFilter> ChooserFiltersWithMeasurementData(const std::u16string& filter) {
  const std::u16string label = u"Messdaten (*.csv, *.txt, *.dat)";
  std::vector<ChooserFilter> entries = SplitChooserFilter(filter);
  for (const ChooserFilter& entry : entries) {
    if (entry.label == label) return entries;
  }
  entries.push_back(ChooserFilter{label, {u"*.csv", u"*.txt", u"*.dat"}});
  return entries;
}

std::u16string CaseInsensitivePattern(const std::u16string& pattern) {
  std::u16string folded;
  bool in_bracket = false;  // a bracket of the pattern itself stays as it is
  for (const char16_t unit : pattern) {
    if (in_bracket || unit == u'[') {
      in_bracket = unit != u']';
      folded.push_back(unit);
      continue;
    }
    const bool lower = unit >= u'a' && unit <= u'z';
    const bool upper = unit >= u'A' && unit <= u'Z';
    if (!lower && !upper) {
      folded.push_back(unit);
      continue;
    }
    const char16_t small = lower ? unit : static_cast<char16_t>(unit - u'A' + u'a');
    folded += {u'[', small, static_cast<char16_t>(small - u'a' + u'A'), u']'};
  }
  return folded;
}

}  // namespace hartmann::platform
