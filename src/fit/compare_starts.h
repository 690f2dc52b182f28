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

// The samples a fit climbs on its way to all pairs: the search runs on the smallest, its best
// results are fitted again on samples ten times larger each, and last on all pairs, so that
// most of the work runs on few pairs. Every rung has fewer pairs than the data; with no rung
// at all the search runs on all pairs.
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
  // Iterations of the best starts on the smallest rung, before they climb.
  std::int64_t settle_iterations = 200;
  std::int64_t upper_iterations = 50;
  std::int64_t all_iterations = 5;
};

// The lower of two fits (a fit without a minimum or with a sum that is not finite loses).
const LeastSquaresFit& LowerFit(const LeastSquaresFit& a, const LeastSquaresFit& b);

// Why a search of a formula's minimum found none, or why the fit it gives did not converge.
enum class SearchEnd {
  kFound,
  kNotFinite,       // the formula has no value at a pair, or its sum is not finite
  kNotDetermined,   // the Jacobian has no full rank at every start: the data do not fix it
  kRunsOff,         // the parameters run off to a limit (a pole towards infinity)
  kPolesAmongData,  // the only minima have a pole between the measured wavelengths
  kPolesMerge,      // two poles run together, their B growing without bound
};

// The fit (end kNoMinimum when there is none) and why it is no converged minimum.
struct SearchedFit {
  LeastSquaresFit fit;
  SearchEnd end = SearchEnd::kFound;
};

// A formula linear in n² (FitKind::kLinearSquare): the weighted linear least squares of n² in
// its terms, then least squares in n from there.
SearchedFit FitLinearSquare(const Model& model, const FitData& all, const SampleLadder& ladder,
                            const ClimbOptions& options);

// A formula of poles (FitKind::kPoles): for fixed poles n² - 1 is linear in the B, so the
// search runs over the poles alone (variable projection): a grid of each layout's poles below
// the data's smallest λ² and beyond its largest, the best points refined in n², then least
// squares in n from the best few; the lowest minimum whose poles lie outside the data's range,
// its terms in order of C.
SearchedFit FitPoles(const Model& model, const FitData& all, const SampleLadder& ladder,
                     const ClimbOptions& options);

}  // namespace hartmann
