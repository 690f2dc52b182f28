#include "fit/file_report.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "fit/fraunhofer_lines.h"

namespace hartmann {
namespace {

bool Within(const DataSummary& data, double x) {
  return x >= double{data.x_min} && x <= double{data.x_max};
}

AtResult Evaluate(const FileReport& r, const AtPosition& position, const ModelParameters& p) {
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
  at.extrapolated = !Within(r.data, at.x);
  if (!r.has_fit) return at;
  at.has_value = true;
  at.n = IndexAt(p, r.covariance, at.x);
  return at;
}

AtPosition Line(const char* letter) {
  return AtPosition{0.0, letter, letter};
}

void ComputeAbbeNumbers(FileReport& r, const ModelParameters& p) {
  AbbeResult& a = r.abbe;
  a.d = Evaluate(r, Line("d"), p);
  a.f = Evaluate(r, Line("F"), p);
  a.c = Evaluate(r, Line("C"), p);
  a.e = Evaluate(r, Line("e"), p);
  a.f_prime = Evaluate(r, Line("F'"), p);
  a.c_prime = Evaluate(r, Line("C'"), p);
  a.vd = AbbeNumber(a.d.n, a.f.n, a.c.n, r.covariance);
  a.ve = AbbeNumber(a.e.n, a.f_prime.n, a.c_prime.n, r.covariance);
  a.vd_extrapolated = a.d.extrapolated || a.f.extrapolated || a.c.extrapolated;
  a.ve_extrapolated = a.e.extrapolated || a.f_prime.extrapolated || a.c_prime.extrapolated;
}

// The six formulas side by side, fitted in double to the pairs as loaded.
ModelComparison CompareFormulas(const MeasurementTable& table, XUnit unit) {
  const auto count = static_cast<std::size_t>(table.count);
  std::vector<double> x(count), n(count);
  for (std::size_t i = 0; i < count; ++i) {
    x[i] = table.x[i + 1];
    n[i] = table.n[i + 1];
  }
  return CompareModels(FitData{x, n, {}, 1.0}, unit, nullptr, CompareOptions{});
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
  r.pairs = table.count;
  r.run = FitToConvergence(table, options.iterations, options.max_iterations);
  r.has_fit = AllFinite(r.run.parameters);
  const ModelParameters& p = r.run.parameters;
  r.data = SummarizeData(table, p, r.has_fit);
  r.unit = FindUnitOfX(options.unit, r.data, table.count > 0);
  if (!r.has_fit) {
    r.no_fit = FindNoFitReason(table, r.run);
  } else {
    r.covariance = ComputeCovariance(r.run.last_iteration, table.count);
  }
  for (const AtPosition& position : options.at) r.at.push_back(Evaluate(r, position, p));
  if (r.has_fit && r.unit.unit != XUnit::kUnknown) {
    r.has_abbe = true;
    ComputeAbbeNumbers(r, p);
  }

  if (r.run.end == FitEnd::kNotConverged) r.warnings.push_back(ReportWarning::kNotConverged);
  if (r.has_fit) {
    const MeanErrors& m = r.run.mean_errors;
    const bool errors_finite = std::isfinite(m.m_n0) && std::isfinite(m.m_c) &&
                               std::isfinite(m.m_x0) && std::isfinite(r.covariance.m0);
    if (table.count < 4) {
      r.warnings.push_back(ReportWarning::kFewerThanFourPairs);
    } else if (!errors_finite) {
      r.warnings.push_back(ReportWarning::kErrorsNotFinite);
    }
    if (Within(r.data, p.x0)) r.warnings.push_back(ReportWarning::kPoleInsideData);
  }
  if (options.compare && table.count > 0) {
    r.has_comparison = true;
    r.comparison = CompareFormulas(table, r.unit.unit);
  }
  return r;
}

}  // namespace hartmann
