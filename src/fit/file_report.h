#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fit/compare_models.h"
#include "fit/covariance.h"
#include "fit/data_checks.h"
#include "fit/data_summary.h"
#include "fit/derived_values.h"
#include "fit/fit_to_convergence.h"
#include "fit/hartmann_in_double.h"
#include "fit/no_fit_reason.h"
#include "fit/report_options.h"
#include "fit/unit_of_x.h"
#include "lab_files/pair_table.h"
#include "lab_files/read_description.h"
#include "lab_files/report_warning.h"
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
  // The checks of an --at position (double report): beyond the data by more than their span;
  // on the far side of the pole x0 from the data (then no n is given); within the data only
  // when times unit_factor (1000: the position in µm for data in nm; 0.001 the other way; 10
  // and 0.1, 10000 and 0.0001 between nm or µm and Å).
  bool far_outside = false;
  bool beyond_pole = false;
  double unit_factor = 0.0;  // 0: none
  // The number this position and the one before it make if the comma between them was meant
  // as a decimal comma ("--at 632,8" gives "632.8" for the position 8); empty when they cannot.
  std::string with_comma_before;
};

// n_d, n_F, n_C, n_e, n_F', n_C' and the two Abbe numbers.
struct AbbeResult {
  AtResult d, f, c, e, f_prime, c_prime;
  DerivedValue vd, ve;
  bool vd_extrapolated = false;  // one of its lines lies outside the data
  bool ve_extrapolated = false;
};

// What the fit found that the report warns of (ListWarnings in formats/ words them).
enum class WarningKind {
  kNotConverged,
  kFewerThanFourPairs,          // no error estimate
  kErrorsNotFinite,             // the mean errors came out infinite or NaN all the same
  kPoleInsideData,              // x0 lies within the range of x
  kUnitContradicted,            // --unit names a unit in which no x is a glass's wavelength
  kResidualsRunSystematically,  // runs test p < 0.01 on Hartmann's residuals (without --compare)
};

// Everything the report says about one data file.
struct FileReport {
  std::u16string path;
  bool loaded = false;
  std::u16string load_reason;  // why the file could not be read
  LoadNotes notes;             // the interactive program's reading (--strict, --precision float)
  bool lenient = false;        // read leniently, as read describes
  ReadDescription read;
  Precision precision = Precision::kDouble;
  std::int64_t pairs = 0;
  // How the fit ended and after how many iterations; with --precision float also the
  // interactive program's last iteration, its float parameters and mean errors.
  FitRun run;
  HartmannDoubleFit double_fit;  // --precision double
  bool has_fit = false;          // the parameters are finite
  NoFitReason no_fit;
  HartmannValues parameters;  // n0, c, x0
  HartmannValues errors;      // their mean errors
  Covariance covariance;
  // A weighted fit (the file gives the uncertainty of each n): χ², χ²/dof and P(χ²_dof ≥ χ²).
  // The mean errors come from the uncertainties alone, or times √(χ²/dof) (--scale-errors).
  bool weighted = false;
  bool errors_scaled = false;
  double chi2 = 0.0;
  double chi2_dof = 0.0;
  double chi2_p = 0.0;
  DataSummary data;
  UnitOfX unit;
  std::vector<AtResult> at;
  bool has_abbe = false;
  AbbeResult abbe;
  // The lines --exclude left out of the fit (each a data line of the file), rising.
  std::vector<std::int64_t> excluded;
  std::vector<LineRange> exclude_unmatched;  // --exclude ranges that hold no data line
  std::vector<WarningKind> findings;
  DataChecks checks;  // outliers, rising n, duplicate pairs (double report with a fit)
  // Every warning the formats write, the reading's first: filled from read.warnings and the
  // findings by ListWarnings once the report (and its picture) is done.
  std::vector<::ReportWarning> warnings;
  bool has_comparison = false;  // --compare, and the file has pairs
  ModelComparison comparison;
  ReportPairs source;        // the pairs the report was computed from (while their table lives)
  std::u16string plot_path;  // the picture asked for (empty: none)
  bool plot_written = false;
  std::u16string plot_reason;  // why it was not written
};

// A file that could not be read: its name and the reason.
FileReport UnreadableFileReport(const std::u16string& path, const std::u16string& reason);

// The fit of a loaded table and all that follows from it: the interactive program's float
// fit (--precision float).
FileReport ComputeFileReport(const std::u16string& path, const MeasurementTable& table,
                             const LoadNotes& notes, const ReportOptions& options);

// The same with the double least-squares fit of the report's pairs; read is the lenient
// reading's description (null: read strictly).
FileReport ComputeDoubleFileReport(const std::u16string& path, const PairTable& table,
                                   const LoadNotes& notes, const ReadDescription* read,
                                   const ReportOptions& options);

// The lenient reading left out more than 1 % of the data lines: the report is not to be
// trusted without a look at them.
bool TooManyLinesLeftOut(const FileReport& report);

}  // namespace hartmann
