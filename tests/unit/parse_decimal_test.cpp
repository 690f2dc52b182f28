#include "measurements/parse_decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>

namespace hartmann {
namespace {

struct Row {
  std::u16string text;
  float expected;
};

std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// Bits are compared, so the sign of a zero counts. The expected values are the compiler's
// own correctly rounded float literals.
void ExpectRows(std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text.begin(), row.text.end()));
    EXPECT_EQ(Bits(ParseDecimal(row.text)), Bits(row.expected));
  }
}

TEST(ParseDecimal, ReadsTheNumberGrammar) {
  ExpectRows({
      {u"1.5", 1.5f},
      {u"400", 400.0f},
      {u"5.", 5.0f},
      {u".5", 0.5f},
      {u"+.5", 0.5f},
      {u"-0.25", -0.25f},
      {u"2e3", 2000.0f},
      {u"5e-1", 0.5f},
      {u"2.5E+2", 250.0f},
      {u"000000000000000000001.5", 1.5f},
      {u"0.1", 0.1f},
      {u"1.6234", 1.6234f},
      {u"1.5666667", 1.5666667f},
  });
}

TEST(ParseDecimal, SkipsLeadingSpaceAndStopsAtTheFirstCharacterThatDoesNotFit) {
  ExpectRows({
      {u" 1.5 ", 1.5f},
      {u"\t\n\v\f\r 2.5", 2.5f},
      {u"\uFEFF400", 400.0f},  // a byte-order mark in front of the first line
      {u"1.2.3", 1.2f},
      {u"1,5", 1.0f},
      {u"1e+2x", 100.0f},
      {u"0x10", 0.0f},
      {u"12abc", 12.0f},
      {u"1.5\uFFFD", 1.5f},
  });
}

TEST(ParseDecimal, AnExponentMarkWithoutDigitsIsNotPartOfTheNumber) {
  ExpectRows({
      {u"1.5e", 1.5f},
      {u"1.5e+", 1.5f},
      {u"1.5E-", 1.5f},
      {u"7e-x", 7.0f},
  });
}

TEST(ParseDecimal, FieldsWithoutANumberGiveZero) {
  ExpectRows({
      {u"", 0.0f},
      {u"abc", 0.0f},
      {u".", 0.0f},
      {u"-", 0.0f},
      {u"+", 0.0f},
      {u"e5", 0.0f},
      {u"- 5", 0.0f},
      {u"\u00A05", 0.0f},  // no-break space is not skipped
      {u"\uFF11", 0.0f},   // a fullwidth digit is not a digit
      {u"x,n", 0.0f},
  });
}

TEST(ParseDecimal, NamesInfinityAndNaNOnlyAsWholeTexts) {
  ExpectRows({
      {u"+Infinity", kInf},
      {u"+INFINITY", kInf},
      {u"-infinity", -kInf},
      {u"-Infinity", -kInf},
      {u" +Infinity", 0.0f},
      {u"+Infinity ", 0.0f},
      {u"Infinity", 0.0f},
      {u"inf", 0.0f},
      {u"+inf", 0.0f},
      {u"1e", 1.0f},
  });
  for (const std::u16string text : {u"NaN", u"nan", u"NAN"}) {
    EXPECT_EQ(Bits(ParseDecimal(text)), 0xFFC00000u);
  }
  EXPECT_EQ(ParseDecimal(u" NaN"), 0.0f);
  EXPECT_EQ(ParseDecimal(u"nan(1)"), 0.0f);
}

TEST(ParseDecimal, RoundsCorrectlyToFloat) {
  ExpectRows({
      {u"16777217", 16777216.0f},  // halfway: to the even neighbour
      {u"16777219", 16777220.0f},
      {u"16777217.000000000000000000001", 16777218.0f},  // just above halfway
      {u"1.000000059604644775390625", 1.0f},             // 1 + 2^-24, halfway
      {u"1.0000000596046448", 1.00000012f},
      {u"3.4028235e38", FLT_MAX},
      {u"1e-40", 1e-40f},
      {u"1.4e-45", 1.4e-45f},
      {u"1e-45", 1.4e-45f},
  });
}

TEST(ParseDecimal, OutOfRangeGivesInfinityOrZeroWithItsSign) {
  ExpectRows({
      {u"1e39", kInf},
      {u"-1e39", -kInf},
      {u"3.40282357e38", kInf},
      {u"1" + std::u16string(100, u'0'), kInf},
      {u"1e99999999999999999999", kInf},
      {u"1e-50", 0.0f},
      {u"-1e-50", -0.0f},
      {u"7e-46", 0.0f},
      {u"0." + std::u16string(60, u'0') + u"1", 0.0f},
      {u"1e-99999999999999999999", 0.0f},
      {u"0e99999999999", 0.0f},
      {u"-0", -0.0f},
      {u"0.00000000000000000000000000000000000000001e41", 1.0f},
  });
}

}  // namespace
}  // namespace hartmann
