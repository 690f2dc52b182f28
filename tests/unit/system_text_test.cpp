#include <gtest/gtest.h>

#include <string>

#include "platform/posix/utf8_text.h"

namespace hartmann::platform {
namespace {

TEST(SystemText, ValidUtf8IsItsTextAndOtherBytesTravelAlone) {
  struct Row {
    std::string bytes;
    std::u16string text;
  };
  const Row rows[] = {
      {"n-bk7 \xCE\xBB.csv", u"n-bk7 \u03BB.csv"},
      {"\xF0\x9F\x94\xAC", u"\U0001F52C"},
      {"\xEF\xBF\xBD", u"\uFFFD"},  // a U+FFFD in the name is a character like any other
      {"\xFF"
       "a",
       u"\xDCFF"
       "a"},
      // Each byte of an ill-formed sequence on its own, not one U+FFFD for the subpart.
      {"\xE2\x82", u"\xDCE2\xDC82"},
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(FromSystemText(row.bytes), row.text);
    EXPECT_EQ(ToSystemText(row.text), row.bytes);
  }
}

// Any name comes back as it was: every string of one and two bytes, and three and four bytes
// behind each lead byte.
TEST(SystemText, EveryShortByteStringSurvivesTheWayThereAndBack) {
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string bytes(1, static_cast<char>(a));
      if (b >= 0) bytes += static_cast<char>(b);
      ASSERT_EQ(ToSystemText(FromSystemText(bytes)), bytes) << a << " " << b;
      if (a >= 0xE0 && b >= 0x80) {
        for (const char c : {'\x80', '\xBF', '1'}) {
          for (const std::string tail : {"", "\x80", "\xBF"}) {
            const std::string longer = bytes + c + tail;
            ASSERT_EQ(ToSystemText(FromSystemText(longer)), longer) << a << " " << b;
          }
        }
      }
    }
  }
}

TEST(SystemText, AnUnpairedSurrogateOfTheProgramBecomesAReplacementCharacter) {
  EXPECT_EQ(ToSystemText(std::u16string(1, char16_t{0xD800}) + u"a"),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(ToSystemText(std::u16string(1, char16_t{0xDC41})), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace hartmann::platform
