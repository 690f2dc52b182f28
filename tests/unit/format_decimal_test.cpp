#include "interactive/format_decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>

namespace hartmann {
namespace {

struct Row {
  float value;
  int decimals;
  std::u16string expected;
};

std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

TEST(FormatDecimal, WritesFixedDecimalsWithAFullStop) {
  const float inf = std::numeric_limits<float>::infinity();
  const Row rows[] = {
      {1.5f, 3, u"1.500"},
      {27.5329f, 3, u"27.533"},
      {100.25f, 3, u"100.250"},
      {-0.0f, 3, u"0.000"},
      {0.0f, 3, u"0.000"},
      {-0.0004f, 3, u"-0.000"},  // rounds to zero but is not zero: the sign stays
      {-1.2345f, 3, u"-1.235"},  // the float lies just beyond -1.2345
      {0.0005f, 3, u"0.001"},    // the float lies just above 0.0005
      {1234567.0f, 3, u"1234567.000"},
      {1e20f, 3, u"100000002004087734272.000"},
      {FLT_MAX, 3, u"340282346638528859811704183484516925440.000"},
      {-FLT_MAX, 0, u"-340282346638528859811704183484516925440"},
      {1.0f / 3.0f, 10, u"0.3333333433"},
      {2.75f, 0, u"3"},
      {1.4e-45f, 3, u"0.000"},
      {inf, 3, u"+Infinity"},
      {-inf, 3, u"-Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), 3, u"NaN"},
      {-std::numeric_limits<float>::quiet_NaN(), 3, u"NaN"},
      {std::bit_cast<float>(0xFFC00000u), 3, u"NaN"},
      {std::bit_cast<float>(0x7F800001u), 3, u"NaN"},  // a signalling NaN
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.expected));
    EXPECT_EQ(FormatDecimal(row.value, row.decimals), row.expected);
  }
}

TEST(FormatDecimal, TakesUpTo512Decimals) {
  const std::u16string text = FormatDecimal(0.5f, 512);
  EXPECT_EQ(text, u"0.5" + std::u16string(511, u'0'));
  const std::u16string tiny = FormatDecimal(1.4e-45f, 512);
  ASSERT_EQ(tiny.size(), 2u + 512u);
  // 2^-149 = 1.40129846432481707...e-45: its digits start at the 45th decimal.
  EXPECT_EQ(tiny.substr(0, 2 + 48), u"0." + std::u16string(44, u'0') + u"1401");
}

}  // namespace
}  // namespace hartmann
