#include "measurements/line_shape.h"

#include "measurements/short_decimal.h"

namespace hartmann {
namespace {

inline bool IsDigitByte(unsigned char byte) {
  return static_cast<unsigned char>(byte - '0') < 10;
}

// Takes the field that starts at line[k]: its sign, digits and point; first_slot is where its
// eight digit slots begin, origin the byte its digits are counted from.
bool LearnField(const unsigned char* line, std::size_t size, std::size_t& k, std::size_t first_slot,
                std::size_t origin, unsigned char* slots, double& power, bool& negative,
                LineShape& shape) {
  negative = false;
  if (k < size && (line[k] == '-' || line[k] == '+')) {
    negative = line[k] == '-';
    shape.expected[k] = line[k];
    ++k;
  }
  std::size_t places[8];
  std::size_t digits = 0;
  std::size_t integer = 0;
  bool point = false;
  for (; k < size; ++k) {
    if (IsDigitByte(line[k])) {
      if (digits == 8) return false;
      places[digits++] = k;
      shape.digit[k] = 0xFF;
    } else if (line[k] == '.' && !point) {
      point = true;
      integer = digits;
      shape.expected[k] = '.';
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  power = kExactPowersOfTen[point ? digits - integer : 0];
  for (std::size_t j = 0; j < digits; ++j) {
    slots[first_slot + 8 - digits + j] = static_cast<unsigned char>(places[j] - origin);
  }
  return true;
}

}  // namespace

bool LearnLineShape(const unsigned char* line, std::size_t size, LineShape& shape) {
  shape = LineShape{};
  for (unsigned char& slot : shape.x_digits) slot = 0x80;
  for (unsigned char& slot : shape.n_digits) slot = 0x80;
  if (size > 32) return false;
  std::size_t k = 0;
  if (!LearnField(line, size, k, 0, 0, shape.x_digits, shape.x_power, shape.x_negative, shape)) {
    return false;
  }
  if (k == size || line[k] != ',') return false;
  shape.expected[k++] = ',';
  shape.n_start = k;
  if (!LearnField(line, size, k, 8, shape.n_start, shape.n_digits, shape.n_power, shape.n_negative,
                  shape)) {
    return false;
  }
  if (k + 2 == size && line[k] == '\r' && line[k + 1] == '\n') {
    shape.expected[k++] = '\r';
  }
  if (k + 1 != size || line[k] != '\n') return false;
  shape.expected[k] = '\n';
  shape.length = size;
  shape.valid = true;
  return true;
}

}  // namespace hartmann
