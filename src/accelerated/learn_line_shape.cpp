#include "accelerated/line_shape.h"

#include <initializer_list>

#include "accelerated/decimal_digits.h"

namespace hartmann::accelerated {
namespace {

inline bool IsDigitByte(unsigned char byte) {
  return static_cast<unsigned char>(byte - '0') < 10;
}

// The places of a field's digits, counted from the field's first byte.
struct FieldDigits {
  std::size_t places[15];
  std::size_t count = 0;
  std::size_t bytes = 0;  // of the field, with sign and point
};

// Takes the field that starts at line[k]: its blanks, sign, digits and point, marked in the
// shape (the number scan skips blanks in front of a number, so they change no value).
bool LearnField(const unsigned char* line, std::size_t size, std::size_t& k, double& power,
                bool& negative, FieldDigits& field, LineShape& shape) {
  const std::size_t start = k;
  negative = false;
  for (; k < size && (line[k] == ' ' || line[k] == '\t'); ++k) shape.expected[k] = line[k];
  if (k < size && (line[k] == '-' || line[k] == '+')) {
    negative = line[k] == '-';
    shape.expected[k] = line[k];
    ++k;
  }
  std::size_t integer = 0;
  bool point = false;
  for (; k < size; ++k) {
    if (IsDigitByte(line[k])) {
      // Fifteen digits are below 2^53: exact in a double, as the plain scan needs them.
      if (field.count == 15) return false;
      field.places[field.count++] = k - start;
      shape.digit[k] = 0xFF;
    } else if (line[k] == '.' && !point) {
      point = true;
      integer = field.count;
      shape.expected[k] = '.';
    } else {
      break;
    }
  }
  if (field.count == 0) return false;
  field.bytes = k - start;
  power = kExactPowersOfTen[point ? field.count - integer : 0];
  return true;
}

// Puts the field's digits flush right into the slots from first to first + width.
void PlaceDigits(const FieldDigits& field, std::size_t first, std::size_t width,
                 unsigned char* slots) {
  for (std::size_t j = 0; j < field.count; ++j) {
    slots[first + width - field.count + j] = static_cast<unsigned char>(field.places[j]);
  }
}

}  // namespace

bool LearnLineShape(const unsigned char* line, std::size_t size, LineShape& shape) {
  shape = LineShape{};
  for (unsigned char* slots :
       {shape.x_digits, shape.n_digits, shape.x_wide_digits, shape.n_wide_digits}) {
    for (std::size_t k = 0; k < 16; ++k) slots[k] = 0x80;
  }
  if (size > 32) return false;
  std::size_t k = 0;
  FieldDigits x;
  FieldDigits n;
  if (!LearnField(line, size, k, shape.x_power, shape.x_negative, x, shape)) return false;
  if (k == size || line[k] != ',') return false;
  shape.expected[k++] = ',';
  shape.n_start = k;
  if (!LearnField(line, size, k, shape.n_power, shape.n_negative, n, shape)) return false;
  if (k + 2 == size && line[k] == '\r' && line[k + 1] == '\n') {
    shape.expected[k++] = '\r';
  }
  if (k + 1 != size || line[k] != '\n') return false;
  shape.expected[k] = '\n';
  // Each field is looked at in the 16 bytes from its start.
  if (x.bytes > 16 || n.bytes > 16) return false;
  shape.wide = x.count > 8 || n.count > 8;
  if (shape.wide) {
    PlaceDigits(x, 0, 16, shape.x_wide_digits);
    PlaceDigits(n, 0, 16, shape.n_wide_digits);
  } else {
    PlaceDigits(x, 0, 8, shape.x_digits);
    PlaceDigits(n, 8, 8, shape.n_digits);
  }
  shape.length = size;
  shape.valid = true;
  return true;
}

}  // namespace hartmann::accelerated
