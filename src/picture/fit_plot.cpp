#include "picture/fit_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "picture/fit_plot_axes.h"
#include "picture/fit_plot_bins.h"
#include "picture/fit_plot_curve.h"
#include "picture/fit_plot_formulas.h"
#include "picture/fit_plot_layout.h"
#include "picture/fit_plot_legend.h"
#include "picture/fit_plot_marks.h"
#include "picture/fit_plot_text.h"
#include "picture/fit_plot_ticks.h"
#include "text/counted.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

using plot::AxisRange;
using plot::AxisTicks;
using plot::LegendLine;
using plot::LegendSymbol;
using plot::Panel;

// Up to this many drawable pairs every one is drawn; beyond, they are binned per pixel column.
constexpr std::int64_t kMostPointsDrawn = 5000;

bool IsFitted(const plot::HartmannCurve& p) {
  return std::isfinite(p.n0) && std::isfinite(p.c) && std::isfinite(p.x0);
}

bool PoleWithin(const plot::HartmannCurve& p, double lo, double hi) {
  return IsFitted(p) && p.c != 0.0 && p.x0 >= lo && p.x0 <= hi;
}

// The range of n: that of the points, and of the curve too when no pole lies among the points,
// but never more than one span of the points beyond them.
AxisRange RangeOfN(const plot::PairRanges& ranges, const std::vector<plot::CurveRun>& curve,
                   bool pole_among_points) {
  double lo = ranges.n_min;
  double hi = ranges.n_max;
  if (!pole_among_points) {
    const double span = ranges.n_max - ranges.n_min;
    for (const plot::CurveRun& run : curve) {
      for (const plot::CurvePoint& point : run) {
        lo = std::min(lo, std::max(point.n, ranges.n_min - span));
        hi = std::max(hi, std::min(point.n, ranges.n_max + span));
      }
    }
  }
  return plot::PadRange(lo, hi, 0.06);
}

// Residuals around zero, symmetric. Residuals all zero get a span of a few float steps of n.
AxisRange RangeOfResiduals(const plot::ColumnBins& bins, const plot::PairRanges& ranges) {
  if (bins.residuals == 0) return {-1.0, 1.0};
  double largest = std::max(std::fabs(bins.r_min), std::fabs(bins.r_max));
  if (!(largest >= 1.0e-300)) {
    const double n_size = std::max(std::fabs(ranges.n_min), std::fabs(ranges.n_max));
    largest = n_size > 0.0 ? n_size * 0x1p-21 : 1.0;
  }
  return {-1.15 * largest, 1.15 * largest};
}

void AppendCentredMessage(std::string& out, const Panel& panel, std::string_view text) {
  out += "<text x=\"";
  plot::AppendPixel(out, (panel.left + panel.right) / 2.0);
  out += "\" y=\"";
  plot::AppendPixel(out, (panel.top + panel.bottom) / 2.0 + 5.0);
  out += "\" text-anchor=\"middle\" font-size=\"14\" fill=\"#606060\">";
  plot::AppendEscaped(out, text);
  out += "</text>\n";
}

void AppendClip(std::string& out, const Panel& panel) {
  out += "<clipPath id=\"";
  out += panel.clip_id;
  out += "\"><rect x=\"";
  plot::AppendPixel(out, panel.left);
  out += "\" y=\"";
  plot::AppendPixel(out, panel.top);
  out += "\" width=\"";
  plot::AppendPixel(out, panel.right - panel.left);
  out += "\" height=\"";
  plot::AppendPixel(out, panel.bottom - panel.top);
  out += "\"/></clipPath>\n";
}

// The file's name in bold and the count of its pairs, over the middle of the panels; a name
// too long for the line keeps its start and its end.
void AppendTitle(std::string& out, const std::string& clean_name, std::int64_t pairs) {
  const std::string count = "  (" + Counted(pairs, "Paar)", "Paare)");
  // Centred over the panels, the line reaches 10 px from the nearer edge of the picture; bold
  // letters are wider than plain ones.
  const double centre = (plot::kPlotLeft + plot::kPlotRight) / 2.0;
  const double line = 2.0 * (std::min(centre, plot::kPictureWidth - centre) - 10.0);
  const double room =
      line - 15.0 * plot::kCharacterWidth * static_cast<double>(CountUtf8Characters(count));
  const auto fits = static_cast<std::size_t>(std::max(8.0, room / (15.0 * 0.72)));
  out += "<text x=\"";
  plot::AppendPixel(out, centre);
  out += "\" y=\"28\" text-anchor=\"middle\" font-size=\"15\" xml:space=\"preserve\">";
  out += "<tspan font-weight=\"bold\">";
  plot::AppendEscaped(out, plot::ShortenText(clean_name, fits, false));
  out += "</tspan>";
  out += count;
  out += "</text>\n";
}

std::vector<LegendLine> LegendLines(const FitPlotInput& input, std::int64_t pairs,
                                    const plot::PairRanges& ranges, const plot::ColumnBins& bins,
                                    bool curve_drawn, bool fitted,
                                    const std::vector<plot::FormulaTrace>& traces) {
  std::vector<LegendLine> lines;
  if (ranges.drawable > kMostPointsDrawn) {
    lines.push_back({LegendSymbol::kColumnRange, "Messwerte: Spanne je Pixelspalte", false});
    lines.push_back(
        {LegendSymbol::kColumnSpread, "Residuen: Mittel \u00B1 \u03C3 je Spalte", false});
  } else if (ranges.drawable > 0) {
    lines.push_back({LegendSymbol::kPoint, "Messwerte", false});
  }
  if (curve_drawn) {
    lines.push_back({LegendSymbol::kCurve, "Anpassung n0 + c / (x \u2212 x0)", false});
  }
  for (const std::string& text : input.parameter_lines) {
    lines.push_back({LegendSymbol::kNone, plot::CleanText(text), false});
  }
  for (const plot::FormulaTrace& trace : traces) {
    lines.push_back({LegendSymbol::kFormula,
                     "Residuen " + trace.label + (trace.curve.empty() ? "" : ", Kurve gestrichelt"),
                     false, trace.colour, !trace.curve.empty()});
  }
  if (pairs > ranges.drawable) {
    lines.push_back({LegendSymbol::kNone,
                     "nicht gezeigt: " + Counted(pairs - ranges.drawable, "Paar", "Paare") +
                         " mit NaN oder \u00B1\u221E",
                     true});
  }
  if (fitted && ranges.drawable > bins.residuals) {
    lines.push_back(
        {LegendSymbol::kNone,
         "ohne Residuum: " + Counted(ranges.drawable - bins.residuals, "Paar", "Paare") +
             " (Anpassung dort unendlich)",
         true});
  }
  return lines;
}

// An outlier's ring in each panel, and its line beside the upper one.
void AppendOutliers(std::string& out, const std::vector<PlotOutlier>& outliers,
                    const plot::HartmannCurve& p, const Panel& upper, const Panel& lower) {
  for (const PlotOutlier& outlier : outliers) {
    const double r = outlier.n - plot::FitValue(p, outlier.x);
    const double x = upper.PixelX(outlier.x);
    const double y = upper.PixelY(outlier.n);
    out += "<g fill=\"none\" stroke=\"#c00000\" stroke-width=\"1.5\">\n<circle cx=\"";
    plot::AppendPixel(out, x);
    out += "\" cy=\"";
    plot::AppendPixel(out, y);
    out += "\" r=\"6\"/>\n";
    if (std::isfinite(r)) {
      out += "<circle cx=\"";
      plot::AppendPixel(out, lower.PixelX(outlier.x));
      out += "\" cy=\"";
      plot::AppendPixel(out, lower.PixelY(r));
      out += "\" r=\"6\"/>\n";
    }
    out += "</g>\n<text x=\"";
    plot::AppendPixel(out, x + 8.0);
    out += "\" y=\"";
    plot::AppendPixel(out, y - 8.0);
    out += "\" font-size=\"11\" fill=\"#c00000\">";
    plot::AppendEscaped(out, plot::CleanText(outlier.label));
    out += "</text>\n";
  }
}

}  // namespace

std::string BuildFitPlotSvg(const FitPlotInput& input) {
  const plot::PlotPairs& table = input.pairs;
  const plot::HartmannCurve& p = input.parameters;
  const std::int64_t pairs = table.count;
  const bool fitted = IsFitted(p);

  const plot::PairRanges ranges = plot::ScanPairRanges(table);
  Panel upper;
  upper.top = 46.0;
  upper.bottom = 396.0;
  Panel lower;
  lower.top = 412.0;
  lower.bottom = 528.0;
  upper.clip_id = input.id_prefix + "-upper";
  lower.clip_id = input.id_prefix + "-lower";
  if (ranges.drawable > 0) upper.x = plot::PadRange(ranges.x_min, ranges.x_max, 0.03);
  lower.x = upper.x;
  const plot::ColumnBins bins = plot::BinPairsByColumn(table, p, upper.x, plot::kPlotColumns);
  std::vector<plot::CurveRun> curve;
  if (fitted && ranges.x_min < ranges.x_max) {
    curve = plot::SampleFitCurve(p, ranges.x_min, ranges.x_max, 2 * plot::kPlotColumns);
  }
  if (ranges.drawable > 0) {
    upper.y = RangeOfN(ranges, curve, PoleWithin(p, ranges.x_min, ranges.x_max));
  }
  lower.y = RangeOfResiduals(bins, ranges);
  std::vector<plot::FormulaTrace> traces;
  if (input.comparison != nullptr && ranges.drawable > 0) {
    traces = plot::TraceFormulas(*input.comparison, table, upper.x, plot::kPlotColumns,
                                 ranges.x_min, ranges.x_max);
    // The panel holds the formulas' residuals too (their column means).
    const double largest = plot::LargestTracedResidual(traces);
    if (1.15 * largest > lower.y.hi) lower.y = {-1.15 * largest, 1.15 * largest};
  }

  AxisTicks x_ticks;
  AxisTicks n_ticks;
  if (ranges.drawable > 0) {
    x_ticks = plot::MakeNiceTicks(upper.x, 8);
    n_ticks = plot::MakeNiceTicks(upper.y, 7);
  }
  AxisTicks r_ticks;
  if (bins.residuals > 0) r_ticks = plot::MakeNiceTicks(lower.y, 4);

  std::string out;
  const bool binned = ranges.drawable > kMostPointsDrawn;
  out.reserve(binned ? 100000 : 20000 + 90 * static_cast<std::size_t>(ranges.drawable));
  const std::string clean_name = plot::CleanText(input.title);
  if (input.standalone) out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Inside an HTML page the parser gives the element its namespace; the page then names no
  // address at all.
  out += input.standalone ? "<svg xmlns=\"http://www.w3.org/2000/svg\" " : "<svg ";
  out += "version=\"1.1\" width=\"800\" height=\"600\" ";
  out += "viewBox=\"0 0 800 600\" font-family=\"";
  out += plot::kSansFont;
  out += "\" font-size=\"12\">\n<title>";
  plot::AppendEscaped(out, clean_name);
  out += "</title>\n<defs>\n";
  AppendClip(out, upper);
  AppendClip(out, lower);
  out += "</defs>\n<rect width=\"800\" height=\"600\" fill=\"#ffffff\"/>\n";

  plot::AppendGrid(out, upper, x_ticks, n_ticks);
  plot::AppendGrid(out, lower, x_ticks, r_ticks);
  if (ranges.drawable > 0 && PoleWithin(p, upper.x.lo, upper.x.hi)) {
    // Left of the pole the curve tends to -sign(c) · infinity: with c > 0 it leaves the top
    // left of the pole free.
    plot::AppendMarkerLine(out, p.x0, "x0", p.c > 0.0, upper, lower);
  }
  // The positions' labels stand low in the upper panel, in three rows so that near ones do
  // not cover each other.
  for (std::size_t k = 0; k < input.marks.size(); ++k) {
    const PlotMark& mark = input.marks[k];
    if (ranges.drawable > 0 && mark.x >= upper.x.lo && mark.x <= upper.x.hi) {
      plot::AppendMarkerLine(out, mark.x, plot::CleanText(mark.label).c_str(), false, upper, lower,
                             upper.bottom - 6.0 - 14.0 * static_cast<double>(k % 3));
    }
  }
  if (bins.residuals > 0) plot::AppendZeroLine(out, lower);
  // Single points lie over the curve, the columns of many under it.
  if (binned) {
    plot::AppendColumnMarks(out, bins, upper, lower);
    plot::AppendCurve(out, curve, upper);
  } else {
    plot::AppendCurve(out, curve, upper);
    if (ranges.drawable > 0) plot::AppendPointMarks(out, table, p, upper, lower);
  }

  plot::AppendFormulaTraces(out, traces, upper, lower);
  if (ranges.drawable > 0) AppendOutliers(out, input.outliers, p, upper, lower);

  const double y_name_x = plot::YNamePlace(n_ticks, r_ticks);
  plot::AppendAxes(out, upper, x_ticks, n_ticks, "n", y_name_x, false, "");
  plot::AppendAxes(out, lower, x_ticks, r_ticks, "n \u2212 fit", y_name_x, true,
                   plot::CleanText(input.x_label));
  if (ranges.drawable == 0) {
    AppendCentredMessage(out, upper, pairs == 0 ? "keine Paare" : "keine darstellbaren Paare");
  } else if (!fitted) {
    AppendCentredMessage(out, lower, "keine Anpassung (Parameter nicht endlich)");
  } else if (bins.residuals == 0) {
    AppendCentredMessage(out, lower, "keine endlichen Residuen");
  }
  plot::AppendLegend(out, LegendLines(input, pairs, ranges, bins, !curve.empty(), fitted, traces),
                     upper, bins, curve);
  AppendTitle(out, clean_name, pairs);
  if (!input.warning.empty()) {
    // A fit that did not converge says so where the eye lands first.
    out += "<text x=\"";
    plot::AppendPixel(out, plot::kPlotRight);
    out += "\" y=\"";
    plot::AppendPixel(out, upper.top - 5.0);
    out += "\" text-anchor=\"end\" font-size=\"12\" font-weight=\"bold\" fill=\"#c00000\">";
    plot::AppendEscaped(out, plot::CleanText(input.warning));
    out += "</text>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace hartmann
