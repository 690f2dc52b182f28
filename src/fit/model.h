#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "lab_files/decimal_column.h"

namespace hartmann {

// The most parameters a dispersion formula of the table has; each entry's k is checked
// against it where the table is written (fit/models.cpp).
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

// How the comparison finds a formula's least-squares minimum in n.
enum class FitKind {
  kHartmann,      // the report's own fit of Hartmann's formula, in the file's unit
  kLinear,        // n is linear in the parameters: one least-squares solve
  kLinearSquare,  // n² is linear in the parameters: solved in n², then least squares in n
  kPoles,         // n² - 1 is linear in the B of fixed poles C: the poles are searched
};

// The terms B λ² / (λ² - C) of a formula of poles: where each term's B and C stand in the
// parameters, and the layouts searched, each as the number of its poles beyond the data
// (in the infrared; the others lie below it, in the ultraviolet).
inline constexpr std::size_t kMostTerms = kMostParameters / 2;
struct PoleLayout {
  std::size_t terms = 0;
  std::array<std::size_t, kMostTerms> b{};
  std::array<std::size_t, kMostTerms> c{};
  std::array<std::size_t, kMostTerms + 1> infrared{};  // the layouts' counts of infrared poles
  std::size_t layouts = 0;                             // how many of them are used
};

// A dispersion formula: everything the report knows of it. A new formula is one more entry
// in the table (fit/models.cpp); the fits, the texts, JSON, CSV and the picture go over it.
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
  FitKind kind = FitKind::kLinear;
  // kLinearSquare: the k functions of x whose sum with the parameters as weights is n².
  void (*square_terms)(double x, double* terms) = nullptr;
  PoleLayout poles;  // kPoles
  // The formula in a German sentence, in the dative after "als die": "der Cauchy-Formel";
  // and what tells it from another formula of the same name ("2 Terme, ", or empty).
  std::string_view german;
  std::string_view german_note;
  const char* colour = "";  // its curve in the picture (an SVG colour)
};

}  // namespace hartmann
