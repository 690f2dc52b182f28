#include "picture/fit_plot_formulas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "fit/models.h"
#include "picture/fit_plot_text.h"

namespace hartmann::plot {
namespace {

double FormulaAt(const ComparedModel& m, double x) {
  const double in_unit = x * m.x_scale;
  double n = 0.0;
  m.model->evaluate(m.fit.p, std::span<const double>(&in_unit, 1), &n, nullptr);
  return n;
}

void AppendPath(std::string& out, const std::vector<CurvePoint>& points, const Panel& panel,
                const char* colour, const std::string& clip, bool dashed) {
  if (points.empty()) return;
  out += "<path fill=\"none\" stroke=\"";
  out += colour;
  out += dashed ? "\" stroke-dasharray=\"6 3\"" : "\"";
  out += " stroke-width=\"1.3\" stroke-linejoin=\"round\" clip-path=\"url(#";
  out += clip;
  out += ")\" d=\"";
  for (std::size_t i = 0; i < points.size(); ++i) {
    out += i == 0 ? "M" : i == 1 ? "L" : " ";
    AppendPixel(out, panel.PixelX(points[i].x));
    out += ' ';
    AppendPixel(out, panel.PixelY(points[i].n));
  }
  if (points.size() == 1) out += "h1";  // a single column still shows
  out += "\"/>\n";
}

}  // namespace

std::vector<FormulaTrace> TraceFormulas(const ModelComparison& comparison, const PlotPairs& pairs,
                                        AxisRange x_range, int columns, double x_lo, double x_hi) {
  std::vector<FormulaTrace> traces;
  const double width = x_range.hi - x_range.lo;
  for (const std::size_t index : comparison.ranking) {
    const ComparedModel& m = comparison.models[index];
    FormulaTrace trace;
    trace.colour = m.model->colour;
    const bool best = static_cast<std::ptrdiff_t>(index) == comparison.best;
    trace.label = std::string(m.model->name) + (best ? " (bestes AICc)" : "");
    std::vector<double> sum(static_cast<std::size_t>(columns), 0.0);
    std::vector<std::int64_t> count(static_cast<std::size_t>(columns), 0);
    ForEachDrawablePair(pairs, [&](double x, double n) {
      const double r = n - FormulaAt(m, x);
      if (!std::isfinite(r) || !(width > 0.0)) return;
      const auto column = static_cast<std::ptrdiff_t>((x - x_range.lo) / width * columns);
      const auto c = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(column, 0, columns - 1));
      sum[c] += r;
      ++count[c];
    });
    for (std::size_t c = 0; c < sum.size(); ++c) {
      if (count[c] == 0) continue;
      const double x = x_range.lo + (static_cast<double>(c) + 0.5) / columns * width;
      trace.residuals.push_back({x, sum[c] / static_cast<double>(count[c])});
    }
    if (best && m.model != &HartmannModel() && x_lo < x_hi) {
      const int samples = 2 * columns;
      for (int s = 0; s <= samples; ++s) {
        const double x = x_lo + (x_hi - x_lo) * s / samples;
        const double n = FormulaAt(m, x);
        if (std::isfinite(n)) trace.curve.push_back({x, n});
      }
    }
    traces.push_back(trace);
  }
  return traces;
}

double LargestTracedResidual(const std::vector<FormulaTrace>& traces) {
  double largest = 0.0;
  for (const FormulaTrace& trace : traces) {
    for (const CurvePoint& point : trace.residuals) largest = std::max(largest, std::fabs(point.n));
  }
  return largest;
}

void AppendFormulaTraces(std::string& out, const std::vector<FormulaTrace>& traces,
                         const Panel& upper, const Panel& lower) {
  // The best formula's line last, on top of the others.
  for (std::size_t t = traces.size(); t-- > 0;) {
    AppendPath(out, traces[t].residuals, lower, traces[t].colour, lower.clip_id, false);
    AppendPath(out, traces[t].curve, upper, traces[t].colour, upper.clip_id, true);
  }
}

}  // namespace hartmann::plot
