#include "measurements/utf8_decode.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace hartmann
