#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "fit/model.h"

namespace hartmann {

// The pairs as a formula of poles sees them: λ², n, n² - 1, 1 / s (1 without uncertainties),
// and the weight of each row in n², 1 / (2 n s): n² - f² is about 2 n (n - f), so the sum in
// n² weighs the pairs nearly as the sum in n does.
struct SquarePairs {
  std::vector<double> l2, n, y, inverse_sigma, weight;
  double lowest = std::numeric_limits<double>::infinity();  // the smallest λ² of the data
  double highest = 0.0;                                     // the largest
};
SquarePairs SquaresOf(const FitData& data);

// A pole is searched in the logarithm of its distance from the data's range: below the
// smallest λ² (ultraviolet, C = λ²min - e^θ, down to C = 0 and below) or beyond the largest
// (infrared, C = λ²max + e^θ). No θ puts a pole among the data.
struct PoleAxis {
  bool infrared = false;
  double edge = 0.0;
  double low = 0.0;  // the bounds of θ
  double high = 0.0;
  double Pole(double theta) const;
};
// The axis of a pole on the given side of the data: from 10⁻⁸ of the edge's λ² next to the
// data to 10⁸ (ultraviolet, C far below 0) or 10¹⁰ (infrared) times it away; out there a term
// is the straight line in λ² that its limit is, to the digits of the sum.
PoleAxis AxisOf(const SquarePairs& sq, bool infrared);

// The sum a point of the poles is judged by: the weighted least squares of n² - 1, linear in
// the B (variable projection), or the least squares in n itself, the B of each choice of poles
// found by Gauss–Newton steps in n from those of n².
enum class ProjectedIn { kSquares, kIndex };

// A point of the search over the poles: θ of each term, its sum, the B that give it.
struct PolePoint {
  std::array<double, kMostTerms> theta{};
  std::array<double, kMostTerms> b{};
  double ss = std::numeric_limits<double>::infinity();
  bool at_near = false;    // a pole at the bound next to the data
  bool at_far = false;     // a pole at the far bound: the term has become its straight-line limit
  std::int64_t steps = 0;  // the refinement's steps taken
  bool out_of_steps = false;  // it stopped at its bound on the steps, still going down
  bool joined = false;        // it stopped on an earlier refinement's path (PolePaths)
};

// Where the refinements of one layout have been: cells of θ, each with the lowest sum a
// refinement had in it. Grid points of one valley lead into one path downhill; a refinement
// that comes into a cell no lower than an earlier one was there goes on as that one went, to
// where it ended, and stops.
class PolePaths {
 public:
  // Whether the point lies on an earlier path; if not, it is recorded.
  bool Joins(const PolePoint& point, std::size_t terms);

 private:
  struct Cell {
    std::uint64_t key = 0;  // 0: empty
    double ss = 0.0;
  };
  std::vector<Cell> cells_;  // kSlots of them from the first point on
  std::size_t used_ = 0;
  static constexpr std::size_t kSlots = 1024;
};

// Two poles of one side that run together, their B growing without bound in opposite
// directions, tend to one pole of second order: B λ² / (λ² - C) + D λ² / (λ² - C)². In a
// refinement of that limit the term `twin` stands for D λ² / (λ² - C)² at the pole of term
// `of`: its B is the D, its θ is not used (and must not move).
struct TwinPoles {
  std::size_t twin = kMostTerms;  // none
  std::size_t of = 0;
};

// The sum and the B at the poles of `point` (its θ), without a step.
PolePoint ProjectPoles(const SquarePairs& sq, const PoleAxis* axes, std::size_t terms,
                       ProjectedIn in, PolePoint point);

// The poles moved downhill from start to the nearest minimum of the projected sum, θ held
// within its axis's bounds: Gauss–Newton in θ with Marquardt's damping, the Jacobian of the
// projected residuals in Kaufman's form (the derivative of the residuals by the poles with the
// B fixed, less its part that the B can follow). The
// refinement ends when a step lowers the sum by no more than `tolerance` of it, or after
// most_steps steps. Only the poles whose bits are set in `moving` move.
using PoleMask = unsigned;
inline constexpr PoleMask kAllPoles = (1U << kMostTerms) - 1;
// With paths, the refinement stops where it joins an earlier one's path (the point it returns
// is marked joined), and leaves its own path in it.
PolePoint RefinePoles(const SquarePairs& sq, const PoleAxis* axes, std::size_t terms,
                      PoleMask moving, ProjectedIn in, PolePoint start, double tolerance,
                      std::int64_t most_steps, TwinPoles twin = {}, PolePaths* paths = nullptr);

}  // namespace hartmann
