#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "formats/json_text.h"
#include "formats/number_text.h"
#include "formats/physicist_rounding.h"

namespace hartmann {
namespace {

TEST(PhysicistRounding, TheErrorToTwoDigitsAndTheValueToTheSamePlace) {
  struct Row {
    double value;
    double error;
    const char* text;
  };
  const Row rows[] = {
      {1.4989675283432007, 2.8105085e-05, "1.498968 ± 0.000028"},
      {7.585247039794922, 0.019901166, "7.585 ± 0.020"},  // the second digit may be a 0
      {162.12799072265625, 0.44146052, "162.13 ± 0.44"},
      {162.12799072265625, 0.0995, "162.13 ± 0.10"},  // 9.95 rounds up to 10: one place less
      {162.12799072265625, 0.09949, "162.128 ± 0.099"},
      {-3000.4, 152.0, "-3000 ± 150"},  // errors of 10 and more: whole tens
      {123456.0, 2345.0, "123500 ± 2300"},
      {0.004, 0.012, "0.004 ± 0.012"},
      {-0.0001, 0.012, "0.000 ± 0.012"},  // a value that rounds to zero has no sign
      {1.0625, 0.011, "1.062 ± 0.011"},   // an exact tie goes to the even digit
      {1.1875, 0.011, "1.188 ± 0.011"},
      {0.25, 0.125, "0.25 ± 0.12"},  // the error's own tie too
      {1.5e-20, 2.5e-22, "0.00000000000000000001500 ± 0.00000000000000000000025"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto text = FormatWithError(row.value, row.error);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, row.text);
  }
}

TEST(PhysicistRounding, NoTextWithoutAFiniteErrorAboveZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double error : {0.0, -1.0, nan, inf}) {
    SCOPED_TRACE(error);
    EXPECT_FALSE(FormatWithError(1.5, error).has_value());
  }
  EXPECT_FALSE(FormatWithError(nan, 0.1).has_value());
}

TEST(PhysicistRounding, RoundToDecimalPlace) {
  EXPECT_EQ(RoundToDecimalPlace(2.5, 0), "2");
  EXPECT_EQ(RoundToDecimalPlace(3.5, 0), "4");
  EXPECT_EQ(RoundToDecimalPlace(0.5, 0), "0");
  EXPECT_EQ(RoundToDecimalPlace(0.51, 0), "1");
  EXPECT_EQ(RoundToDecimalPlace(999.96, -1), "1000.0");
  EXPECT_EQ(RoundToDecimalPlace(-0.0, -2), "0.00");
  EXPECT_EQ(RoundToDecimalPlace(12345.4, 1), "12350");  // no double rounding through 12345
  EXPECT_EQ(RoundToDecimalPlace(0.001, 2), "0");
  EXPECT_EQ(RoundToDecimalPlace(1e20, -1), "100000000000000000000.0");
}

// Far beyond a double's seventeen digits every digit of the exact value is there to round: the
// exact 0.1 of a double ends in ...015625 at the 55th decimal, the smallest subnormal 2^-1074
// has 751 significant digits, 2^1023 is an integer of 308 (digits from an exact decimal
// library).
TEST(PhysicistRounding, EveryDigitOfTheExactValue) {
  EXPECT_EQ(RoundToDecimalPlace(0.1, -60),
            "0.100000000000000005551115123125782702118158340454101562500000");
  EXPECT_EQ(RoundToDecimalPlace(0.1, -54),  // a tie at the 55th decimal goes to the even 2
            "0.100000000000000005551115123125782702118158340454101562");
  const std::string tiny = RoundToDecimalPlace(std::ldexp(1.0, -1074), -1074);
  EXPECT_EQ(tiny.size(), 1076u);
  EXPECT_EQ(tiny.substr(320, 20), "00000494065645841246");
  EXPECT_EQ(tiny.substr(tiny.size() - 30), "538682506419718265533447265625");
  const std::string huge = RoundToDecimalPlace(std::ldexp(1.0, 1023), 0);
  EXPECT_EQ(huge.size(), 308u);
  EXPECT_EQ(huge.substr(0, 20), "89884656743115795386");
  EXPECT_EQ(huge.substr(huge.size() - 20), "17678164812112068608");
  const std::string tens = RoundToDecimalPlace(-std::ldexp(1.0, 1023), 1);
  EXPECT_EQ(tens.substr(0, 5), "-8988");
  EXPECT_EQ(tens.substr(tens.size() - 20), "17678164812112068610");
}

TEST(NumberText, ShortestTextsReadBackToTheSameValue) {
  EXPECT_EQ(ShortestFloat(1.4989675f), "1.4989675");
  EXPECT_EQ(ShortestFloat(0.1f), "0.1");
  EXPECT_EQ(ShortestFloat(1e-5f), "1e-05");
  EXPECT_EQ(ShortestFloat(123456792.0f), "123456792");
  EXPECT_EQ(ShortestFloat(-0.0f), "-0");
  EXPECT_EQ(ShortestDouble(0.1), "0.1");
  EXPECT_EQ(ShortestDouble(1.5e300), "1.5e+300");
  for (const float v :
       {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(ShortestFloat(v), "null");
    EXPECT_EQ(ShortestDouble(v), "null");
  }
  EXPECT_EQ(SignificantDigits(6.126445925993517e-06, 3), "6.13e-06");
  EXPECT_EQ(SignificantDigits(-9.881776721343272e-06, 3), "-9.88e-06");
  EXPECT_EQ(SignificantDigits(std::numeric_limits<double>::quiet_NaN(), 3), "NaN");
  EXPECT_EQ(FixedDecimals(-0.99300744, 4), "-0.9930");
}

TEST(JsonText, StringsAreEscapedAndAlwaysValidUtf8) {
  struct Row {
    std::string in;
    std::string out;
  };
  const Row rows[] = {
      {"n-bk7.csv", "\"n-bk7.csv\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\there\nline\r", "\"tab\\there\\nline\\r\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x1f\x7f", "\"\\u001f\\u007f\""},
      {"Wellenlänge λ 😀", "\"Wellenlänge λ 😀\""},
      {"bad \xff\xc3 end", "\"bad \xEF\xBF\xBD\xEF\xBF\xBD end\""},
      {"\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // an encoded surrogate
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(JsonString(row.in), row.out);
  }
}

TEST(JsonText, CsvFieldsAreQuotedAsRfc4180Has) {
  EXPECT_EQ(CsvField("n-bk7.csv"), "n-bk7.csv");
  EXPECT_EQ(CsvField("a,b.csv"), "\"a,b.csv\"");
  EXPECT_EQ(CsvField("say \"hi\".csv"), "\"say \"\"hi\"\".csv\"");
  EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
  EXPECT_EQ(CsvField(" padded "), "\" padded \"");
  EXPECT_EQ(CsvField(""), "");
}

}  // namespace
}  // namespace hartmann
