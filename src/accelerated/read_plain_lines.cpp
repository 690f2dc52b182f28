#include "accelerated/read_plain_lines.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "accelerated/avx2.h"
#include "accelerated/decimal_digits.h"
#include "accelerated/line_shape.h"

namespace hartmann::accelerated {
namespace {

inline bool IsDigitByte(unsigned char byte) {
  return static_cast<unsigned char>(byte - '0') < 10;
}

constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};

// The next eight bytes as one number, the first byte in the lowest bits.
inline std::uint64_t LoadEightBytes(const unsigned char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native != std::endian::little) {
    std::uint64_t swapped = 0;
    for (int k = 0; k < 8; ++k) swapped |= ((word >> (8 * k)) & 0xFF) << (8 * (7 - k));
    word = swapped;
  }
  return word;
}

// How many of the eight bytes, from the first, are decimal digits (8 when all are). Each byte
// is exclusive-ored with '0'; it was a digit when the result is below 10, which adding 0x76
// to its low seven bits shows in the top bit without a carry into the next byte.
inline int LeadingDigits(std::uint64_t word) {
  const std::uint64_t x = word ^ (kEachByte * '0');
  const std::uint64_t non_digit =
      (((x & (kEachByte * 0x7F)) + kEachByte * 0x76) | x) & (kEachByte * 0x80);
  return std::countr_zero(non_digit) / 8;
}

// The value of the first count (1 to 8) bytes of word, all digits: they are moved to the top
// so that zeros stand in front of them, and the eight digits are then combined in pairs,
// fours and eights.
inline std::uint64_t EightDigitsValue(std::uint64_t word, int count) {
  std::uint64_t value = (word - kEachByte * '0') << (8 * (8 - count));
  value = value * 10 + (value >> 8);
  constexpr std::uint64_t kLowOfFour = 0x000000FF000000FF;
  value = ((value & kLowOfFour) * (100 + (1000000ULL << 32)) +
           ((value >> 16) & kLowOfFour) * (1 + (10000ULL << 32))) >>
          32;
  return value;
}

// Appends the digits that start at q to mantissa and gives where they end. Beyond 19 digits
// the mantissa overflows; the caller refuses such numbers.
inline const unsigned char* ReadDigits(const unsigned char* q, const unsigned char* end,
                                       std::uint64_t& mantissa) {
  while (end - q >= 8) {
    const std::uint64_t word = LoadEightBytes(q);
    const int count = LeadingDigits(word);
    if (count == 0) return q;
    mantissa = mantissa * kPowersOfTen[count] + EightDigitsValue(word, count);
    q += count;
    if (count < 8) return q;
  }
  for (; q != end && IsDigitByte(*q); ++q) mantissa = mantissa * 10 + (*q - '0');
  return q;
}

// The digits, with at most one point among them, that start at q when at least 16 bytes
// follow, the point stands among the first eight bytes and the number ends within 16 bytes:
// the point is taken out of the two words, so that most numbers take one or two conversions.
// False for other numbers, which ReadDigits reads.
inline bool ReadWindowDigits(const unsigned char* q, const unsigned char*& stop,
                             std::uint64_t& mantissa, std::size_t& digits, std::size_t& scale) {
  const std::uint64_t w0 = LoadEightBytes(q);
  const std::uint64_t w1 = LoadEightBytes(q + 8);
  const int integer = LeadingDigits(w0);
  if (integer == 8) return false;
  if (q[integer] != '.') {
    if (integer == 0) return false;
    mantissa = EightDigitsValue(w0, integer);
    digits = static_cast<std::size_t>(integer);
    scale = 0;
    stop = q + integer;
    return true;
  }
  // The bytes behind the point move down by one, the first byte of w1 into the top.
  const std::uint64_t below = (std::uint64_t{1} << (8 * integer)) - 1;
  const std::uint64_t c0 = (w0 & below) | ((w0 >> 8) & ~below) | (w1 << 56);
  const std::uint64_t c1 = w1 >> 8;  // its top byte is 0, never a digit
  const int first = LeadingDigits(c0);
  if (first < 8) {
    mantissa = first == 0 ? 0 : EightDigitsValue(c0, first);
    digits = static_cast<std::size_t>(first);
  } else {
    const int second = LeadingDigits(c1);
    if (second == 7) return false;  // the digits may go on behind the 16 bytes
    mantissa = EightDigitsValue(c0, 8) * kPowersOfTen[second] +
               (second == 0 ? 0 : EightDigitsValue(c1, second));
    digits = 8 + static_cast<std::size_t>(second);
  }
  scale = digits - static_cast<std::size_t>(integer);
  stop = q + digits + 1;
  return true;
}

// Reads an exponent (e or E, a sign, one to four digits) from q on into exponent, and gives
// where it stops; nullptr for a mark without digits (then it is no part of the number, and text
// follows the number) or for more digits.
inline const unsigned char* ReadExponent(const unsigned char* q, const unsigned char* end,
                                         int& exponent) {
  const unsigned char* r = q + 1;
  const bool negative = r != end && *r == '-';
  if (r != end && (*r == '+' || *r == '-')) ++r;
  const unsigned char* const digits = r;
  for (; r != end && IsDigitByte(*r) && r - digits < 4; ++r) exponent = exponent * 10 + (*r - '0');
  if (r == digits || (r != end && IsDigitByte(*r))) return nullptr;
  if (negative) exponent = -exponent;
  return r;
}

// Reads a plain number (blanks, sign, at most 19 digits with at most one point, an exponent)
// from p and gives where it stops; nullptr when the number has another form, is left to the
// number scan, or runs to the end of the fill. A blank is a space or tab here; the number scan
// also skips vertical tab and form feed, and takes every such field.
inline const unsigned char* ReadPlainNumber(const unsigned char* p, const unsigned char* end,
                                            float& value) {
  bool negative = false;
  if (p != end && !IsDigitByte(*p)) {
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
    if (p != end && (*p == '-' || *p == '+')) {
      negative = *p == '-';
      ++p;
    }
  }
  std::uint64_t mantissa = 0;
  std::size_t digits = 0;
  std::size_t scale = 0;
  const unsigned char* q = p;
  if (end - p < 16 || !ReadWindowDigits(p, q, mantissa, digits, scale)) {
    mantissa = 0;
    q = ReadDigits(p, end, mantissa);
    digits = static_cast<std::size_t>(q - p);
    scale = 0;
    if (q != end && *q == '.') {
      const unsigned char* const fraction = ++q;
      q = ReadDigits(q, end, mantissa);
      scale = static_cast<std::size_t>(q - fraction);
      digits += scale;
    }
  }
  int exponent = 0;
  if (q != end && (*q == 'e' || *q == 'E')) q = ReadExponent(q, end, exponent);
  if (q == nullptr || q == end || digits == 0 || digits > 19 ||
      !DecimalDigitsToFloat(mantissa, exponent - static_cast<int>(scale), negative, value)) {
    return nullptr;
  }
  return q;
}

// Reads one plain line from p and gives where the next line starts; nullptr when the line
// is not plain or does not lie whole in the fill.
inline const unsigned char* ReadPlainLine(const unsigned char* p, const unsigned char* end,
                                          float (&values)[2]) {
  // x up to the comma, then n; one call of the number scan, so that it is inlined.
  const unsigned char* q = p;
  for (int field = 0; field < 2; ++field) {
    q = ReadPlainNumber(q, end, values[field]);
    if (q == nullptr || (field == 0 && *q++ != ',')) return nullptr;
  }
  if (*q == '\n' || *q == 0) return q + 1;
  // CR followed by LF is one line end; any other byte begins the next line. A CR at the end of
  // the fill must wait for the next fill.
  if (*q == '\r' && q + 1 != end) return q + (q[1] == '\n' ? 2 : 1);
  return nullptr;  // text behind n, or a CR at the end of the fill
}

// What one call keeps while it reads: the shapes of lines read lately, and how many lines to
// read before it tries to learn a shape again after a line without one, or a line that none of
// the shapes fitted (files whose lines all differ then pay for learning only now and then).
struct ShapeMemory {
  static constexpr int kShapes = 4;
  LineShape shapes[kShapes];
  int current = -1;                      // the shape of the last line read by one, or -1
  std::uint64_t last_use[kShapes] = {};  // when each shape last read lines
  std::uint64_t uses = 0;
  int lines_before_learning = 0;
  int learning_pause = 1;
};

// A shape that the next line did not have, or a line without one: wait longer before the next
// try, up to 64 lines.
inline void PauseLearning(ShapeMemory& memory) {
  memory.lines_before_learning = memory.learning_pause;
  memory.learning_pause = memory.learning_pause < 64 ? 2 * memory.learning_pause : 64;
}

// Whether two shapes take the same lines.
inline bool SameShape(const LineShape& a, const LineShape& b) {
  return a.length == b.length && std::memcmp(a.expected, b.expected, sizeof a.expected) == 0 &&
         std::memcmp(a.digit, b.digit, sizeof a.digit) == 0;
}

// Learns the shape of the line and makes it the current one: a shape known already is taken
// as it is; a new one takes the place of a shape not in use, else of the one unused longest.
// False for a line without a shape.
inline bool LearnShapeOfLine(ShapeMemory& memory, const unsigned char* line, std::size_t size) {
  LineShape learnt;
  if (!LearnLineShape(line, size, learnt)) return false;
  int place = -1;
  for (int k = 0; k < ShapeMemory::kShapes && place < 0; ++k) {
    if (memory.shapes[k].valid && SameShape(memory.shapes[k], learnt)) place = k;
  }
  if (place < 0) {
    place = 0;
    for (int k = 0; k < ShapeMemory::kShapes; ++k) {
      if (!memory.shapes[k].valid) {
        place = k;
        break;
      }
      if (memory.last_use[k] < memory.last_use[place]) place = k;
    }
    memory.shapes[place] = learnt;
  }
  memory.current = place;
  memory.last_use[place] = ++memory.uses;
  return true;
}

// Reads lines of the current shape with AVX2, then of any of the shapes learnt, while lines
// take turns between them; stored tells how many it stored, and the result whether it read
// lines of other known shapes (then it is worth trying the shapes once more).
bool ReadShapedLines(ShapeMemory& memory, const unsigned char*& p, const unsigned char* end,
                     float* x, float* n, std::int64_t limit, std::int64_t& stored) {
#if HARTMANN_FIT_X86_64
  stored = ReadSameShapeLinesAvx2(memory.shapes[memory.current], p, end, x, n, limit);
  if (stored > 0) {
    memory.learning_pause = 1;
    memory.last_use[memory.current] = ++memory.uses;
  }
  if (stored == limit || end - p < 33) return false;
  // There was room to look at the next line, and it does not have the shape.
  const std::int64_t known =
      ReadLinesOfKnownShapesAvx2(memory.shapes, ShapeMemory::kShapes, memory.current, p, end,
                                 x + stored, n + stored, limit - stored);
  if (known > 0) {
    stored += known;
    memory.learning_pause = 1;
    memory.last_use[memory.current] = ++memory.uses;
    return true;
  }
  if (stored == 0) {
    // Not even the line after a plain one had a known shape.
    memory.current = -1;
    PauseLearning(memory);
  }
  return false;
#else
  (void)memory, (void)p, (void)end, (void)x, (void)n, (void)limit;
  stored = 0;
  return false;
#endif
}

}  // namespace

BulkLines ReadPlainLines(std::span<const unsigned char> bytes, float* x, float* n,
                         std::int64_t limit) {
  static const bool shapes_run = RunsAvx2();
  const unsigned char* const start = bytes.data();
  const unsigned char* const end = start + bytes.size();
  const unsigned char* p = start;
  // A line of another form leaves at once, before the shapes are set up.
  float first[2] = {0.0f, 0.0f};
  if (limit <= 0 || ReadPlainLine(p, end, first) == nullptr) return {};
  ShapeMemory memory;
  std::int64_t stored = 0;
  while (stored < limit) {
    if (memory.current >= 0) {
      std::int64_t shaped = 0;
      const bool again =
          ReadShapedLines(memory, p, end, x + stored, n + stored, limit - stored, shaped);
      stored += shaped;
      if (stored == limit) break;
      if (again) continue;
    }
    float values[2] = {0.0f, 0.0f};
    const unsigned char* const line = p;
    const unsigned char* const next = ReadPlainLine(p, end, values);
    if (next == nullptr) break;
    p = next;
    x[stored] = values[0];
    n[stored] = values[1];
    ++stored;
    if (shapes_run && memory.current < 0) {
      if (memory.lines_before_learning > 0) {
        --memory.lines_before_learning;
      } else if (!LearnShapeOfLine(memory, line, static_cast<std::size_t>(next - line))) {
        PauseLearning(memory);
      }
    }
  }
  return {stored, static_cast<std::size_t>(p - start)};
}

}  // namespace hartmann::accelerated
