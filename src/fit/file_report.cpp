#include "fit/file_report.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "fit/fraunhofer_lines.h"
#include "fit/models.h"

namespace hartmann {
namespace {

// The χ² distribution's upper tail, by the series or the continued fraction of the incomplete
// gamma function.
constexpr int kMostTerms = 10000;
constexpr double kTolerance = 1e-15;

// The series of P(a, x), good for x < a + 1.
double LowerSeries(double a, double x) {
  double term = 1.0 / a;
  double sum = term;
  for (int k = 1; k < kMostTerms; ++k) {
    term *= x / (a + k);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * kTolerance) break;
  }
  return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// The continued fraction of Q(a, x) (modified Lentz), good for x >= a + 1.
double UpperFraction(double a, double x) {
  constexpr double kTiny = 1e-300;
  double b = x + 1.0 - a;
  double c = 1.0 / kTiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < kMostTerms; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1.0) < kTolerance) break;
  }
  return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

// P(X >= chi2) for X chi-square distributed with dof degrees of freedom: the regularised upper
// incomplete gamma function Q(dof / 2, chi2 / 2). NaN for dof <= 0 or chi2 < 0 or NaN.
double ChiSquareUpperTail(double chi2, double dof) {
  if (!(dof > 0.0) || !(chi2 >= 0.0)) return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(chi2)) return 0.0;
  const double a = dof / 2.0;
  const double x = chi2 / 2.0;
  if (x == 0.0) return 1.0;
  return x < a + 1.0 ? 1.0 - LowerSeries(a, x) : UpperFraction(a, x);
}

// A position lies within the data when it lies within the range of x as read, compared in the
// precision the x were read in: the float of a line's wavelength is no extrapolation.
bool Within(const FileReport& r, double x) {
  if (r.precision == Precision::kFloat) {
    const float f = static_cast<float>(x);
    return f >= static_cast<float>(r.data.x_min) && f <= static_cast<float>(r.data.x_max);
  }
  return x >= r.data.x_min && x <= r.data.x_max;
}

// checks: an --at position, checked against the data and the pole (the lines of the Abbe
// numbers are always evaluated).
AtResult Evaluate(const FileReport& r, const AtPosition& position, bool checks = false) {
  AtResult at;
  at.position = position;
  if (position.line.empty()) {
    at.has_x = true;
    at.x = position.x;
  } else if (r.unit.unit != XUnit::kUnknown) {
    at.has_x = true;
    at.x = LineInUnit(*FindFraunhoferLine(position.line), r.unit.unit);
  }
  if (!at.has_x) return at;
  at.extrapolated = !Within(r, at.x);
  if (!r.has_fit) return at;
  if (checks && r.precision == Precision::kDouble && r.pairs > 0) {
    const double low = r.data.x_min;
    const double high = r.data.x_max;
    const double x0 = r.parameters.x0;
    at.beyond_pole = (x0 < low && at.x <= x0) || (x0 > high && at.x >= x0);
    const double span = high - low;
    at.far_outside = at.x < low - span || at.x > high + span;
    // The factors from the units a position may have been meant in to the data's unit: µm
    // and Å for data in nm, nm and Å for µm, nm and µm for Å (nm and µm while it is unknown).
    std::array<double, 2> factors = {1000.0, 0.001};
    if (r.unit.unit == XUnit::kNanometre) factors = {1000.0, 0.1};
    if (r.unit.unit == XUnit::kMicrometre) factors = {0.001, 0.0001};
    if (r.unit.unit == XUnit::kAngstrom) factors = {10.0, 10000.0};
    for (const double factor : factors) {
      const double scaled = at.x * factor;
      if (at.extrapolated && at.unit_factor == 0.0 && scaled >= low && scaled <= high) {
        at.unit_factor = factor;
      }
    }
    if (at.beyond_pole) return at;
  }
  at.has_value = true;
  at.n = IndexAt(r.parameters, r.covariance, at.x);
  return at;
}

AtPosition Line(const char* letter) {
  return AtPosition{0.0, letter, letter};
}

void ComputeAbbeNumbers(FileReport& r) {
  AbbeResult& a = r.abbe;
  a.d = Evaluate(r, Line("d"));
  a.f = Evaluate(r, Line("F"));
  a.c = Evaluate(r, Line("C"));
  a.e = Evaluate(r, Line("e"));
  a.f_prime = Evaluate(r, Line("F'"));
  a.c_prime = Evaluate(r, Line("C'"));
  a.vd = AbbeNumber(a.d.n, a.f.n, a.c.n, r.covariance);
  a.ve = AbbeNumber(a.e.n, a.f_prime.n, a.c_prime.n, r.covariance);
  a.vd_extrapolated = a.d.extrapolated || a.f.extrapolated || a.c.extrapolated;
  a.ve_extrapolated = a.e.extrapolated || a.f_prime.extrapolated || a.c_prime.extrapolated;
}

// What follows from the fit, in either precision: the range and residuals, the unit, n at the
// positions, the Abbe numbers and the warnings.
void ComputeDerived(FileReport& r, const ReportOptions& options) {
  r.data = SummarizeData(r.source, r.parameters, r.has_fit);
  r.unit = FindUnitOfX(options.unit, r.data, r.pairs > 0);
  if (options.unit == UnitChoice::kGuess && r.lenient && r.read.unit != HeadingUnit::kNone) {
    r.unit.unit = r.read.unit == HeadingUnit::kNm   ? XUnit::kNanometre
                  : r.read.unit == HeadingUnit::kUm ? XUnit::kMicrometre
                                                    : XUnit::kAngstrom;
    r.unit.guessed = false;
    r.unit.from_heading = true;
  }
  const auto digits = [](const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  };
  for (std::size_t k = 0; k < options.at.size(); ++k) {
    r.at.push_back(Evaluate(r, options.at[k], true));
    if (k > 0 && digits(options.at[k - 1].written) && digits(options.at[k].written)) {
      r.at.back().with_comma_before = options.at[k - 1].written + "." + options.at[k].written;
    }
  }
  if (r.has_fit && r.unit.unit != XUnit::kUnknown) {
    r.has_abbe = true;
    ComputeAbbeNumbers(r);
  }

  if (r.run.end == FitEnd::kNotConverged) r.findings.push_back(WarningKind::kNotConverged);
  if (r.unit.contradicted) r.findings.push_back(WarningKind::kUnitContradicted);
  if (r.has_fit) {
    const HartmannValues& m = r.errors;
    const bool errors_finite = std::isfinite(m.n0) && std::isfinite(m.c) && std::isfinite(m.x0) &&
                               std::isfinite(r.covariance.m0);
    if (r.pairs < 4) {
      r.findings.push_back(WarningKind::kFewerThanFourPairs);
    } else if (!errors_finite) {
      r.findings.push_back(WarningKind::kErrorsNotFinite);
    }
    if (r.parameters.x0 >= r.data.x_min && r.parameters.x0 <= r.data.x_max) {
      r.findings.push_back(WarningKind::kPoleInsideData);
    }
  }
}

FitEnd EndOf(const HartmannDoubleFit& fit, std::int64_t iterations) {
  if (!fit.has_minimum) return FitEnd::kNoFit;
  if (iterations > 0) return FitEnd::kIterationsRun;
  return fit.fit.end == LeastSquaresEnd::kConverged ? FitEnd::kConverged : FitEnd::kNotConverged;
}

}  // namespace

FileReport UnreadableFileReport(const std::u16string& path, const std::u16string& reason) {
  FileReport r;
  r.path = path;
  r.load_reason = reason;
  return r;
}

FileReport ComputeFileReport(const std::u16string& path, const MeasurementTable& table,
                             const LoadNotes& notes, const ReportOptions& options) {
  FileReport r;
  r.path = path;
  r.loaded = true;
  r.notes = notes;
  r.precision = Precision::kFloat;
  r.pairs = table.count;
  r.source.floats = &table;
  r.run = FitToConvergence(table, options.iterations, options.max_iterations);
  r.has_fit = AllFinite(r.run.parameters);
  const ModelParameters& p = r.run.parameters;
  const MeanErrors& m = r.run.mean_errors;
  r.parameters = HartmannValues{p.n0, p.c, p.x0};
  r.errors = HartmannValues{m.m_n0, m.m_c, m.m_x0};
  if (!r.has_fit) {
    r.no_fit = FindNoFitReason(table, r.run);
  } else {
    r.covariance = ComputeCovariance(r.run.last_iteration, table.count);
  }
  ComputeDerived(r, options);
  return r;
}

bool TooManyLinesLeftOut(const FileReport& r) {
  return r.lenient && r.read.skipped_lines * 100 > r.read.data_lines;
}

FileReport ComputeDoubleFileReport(const std::u16string& path, const PairTable& table,
                                   const LoadNotes& notes, const ReadDescription* read,
                                   const ReportOptions& options) {
  FileReport r;
  r.path = path;
  r.loaded = true;
  r.notes = notes;
  if (read != nullptr) {
    r.lenient = true;
    r.read = *read;
  }
  r.precision = Precision::kDouble;
  r.pairs = static_cast<std::int64_t>(table.x.size());
  r.source.doubles = &table;
  FitData data;
  data.x = table.x;
  data.n = table.n;
  data.sigma = table.s;
  r.weighted = !table.s.empty();
  if (r.weighted && r.read.bad_uncertainties > 0) {
    // No weight can be given to such a pair, and none is made up for it.
    r.no_fit.cause = NoFitCause::kBadUncertainty;
    r.no_fit.line = r.read.first_bad_uncertainty_line;
    r.run.end = FitEnd::kNoFit;
    ComputeDerived(r, options);
    return r;
  }
  r.double_fit = FitHartmannInDouble(data, options.iterations, options.max_iterations);
  const LeastSquaresFit& fit = r.double_fit.fit;
  r.run.iterations = fit.iterations;
  r.run.end = EndOf(r.double_fit, options.iterations);
  r.has_fit = r.double_fit.has_minimum;
  if (!r.has_fit) {
    r.no_fit = FindDoubleNoFitReason(r.source, r.double_fit);
  } else {
    r.parameters = HartmannValues{fit.p[0], fit.p[1], fit.p[2]};
    const double dof = static_cast<double>(r.pairs) - 3.0;
    double s2 = fit.ss / dof;
    if (r.weighted) {
      r.chi2 = fit.ss;
      r.chi2_dof = fit.ss / dof;
      r.chi2_p = ChiSquareUpperTail(fit.ss, dof);
      r.errors_scaled = options.scale_errors;
      s2 = options.scale_errors ? r.chi2_dof : 1.0;
    }
    r.covariance = CovarianceOfFit(fit.inverse, fit.ss, r.pairs, s2);
    r.errors = HartmannValues{std::sqrt(r.covariance.c.m[0][0]), std::sqrt(r.covariance.c.m[1][1]),
                              std::sqrt(r.covariance.c.m[2][2])};
  }
  ComputeDerived(r, options);
  if (r.has_fit) {
    r.checks = CheckData(data, r.source, r.parameters, fit.inverse, fit.ss, r.covariance, r.data);
  }
  if (r.has_fit && !options.compare) {
    // Residuals that run in waves say that the formula does not fit these data; --compare
    // tells which formula does.
    const ResidualTests tests = TestFitResiduals(HartmannModel(), fit.p, data);
    if (tests.runs_test && tests.runs_p < 0.01) {
      r.findings.push_back(WarningKind::kResidualsRunSystematically);
    }
  }
  if (options.compare && r.pairs > 0) {
    // Hartmann's formula is the report's own fit; without a minimum it is listed as such.
    LeastSquaresFit hartmann = r.double_fit.fit;
    if (!r.has_fit) hartmann.end = LeastSquaresEnd::kNoMinimum;
    r.has_comparison = true;
    CompareOptions compare;
    if (options.max_iterations_given) compare.max_iterations = options.max_iterations;
    r.comparison = CompareModels(data, r.unit.unit, &hartmann, compare);
  }
  return r;
}

}  // namespace hartmann
