#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

namespace hartmann {
namespace {

struct Row {
  std::string bytes;
  std::u16string expected;
};

TEST(DecodeUtf8, ReplacesEachMaximalIllFormedSubpart) {
  const Row rows[] = {
      {"abc", u"abc"},
      {"\xC3\xA4", u"\u00E4"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xEF\xBB\xBF"
       "1",
       u"\uFEFF1"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xC3", u"\uFFFD"},
      {"\xC3(", u"\uFFFD("},
      {"\xC3\n3", u"\uFFFD\n3"},
      {"\xF0\x9F\x98", u"\uFFFD"},  // a cut-short sequence is one subpart
      {"\xF0\x9F\x98"
       "5",
       u"\uFFFD"
       "5"},
      {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},  // overlong
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xFF"
       "1",
       u"\uFFFD"
       "1"},
      {"\x80", u"\uFFFD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    std::u16string text = u"left over";
    DecodeUtf8(row.bytes, text);
    EXPECT_EQ(text, row.expected);
  }
}

TEST(ToUtf8, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(ToUtf8(u"n-bk7 λ.csv"), "n-bk7 λ.csv");
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // A file name byte 0xFF that was not UTF-8 travels as U+DCFF.
  EXPECT_EQ(ToUtf8(std::u16string(u"a") + char16_t{0xDCFF} + u"b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
}

// The decoder's steps: what the terminal's system text keeps and what it escapes byte by byte
// hangs on well_formed, so a U+FFFD written in the bytes is told apart from one made of them.
TEST(DecodeUtf8Character, TellsACharacterFromAnIllFormedSubpart) {
  struct Step {
    std::string bytes;
    char32_t code;
    std::size_t length;
    bool well_formed;
  };
  const Step steps[] = {
      {"a\xC3", U'a', 1, true},
      {"\xC3\xA4x", U'\u00E4', 2, true},
      {"\xEF\xBF\xBD", U'\uFFFD', 3, true},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
      {"\xE2\x82", U'\uFFFD', 2, false},
      {"\xF0\x9F\x98"
       "5",
       U'\uFFFD', 3, false},
      {"\xE0\x80\x80", U'\uFFFD', 1, false},
      {"\xFF", U'\uFFFD', 1, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.bytes);
    const Utf8Character character = DecodeUtf8Character(step.bytes);
    EXPECT_EQ(character.code, step.code);
    EXPECT_EQ(character.length, step.length);
    EXPECT_EQ(character.well_formed, step.well_formed);
  }
}

TEST(ValidUtf8, KeepsValidBytesAndReplacesEachMaximalIllFormedSubpart) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> rows[] = {
      {"", ""},
      {"n-bk7.csv", "n-bk7.csv"},
      {"Wellenl\xC3\xA4nge \xCE\xBB \xF0\x9F\x98\x80",
       "Wellenl\xC3\xA4nge \xCE\xBB \xF0\x9F\x98\x80"},
      {"bad \xFF\xC3 end", "bad " + kReplacement + kReplacement + " end"},
      {"cut \xE2\x82", "cut " + kReplacement},
      {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
  };
  for (const auto& [bytes, valid] : rows) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(ValidUtf8(bytes), valid);
  }
}

// The encoder at the edges of each length, in UTF-8 and UTF-16.
TEST(AppendUtf8, WritesEachLengthAtItsEdges) {
  struct Row {
    char32_t code;
    std::string utf8;
    std::u16string utf16;
  };
  const Row rows[] = {
      {0x00, std::string(1, '\0'), std::u16string(1, u'\0')},
      {0x7F, "\x7F", u"\x7F"},
      {0x80, "\xC2\x80", u"\u0080"},
      {0x7FF, "\xDF\xBF", u"\u07FF"},
      {0x800, "\xE0\xA0\x80", u"\u0800"},
      {0xFFFD, "\xEF\xBF\xBD", u"\uFFFD"},
      {0xFFFF, "\xEF\xBF\xBF", u"\uFFFF"},
      {0x10000, "\xF0\x90\x80\x80", u"\U00010000"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.utf8);
    std::string utf8 = "<";
    AppendUtf8(utf8, row.code);
    EXPECT_EQ(utf8, "<" + row.utf8);
    std::u16string utf16 = u"<";
    AppendUtf16(utf16, row.code);
    EXPECT_EQ(utf16, u"<" + row.utf16);
    // Valid UTF-8 decodes to the same character.
    std::u16string decoded;
    DecodeUtf8(row.utf8, decoded);
    EXPECT_EQ(decoded, row.utf16);
  }
}

}  // namespace
}  // namespace hartmann
