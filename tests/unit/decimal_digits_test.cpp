// The faster readers turn a field's digits into a float by one division or multiplication of
// two exact doubles (DecimalDigitsToFloat), refusing a value that lies exactly halfway between
// two floats. These tests check that arithmetic against exact integer arithmetic: over whole
// parts of its domain (every mantissa below 10^8 at every scale to 8, the fields that lines of
// one shape hold; every mantissa below 10^5 at every power of ten, as "%.4e" writes them), at
// the midpoints between floats everywhere else in it, and then the readers' values against
// the number scan's on random texts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "accelerated/decimal_digits.h"
#include "accelerated/read_plain_lines.h"
#include "measurements/parse_decimal.h"

namespace hartmann::accelerated {
namespace {

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Wide;  // GCC and clang

Wide PowerOfTen(std::size_t scale) {
  static const std::vector<Wide> powers = [] {
    std::vector<Wide> all{1};
    while (all.size() <= 22) all.push_back(all.back() * 10);
    return all;
  }();
  return powers[scale];
}

// Whether f is the float nearest to mantissa * up_ten / down_ten, one of them 1 and the other
// a power of ten (ties to the even float), by integers alone: f = F 2^E, and the value must
// lie within half a gap to f's neighbours. A positive normal f only (the domain holds no
// others), or +0 for a zero mantissa. halfway tells that the value is a midpoint between two
// floats.
inline bool IsNearestFloat(std::uint64_t mantissa, Wide up_ten, Wide down_ten, float f,
                           bool& halfway) {
  halfway = false;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
  if (mantissa == 0) return bits == 0;
  const int biased = static_cast<int>(bits >> 23);
  if (biased == 0 || biased == 255 || (bits >> 31) != 0) return false;
  const Wide F = (bits & 0x7FFFFF) | 0x800000;
  const int E = biased - 150;
  // Everything times 4 * down_ten * 2^-E (or 4 * down_ten when E > 0), so that all is whole.
  Wide a = Wide{mantissa} * up_ten * 4;
  Wide b = F * 4 * down_ten;
  Wide up = 2 * down_ten;
  Wide down = F == 0x800000 && biased > 1 ? down_ten : 2 * down_ten;  // below a power of two
  if (E <= 0) {
    a <<= -E;
  } else {
    b <<= E;
    up <<= E;
    down <<= E;
  }
  if (a >= b) {
    halfway = a - b == up;
    return a - b < up || (halfway && (F & 1) == 0);
  }
  halfway = b - a == down;
  return b - a < down || (halfway && (F & 1) == 0);
}

bool IsNearestFloat(std::uint64_t mantissa, int power, float f, bool& halfway) {
  return power < 0 ? IsNearestFloat(mantissa, 1, PowerOfTen(-power), f, halfway)
                   : IsNearestFloat(mantissa, PowerOfTen(power), 1, f, halfway);
}

void ExpectNearestOrRefused(std::uint64_t mantissa, int power) {
  float value = -1.0f;
  bool halfway = false;
  if (DecimalDigitsToFloat(mantissa, power, false, value)) {
    if (!IsNearestFloat(mantissa, power, value, halfway)) {
      ADD_FAILURE() << mantissa << " * 10^" << power << " gave " << value;
    }
    float negative = 0.0f;
    DecimalDigitsToFloat(mantissa, power, true, negative);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(negative), std::bit_cast<std::uint32_t>(-value));
  }
}

// Counts, for one scale, the mantissas below 10^8 that give a float other than the nearest,
// and those refused although their quotient is no midpoint between two floats.
struct ScaleCheck {
  std::uint64_t wrong = 0;
  std::uint64_t refused_off_midpoints = 0;
};

ScaleCheck CheckEveryMantissa(std::uint64_t below, int power) {
  const Wide up_ten = power < 0 ? 1 : PowerOfTen(power);
  const Wide down_ten = power < 0 ? PowerOfTen(-power) : 1;
  const double up = static_cast<double>(up_ten);
  const double down = static_cast<double>(down_ten);
  ScaleCheck check;
  for (std::uint64_t mantissa = 0; mantissa < below; ++mantissa) {
    float value = 0.0f;
    bool halfway = false;
    if (DecimalDigitsToFloat(mantissa, power, false, value)) {
      check.wrong += !IsNearestFloat(mantissa, up_ten, down_ten, value, halfway);
    } else {
      // The nearest float of the double says where the value lies.
      const double exact = static_cast<double>(mantissa);
      const float single = static_cast<float>(power < 0 ? exact / down : exact * up);
      IsNearestFloat(mantissa, up_ten, down_ten, single, halfway);
      check.refused_off_midpoints += !halfway;
    }
  }
  return check;
}

// Every field of at most eight digits, with the point anywhere: the domain of the shape reader
// for narrow lines, one scale on each thread; and every mantissa of at most five digits at every
// power of ten. A refusal there is only for a value that is a midpoint itself.
TEST(DecimalDigits, EveryMantissaOfWholePartsOfTheDomain) {
  struct Part {
    std::uint64_t below;
    int power;
    ScaleCheck check;
  };
  std::vector<Part> parts;
  for (int scale = 0; scale <= 8; ++scale) parts.push_back({100'000'000, -scale, {}});
  for (int power = -22; power <= 22; ++power) parts.push_back({100'000, power, {}});
  std::vector<std::thread> threads;
  for (Part& part : parts) {
    if (part.below == 100'000 && part.power >= -8 && part.power <= 0) continue;
    threads.emplace_back([&part] { part.check = CheckEveryMantissa(part.below, part.power); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const Part& part : parts) {
    SCOPED_TRACE("mantissas below " + std::to_string(part.below) + ", power " +
                 std::to_string(part.power));
    EXPECT_EQ(part.check.wrong, 0u);
    EXPECT_EQ(part.check.refused_off_midpoints, 0u);
  }
}

// Elsewhere in the domain (mantissas to 2^53, scales to 22) a wrong value can only come from a
// quotient beside a midpoint between two floats: for floats of every binade the domain
// reaches, the decimals just below, at and just above their midpoint at every scale. Beyond
// the domain, up to the 19 digits the reader takes, the arithmetic must refuse.
TEST(DecimalDigits, DecimalsBesideTheMidpointsBetweenFloats) {
  std::mt19937_64 random(7);
  const Wide limit = PowerOfTen(19);
  for (int binade = -74; binade <= 126; ++binade) {
    for (int k = 0; k < 200; ++k) {
      const Wide F = 0x800000 | (random() & 0x7FFFFF);
      const int E = binade - 23;  // f = F 2^E, the midpoint above it (2F + 1) 2^(E - 1)
      for (int power = -22; power <= 22; ++power) {
        // The midpoint over 10^power, rounded down: (2F + 1) 10^-power 2^(E - 1).
        Wide numerator = 2 * F + 1;
        Wide denominator = 1;
        if (power < 0) {
          numerator *= PowerOfTen(-power);
        } else {
          denominator = PowerOfTen(power);
        }
        const int shift = E - 1;
        if (shift >= 0) {
          if (shift > 100 || (numerator >> (126 - shift)) != 0) continue;
          numerator <<= shift;
        } else {
          if (-shift > 100) continue;
          denominator <<= -shift;
        }
        const Wide below = numerator / denominator;
        for (const Wide m : {below - 1, below, below + 1, below + 2}) {
          if (m == 0 || m > limit) continue;
          ExpectNearestOrRefused(static_cast<std::uint64_t>(m), power);
        }
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}
#endif

// A field as the faster reader meets it: the pair it stores for the line "text,text" is the
// number scan's for the text, bit for bit, when it takes the line at all.
class ReaderAgainstTheScan : public ::testing::Test {
 protected:
  void Expect(const std::string& text) {
    // Room behind the line, so that no field ends at the end of the span.
    const std::string line = text + "," + text + "\n" + std::string(40, ' ');
    float x = 0.0f;
    float n = 0.0f;
    const BulkLines bulk = ReadPlainLines(
        {reinterpret_cast<const unsigned char*>(line.data()), line.size()}, &x, &n, 1);
    if (bulk.lines == 0) return;
    ++taken_;
    SCOPED_TRACE("text \"" + text + "\"");
    const std::uint32_t expected = std::bit_cast<std::uint32_t>(ParseDecimal(text));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(x), expected);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(n), expected);
    EXPECT_EQ(bulk.bytes, text.size() * 2 + 2);
  }

  int taken_ = 0;
};

std::string Printed(const char* format, double value) {
  std::vector<char> text(1600);
  std::snprintf(text.data(), text.size(), format, value);
  return text.data();
}

TEST_F(ReaderAgainstTheScan, HandPickedTexts) {
  for (const std::string text : {"0",
                                 "-0",
                                 "+0",
                                 "-0.000",
                                 "1",
                                 "-1",
                                 "5.",
                                 ".5",
                                 "1.5",
                                 " 1.5",
                                 "\t-2.5",
                                 "0.1",
                                 "0.3",
                                 "16777216",
                                 "16777217",
                                 "16777218",
                                 "16777219",
                                 "33554431",
                                 "33554433",
                                 "9007199254740992",
                                 "9007199254740993",
                                 "123456789012345678",
                                 "1234567890123456789",
                                 "1.000000059604644775390625",
                                 "1.0000000596046448",
                                 "0.99999997019767761230468750",
                                 "1.5337469",
                                 "380.0006",
                                 "000000000000000000001",
                                 "0.0000000000000000000001",
                                 "0.00000000000000000000001",
                                 "1e5",
                                 "1E+5",
                                 "1.5e-3",
                                 "1e22",
                                 "1e23",
                                 "1e-22",
                                 "1e-23",
                                 "9007199254740992e22",
                                 "1.2345e+02",
                                 "5e",
                                 "5e+",
                                 "0e9999",
                                 "1e0005",
                                 "1e00005"}) {
    Expect(text);
  }
  EXPECT_GT(taken_, 15);
}

// Texts that stand exactly halfway between two floats, or just beside that.
TEST_F(ReaderAgainstTheScan, MidpointsBetweenFloats) {
  std::mt19937_64 random(7);
  for (int k = 0; k < 3000; ++k) {
    const float f = std::ldexp(1.0f + static_cast<float>(random() % 8388608) / 8388608.0f,
                               static_cast<int>(random() % 60) - 30);
    const float next = std::nextafter(f, std::numeric_limits<float>::infinity());
    const double mid = (double{f} + double{next}) / 2;
    for (const double value : {mid, std::nextafter(mid, 0.0), std::nextafter(mid, 1e300)}) {
      for (const char* format : {"%.17g", "%.9g", "%.19g", "%.6f", "%.15f"}) {
        const std::string text = Printed(format, value);
        if (text.find('e') == std::string::npos) Expect(text);
      }
    }
  }
  for (std::uint64_t m = 16777215; m < 16777300; ++m) Expect(std::to_string(m));
  EXPECT_GT(taken_, 10000);
}

TEST_F(ReaderAgainstTheScan, RandomNumberTexts) {
  std::mt19937_64 random(11);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
  for (int k = 0; k < 200000; ++k) {
    std::string text;
    for (int s = pick(3) == 0 ? pick(3) : 0; s > 0; --s) text += " \t"[pick(2)];
    if (pick(3) == 0) text += "+-"[pick(2)];
    const int before = pick(4) == 0 ? pick(25) : pick(6);
    const int after = pick(2) == 0 ? -1 : pick(4) == 0 ? pick(25) : pick(9);
    for (int d = 0; d < before; ++d) text += static_cast<char>('0' + (pick(4) == 0 ? 0 : pick(10)));
    if (after >= 0) {
      text += '.';
      for (int d = 0; d < after; ++d) text += static_cast<char>('0' + pick(10));
    }
    if (pick(3) == 0) {
      text += "eE"[pick(2)];
      if (pick(2) == 0) text += "+-"[pick(2)];
      const int digits = pick(8) == 0 ? pick(7) : pick(3);
      for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + pick(10));
    }
    Expect(text);
    if (HasFailure()) return;
  }
  EXPECT_GT(taken_, 100000);
}

TEST_F(ReaderAgainstTheScan, PrintedFloats) {
  std::mt19937_64 random(13);
  for (int k = 0; k < 50000; ++k) {
    const float single = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(single) || std::fabs(single) > 1e15f) continue;
    const int digits = 1 + static_cast<int>(random() % 20);
    Expect(Printed(("%." + std::to_string(digits) + "f").c_str(), single));
    Expect(Printed(("%." + std::to_string(digits) + "g").c_str(), single));
    if (HasFailure()) return;
  }
  EXPECT_GT(taken_, 30000);
}

}  // namespace
}  // namespace hartmann::accelerated
