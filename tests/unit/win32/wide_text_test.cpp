#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hartmann::platform {
namespace {

using namespace std::string_literals;

// Every unit crosses unchanged, surrogates and NULs included, both ways.
TEST(WideTextTest, UnitsCrossUnchanged) {
  const std::vector<std::u16string> rows = {
      u"",
      u"Bitte Datei zum Laden auswählen",
      u"\U0001D11E",  // a surrogate pair
      u"\xD800 lone high, lone low \xDC00",
      u"a\0b"s,
  };
  for (const std::u16string& text : rows) {
    SCOPED_TRACE(testing::PrintToString(std::vector<int>(text.begin(), text.end())));
    const std::wstring wide = ToWideText(text);
    ASSERT_EQ(wide.size(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned>(wide[i]), static_cast<unsigned>(text[i]));
    }
    EXPECT_EQ(FromWideText(wide), text);
  }
}

}  // namespace
}  // namespace hartmann::platform
