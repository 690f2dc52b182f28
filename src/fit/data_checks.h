#pragma once

#include <cstdint>
#include <vector>

#include "fit/covariance.h"
#include "fit/data_summary.h"
#include "fit/model.h"
#include "fit/report_pairs.h"

namespace hartmann {

// A pair whose externally studentized residual lies beyond the bound.
struct OutlierPair {
  std::int64_t line = 0;
  double residual = 0.0;  // n - n_fit
  double t = 0.0;         // the studentized residual
};

// A line whose x and n repeat those of an earlier line.
struct DuplicatePair {
  std::int64_t line = 0;
  std::int64_t earlier_line = 0;
};

// What the double report checks in the data beside the fit (docs/report.md, "Warnings").
struct DataChecks {
  // Outliers: the pair's residual against the fit of the other pairs over the error of that
  // difference (the externally studentized residual), beyond kOutlierMargin times the t* of
  // Student's t with N − 4 degrees of freedom at which P(|T| > t*) = 0.01 / N (Bonferroni
  // over the N pairs); N from 5 to kMostPairsForOutliers.
  bool outliers_tested = false;  // N ≥ 5 and finite
  double outlier_bound = 0.0;
  std::vector<OutlierPair> outliers;  // in file order; at most five (the candidates tested)

  // n rising over the data: the fitted curve, with the pole outside the data, has
  // n_fit(x_max) − n_fit(x_min) > 0, by more than three of its errors where it has one.
  bool rising = false;
  double rise = 0.0;
  double rise_error = 0.0;

  // Lines that repeat the x and n of an earlier line (up to kMostPairsForDuplicates pairs); in
  // a table of kPairsOfALongTable pairs or more only when they are 1 % of its pairs or more.
  std::int64_t duplicate_count = 0;
  std::vector<DuplicatePair> duplicates;  // the first kDuplicatesKept, in file order
  static constexpr std::size_t kDuplicatesKept = 5;
  static constexpr std::int64_t kPairsOfALongTable = 100;
  static constexpr std::int64_t kMostPairsForDuplicates = std::int64_t{1} << 20;
  static constexpr std::int64_t kMostPairsForOutliers = std::int64_t{1} << 20;
};

// P(|T| > t) for Student's t with dof degrees of freedom (dof > 0).
double StudentTwoSidedTail(double t, double dof);

// The checks of a double fit at its minimum p, with its (JᵀWJ)⁻¹ = inverse, Σ w r² = ss,
// its covariance and the range of x.
DataChecks CheckData(const FitData& data, const ReportPairs& pairs, const HartmannValues& p,
                     const double (&inverse)[6][6], double ss, const Covariance& covariance,
                     const DataSummary& summary);

}  // namespace hartmann
