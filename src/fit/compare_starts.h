#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "fit/least_squares.h"
#include "fit/model.h"

namespace hartmann {

// At most `most` pairs, evenly spaced in order of x, with their uncertainties; the fits of many
// starts run on these, and only the best are fitted to all pairs.
struct PairSample {
  std::vector<double> x, n, sigma;
};
// order: the permutation that puts data in order of x (empty: data is in order already).
PairSample EvenSample(const FitData& data, std::span<const std::size_t> order, std::size_t most);

// The lower of two fits (a fit without a minimum or with a sum that is not finite loses).
const LeastSquaresFit& LowerFit(const LeastSquaresFit& a, const LeastSquaresFit& b);

// Schott's formula: start from the linear least squares of n² in its six terms, then fit n.
LeastSquaresFit FitSchott(const FitData& all, const FitData& sample,
                          const LeastSquaresOptions& options);

// The two- and three-term Sellmeier formulas: many starts on the sample (catalogue glasses,
// and each formula's fit as a start of the other), the best two fitted to all pairs; the
// lowest minimum found, its terms in order of C.
struct SellmeierFits {
  LeastSquaresFit two;
  LeastSquaresFit three;
};
SellmeierFits FitSellmeier(const FitData& all, const FitData& sample, bool sample_is_all,
                           const LeastSquaresOptions& options);

}  // namespace hartmann
