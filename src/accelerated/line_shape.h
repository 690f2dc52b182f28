#pragma once

#include <cstddef>
#include <cstdint>

#include "accelerated/avx2.h"

namespace hartmann::accelerated {

// Where the digits, points, signs, the comma and the line end of one plain line stand. Data
// files mostly hold lines of one shape; those are read sixteen bytes at a time, without a
// search for their fields.
struct LineShape {
  bool valid = false;
  std::size_t length = 0;   // bytes of the line with its line end, at most 32
  std::size_t n_start = 0;  // where the field of n starts
  // The byte each place must hold, and 0xFF where a digit stands instead (at most 32 places).
  unsigned char expected[32] = {};
  unsigned char digit[32] = {};
  // Which byte of the first 16 bytes of the line, and of the 16 from n_start, is each digit of
  // x (bytes 0 to 7) and of n (bytes 8 to 15) when these are put flush right with zeros in
  // front; 0x80 stands for a zero.
  unsigned char x_digits[16] = {};
  unsigned char n_digits[16] = {};
  // A shape with a field of 9 to 15 digits is wide: each field then has 16 slots of its own,
  // from the 16 bytes at its start, and a field may take 16 bytes at most.
  bool wide = false;
  unsigned char x_wide_digits[16] = {};
  unsigned char n_wide_digits[16] = {};
  double x_power = 1.0;  // 10 to the number of digits behind the point
  double n_power = 1.0;
  bool x_negative = false;
  bool n_negative = false;
};

// The shape of the line of size bytes at line when it has one that the shape reader takes:
// each field blanks (spaces, tabs) or none, a sign or none and then 1 to 15 digits with at most
// one point, 16 bytes at most, a comma between them, LF or CR LF at the end, 32 bytes in all.
// False (and shape not valid) otherwise.
bool LearnLineShape(const unsigned char* line, std::size_t size, LineShape& shape);

#if HARTMANN_FIT_X86_64
// Reads the lines from p on while they have the shape, at most limit of them and each with
// the bytes it is looked at (32 from its start, or 16 from n's start if that goes further)
// before end; stores their pairs from x[0] and n[0] on, moves p behind them and gives how many.
// A value halfway between two floats ends the run: the number scan must decide it. Each value
// is what the number scan gives for its field. Only where RunsAvx2().
HARTMANN_FIT_AVX2 std::int64_t ReadSameShapeLinesAvx2(const LineShape& shape,
                                                      const unsigned char*& p,
                                                      const unsigned char* end, float* x, float* n,
                                                      std::int64_t limit);

// Reads the lines from p on while each has one of the count shapes, as ReadSameShapeLinesAvx2
// reads them, one line at a time; the shape of the last line read is tried first for the next
// line (current, which must be one of them, tells which). Wide shapes are left out. Where
// numbers are written without their trailing zeros, a few shapes take turns line by line.
HARTMANN_FIT_AVX2 std::int64_t ReadLinesOfKnownShapesAvx2(const LineShape* shapes, int count,
                                                          int& current, const unsigned char*& p,
                                                          const unsigned char* end, float* x,
                                                          float* n, std::int64_t limit);
#endif

}  // namespace hartmann::accelerated
