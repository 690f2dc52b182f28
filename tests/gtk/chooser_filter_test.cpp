#include "platform/gtk/chooser_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hartmann::platform {
namespace {

std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

// Filters as "label=pattern,pattern;label=..." so that a failing row reads plainly.
std::string Describe(const std::vector<ChooserFilter>& filters) {
  std::string out;
  for (const ChooserFilter& filter : filters) {
    out += Narrow(filter.label) + "=";
    for (std::size_t k = 0; k < filter.patterns.size(); ++k) {
      if (k > 0) out += ",";
      out += Narrow(filter.patterns[k]);
    }
    out += ";";
  }
  return out;
}

TEST(SplitChooserFilterTest, GivesLabelsAndPatternsInOrder) {
  struct Row {
    std::u16string filter;
    std::string expected;
  };
  const Row rows[] = {
      // "*.*" lets every file through, also one without a dot in its name.
      {u"Alle (*.*)|*.*", "Alle (*.*)=*;"},
      {u"Messwerte|*.csv;*.txt|Alle|*", "Messwerte=*.csv,*.txt;Alle=*;"},
      {u"Gemischt|*.*;*.csv", "Gemischt=*,*.csv;"},
      {u"Doppelt|*.csv;;*.txt;", "Doppelt=*.csv,*.txt;"},
      // A label without a pattern offers nothing to choose.
      {u"Nur ein Name", ""},
      {u"Leer|", ""},
      {u"Text|*.txt|Rest", "Text=*.txt;"},
      {u"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.filter));
    EXPECT_EQ(Describe(SplitChooserFilter(row.filter)), row.expected);
  }
}

}  // namespace
}  // namespace hartmann::platform
