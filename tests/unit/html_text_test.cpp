#include <gtest/gtest.h>

#include <string>

#include "formats/html_report.h"

namespace hartmann {
namespace {

// What comes from a file or the command line, as the HTML page writes it: the five characters
// of markup as references, what HTML does not allow in text as U+FFFD, the rest as it is.
TEST(HtmlText, EscapesMarkupAndReplacesWhatHtmlForbids) {
  struct Row {
    std::string input;
    std::string page;
  };
  const Row rows[] = {
      {"n-bk7.csv", "n-bk7.csv"},
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
      {"&amp;", "&amp;amp;"},
      {"Wellenlänge λ / µm", "Wellenlänge λ / µm"},
      {"tab\there\nline", "tab\there\nline"},
      {"cr\rlf", "cr lf"},
      {std::string("nul\0x", 5), "nul\uFFFDx"},
      {"bell\x07 del\x7F", "bell\uFFFD del\uFFFD"},
      {"c1 \xC2\x85 end", "c1 \uFFFD end"},                    // U+0085
      {"bad \xFF\xFE utf-8", "bad \uFFFD\uFFFD utf-8"},        // no UTF-8
      {"cut \xE2\x82", "cut \uFFFD"},                          // a sequence cut short
      {"non \xEF\xBF\xBE \xEF\xB7\x90", "non \uFFFD \uFFFD"},  // U+FFFE, U+FDD0
      {"plane \xF0\x9F\xBF\xBF ok \xF0\x9F\x98\x80", "plane \uFFFD ok \U0001F600"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(HtmlEscaped(row.input), row.page);
  }
}

}  // namespace
}  // namespace hartmann
