#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "lab_files/decimal_column.h"

namespace hartmann {

// The most parameters a dispersion formula has here (Schott's formula and three Sellmeier terms).
inline constexpr std::size_t kMostParameters = 6;
using Parameters = std::array<double, kMostParameters>;

// The pairs a formula is fitted to, in double: x in the formula's unit (x_scale times the
// stored x), n, and the standard uncertainty of each n (empty: every pair has the same weight).
struct FitData {
  ColumnValues x;
  ColumnValues n;
  std::span<const double> sigma;
  double x_scale = 1.0;
};

// A dispersion formula as the least-squares engine sees it. The engine knows nothing else of
// it: a new formula is one more Model in the table (fit/models.cpp).
struct Model {
  std::string_view name;     // "hartmann", "cauchy", ... (JSON, CSV, --compare)
  std::string_view formula;  // "n = n0 + c / (x - x0)"
  std::size_t k = 0;         // parameters used, from the first
  std::array<std::string_view, kMostParameters> parameter_names{};
  bool linear = false;  // n is linear in the parameters: one least-squares solve, no iteration
  // n at each x of a block (x already in the formula's unit), and, unless jacobian is null,
  // the gradient of each n with respect to the k parameters: row i at jacobian[i * k]. A value
  // that does not exist (a pole, n^2 below 0) comes out NaN or infinite.
  void (*evaluate)(const Parameters& p, std::span<const double> x, double* n, double* jacobian);
};

}  // namespace hartmann
