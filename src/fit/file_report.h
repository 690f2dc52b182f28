#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fit/compare_models.h"
#include "fit/covariance.h"
#include "fit/data_summary.h"
#include "fit/derived_values.h"
#include "fit/fit_to_convergence.h"
#include "fit/no_fit_reason.h"
#include "fit/report_options.h"
#include "fit/unit_of_x.h"
#include "measurements/load_notes.h"

namespace hartmann {

// n at one position: a number in the unit of x, or a Fraunhofer line.
struct AtResult {
  AtPosition position;
  bool has_x = false;  // false for a line while the unit of x is unknown
  double x = 0.0;
  bool extrapolated = false;  // outside the range of the data
  bool has_value = false;     // there is a fit to evaluate
  DerivedValue n;
};

// n_d, n_F, n_C, n_e, n_F', n_C' and the two Abbe numbers.
struct AbbeResult {
  AtResult d, f, c, e, f_prime, c_prime;
  DerivedValue vd, ve;
  bool vd_extrapolated = false;  // one of its lines lies outside the data
  bool ve_extrapolated = false;
};

enum class ReportWarning {
  kNotConverged,
  kFewerThanFourPairs,  // no error estimate
  kErrorsNotFinite,     // the mean errors came out infinite or NaN all the same
  kPoleInsideData,      // x0 lies within the range of x
};

// Everything the report says about one data file.
struct FileReport {
  std::u16string path;
  bool loaded = false;
  std::u16string load_reason;  // why the file could not be read
  LoadNotes notes;
  std::int64_t pairs = 0;
  FitRun run;
  bool has_fit = false;  // the parameters are finite
  NoFitReason no_fit;
  Covariance covariance;
  DataSummary data;
  UnitOfX unit;
  std::vector<AtResult> at;
  bool has_abbe = false;
  AbbeResult abbe;
  std::vector<ReportWarning> warnings;
  bool has_comparison = false;  // --compare, and the file has pairs
  ModelComparison comparison;
  std::u16string plot_path;  // the picture asked for (empty: none)
  bool plot_written = false;
  std::u16string plot_reason;  // why it was not written
};

// A file that could not be read: its name and the reason.
FileReport UnreadableFileReport(const std::u16string& path, const std::u16string& reason);

// The fit of a loaded table and all that follows from it.
FileReport ComputeFileReport(const std::u16string& path, const MeasurementTable& table,
                             const LoadNotes& notes, const ReportOptions& options);

}  // namespace hartmann
