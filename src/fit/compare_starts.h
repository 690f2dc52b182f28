#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "fit/least_squares.h"
#include "fit/model.h"

namespace hartmann {

// Evenly spaced pairs in order of x, with their uncertainties.
struct PairSample {
  std::vector<double> x, n, sigma;
};
// At most `most` pairs, the first and the last in order of x among them. order: the
// permutation that puts data in order of x (empty: data is in order already).
PairSample EvenSample(const FitData& data, std::span<const std::size_t> order, std::size_t most);

// The samples a fit climbs on its way to all pairs: the many starts run on the smallest, the
// best of them are fitted again on samples ten times larger each, and last on all pairs, so
// that most iterations run on few pairs. Every rung has fewer pairs than the data; with no
// rung at all the starts run on all pairs.
struct SampleLadder {
  std::vector<PairSample> rungs;
  double x_scale = 1.0;
};
SampleLadder MakeSampleLadder(const FitData& data, std::span<const std::size_t> order,
                              std::size_t smallest, double x_scale);

// Iterations on the rungs after the smallest and on all pairs: the fit arrives near its
// minimum, and the last few steps are all that the large samples need.
struct ClimbOptions {
  LeastSquaresOptions first;  // the best starts, fitted on to their minimum on the smallest rung
  // Iterations of each of the many starts: enough to tell which valleys are the lowest, few
  // enough that a start lost on a flat ridge or running off costs little.
  std::int64_t screen_iterations = 100;
  std::int64_t upper_iterations = 50;
  std::int64_t all_iterations = 10;
};

// The lower of two fits (a fit without a minimum or with a sum that is not finite loses).
const LeastSquaresFit& LowerFit(const LeastSquaresFit& a, const LeastSquaresFit& b);

// Schott's formula: start from the linear least squares of n² in its six terms, then fit n.
LeastSquaresFit FitSchott(const FitData& all, const SampleLadder& ladder,
                          const ClimbOptions& options);

// The two- and three-term Sellmeier formulas: many starts on the smallest rung (catalogue
// glasses, poles below and beyond the data, and each formula's fit as a start of the other),
// the best two climbed to all pairs; the lowest minimum found, its terms in order of C.
struct SellmeierFits {
  LeastSquaresFit two;
  LeastSquaresFit three;
};
SellmeierFits FitSellmeier(const FitData& all, const SampleLadder& ladder,
                           const ClimbOptions& options);

}  // namespace hartmann
