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
  std::string text;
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
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Bits(ParseDecimal(row.text)), Bits(row.expected));
  }
}

TEST(ParseDecimal, ReadsTheNumberGrammar) {
  ExpectRows({
      {"1.5", 1.5f},
      {"400", 400.0f},
      {"5.", 5.0f},
      {".5", 0.5f},
      {"+.5", 0.5f},
      {"-0.25", -0.25f},
      {"2e3", 2000.0f},
      {"5e-1", 0.5f},
      {"2.5E+2", 250.0f},
      {"000000000000000000001.5", 1.5f},
      {"0.1", 0.1f},
      {"1.6234", 1.6234f},
      {"1.5666667", 1.5666667f},
  });
}

TEST(ParseDecimal, SkipsLeadingSpaceAndStopsAtTheFirstCharacterThatDoesNotFit) {
  ExpectRows({
      {" 1.5 ", 1.5f},
      {"\t\n\v\f\r 2.5", 2.5f},
      {"\uFEFF400", 400.0f},  // a byte-order mark in front of the first line
      {"1.2.3", 1.2f},
      {"1,5", 1.0f},
      {"1e+2x", 100.0f},
      {"0x10", 0.0f},
      {"12abc", 12.0f},
      {"1.5\uFFFD", 1.5f},
      {"\uFEFF\uFEFF 7", 7.0f},  // each byte-order mark counts as a blank
      {"\xEF\xBB"
       "7",
       0.0f},  // a part of one does not
      {"\uFEFF-2.5", -2.5f},
  });
}

TEST(ParseDecimal, AnExponentMarkWithoutDigitsIsNotPartOfTheNumber) {
  ExpectRows({
      {"1.5e", 1.5f},
      {"1.5e+", 1.5f},
      {"1.5E-", 1.5f},
      {"7e-x", 7.0f},
  });
}

TEST(ParseDecimal, FieldsWithoutANumberGiveZero) {
  ExpectRows({
      {"", 0.0f},
      {"abc", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"+", 0.0f},
      {"e5", 0.0f},
      {"- 5", 0.0f},
      {"\u00A05", 0.0f},  // no-break space is not skipped
      {"\uFF11", 0.0f},   // a fullwidth digit is not a digit
      {"x,n", 0.0f},
      // Without a number the sign is not read: +0, not -0.
      {"-..", 0.0f},
      {"-.", 0.0f},
      {"-e5", 0.0f},
      {"+-1", 0.0f},
      {"--1", 0.0f},
      // No other names or forms of numbers.
      {"inf", 0.0f},
      {"-inf", 0.0f},
      {"infinity", 0.0f},
      {"-nan", 0.0f},
      {"0x1p3", 0.0f},
  });
}

TEST(ParseDecimal, NamesInfinityAndNaNOnlyAsWholeTexts) {
  ExpectRows({
      {"+Infinity", kInf},
      {"+INFINITY", kInf},
      {"-infinity", -kInf},
      {"-Infinity", -kInf},
      {" +Infinity", 0.0f},
      {"+Infinity ", 0.0f},
      {"Infinity", 0.0f},
      {"inf", 0.0f},
      {"+inf", 0.0f},
      {"1e", 1.0f},
  });
  for (const std::string text : {"NaN", "nan", "NAN"}) {
    EXPECT_EQ(Bits(ParseDecimal(text)), 0xFFC00000u);
  }
  EXPECT_EQ(ParseDecimal(" NaN"), 0.0f);
  EXPECT_EQ(ParseDecimal("nan(1)"), 0.0f);
}

TEST(ParseDecimal, RoundsCorrectlyToFloat) {
  ExpectRows({
      {"16777217", 16777216.0f},  // halfway: to the even neighbour
      {"16777219", 16777220.0f},
      {"16777217.000000000000000000001", 16777218.0f},  // just above halfway
      {"1.000000059604644775390625", 1.0f},             // 1 + 2^-24, halfway
      {"1.0000000596046448", 1.00000012f},
      {"3.4028235e38", FLT_MAX},
      {"1e-40", 1e-40f},
      {"1.4e-45", 1.4e-45f},
      {"1e-45", 1.4e-45f},
  });
}

TEST(ParseDecimal, OutOfRangeGivesInfinityOrZeroWithItsSign) {
  ExpectRows({
      {"1e39", kInf},
      {"-1e39", -kInf},
      {"3.40282357e38", kInf},
      {"1" + std::string(100, '0'), kInf},
      {"1e99999999999999999999", kInf},
      {"1e-50", 0.0f},
      {"-1e-50", -0.0f},
      {"7e-46", 0.0f},
      {"0." + std::string(60, '0') + "1", 0.0f},
      {"1e-99999999999999999999", 0.0f},
      {"0e99999999999", 0.0f},
      {"-0", -0.0f},
      {"0.00000000000000000000000000000000000000001e41", 1.0f},
  });
}

}  // namespace
}  // namespace hartmann
