#include "picture/fit_plot_marks.h"

#include <cmath>
#include <cstddef>

#include "picture/fit_plot_text.h"

namespace hartmann::plot {
namespace {

constexpr double kShortestSegment = 1.5;  // so that a column of one point still shows

void AppendCircle(std::string& out, double x, double y) {
  out += "<circle cx=\"";
  AppendPixel(out, x);
  out += "\" cy=\"";
  AppendPixel(out, y);
  out += "\" r=\"2.5\"/>\n";
}

// An upright segment from the pixel high (smaller y) to low, at least kShortestSegment long.
void AppendSegment(std::string& out, double x, double high, double low) {
  if (low - high < kShortestSegment) {
    const double middle = (high + low) / 2.0;
    high = middle - kShortestSegment / 2.0;
    low = middle + kShortestSegment / 2.0;
  }
  out += 'M';
  AppendPixel(out, x);
  out += ' ';
  AppendPixel(out, high);
  out += 'V';
  AppendPixel(out, low);
}

void OpenGroup(std::string& out, const char* paint, const char* colour, const std::string& clip) {
  out += "<g ";
  out += paint;
  out += "=\"";
  out += colour;
  out += "\" clip-path=\"url(#";
  out += clip;
  out += ")\">\n";
}

void OpenColumnPath(std::string& out, const char* colour, const std::string& clip) {
  out += "<path fill=\"none\" stroke=\"";
  out += colour;
  out += "\" stroke-width=\"1\" clip-path=\"url(#";
  out += clip;
  out += ")\" d=\"";
}

}  // namespace

void AppendPointMarks(std::string& out, const PlotPairs& pairs, const HartmannCurve& parameters,
                      const Panel& upper, const Panel& lower) {
  OpenGroup(out, "fill", kPointColour, upper.clip_id);
  ForEachDrawablePair(
      pairs, [&](double x, double n) { AppendCircle(out, upper.PixelX(x), upper.PixelY(n)); });
  out += "</g>\n";
  OpenGroup(out, "fill", kPointColour, lower.clip_id);
  ForEachDrawablePair(pairs, [&](double x, double n) {
    const double r = n - FitValue(parameters, x);
    if (std::isfinite(r)) AppendCircle(out, lower.PixelX(x), lower.PixelY(r));
  });
  out += "</g>\n";
}

void AppendColumnMarks(std::string& out, const ColumnBins& bins, const Panel& upper,
                       const Panel& lower) {
  OpenColumnPath(out, kColumnRangeColour, upper.clip_id);
  for (std::size_t p = 0; p < bins.columns.size(); ++p) {
    const ColumnBin& bin = bins.columns[p];
    if (bin.points == 0) continue;
    const double x = upper.left + static_cast<double>(p) + 0.5;
    AppendSegment(out, x, upper.PixelY(bin.n_max), upper.PixelY(bin.n_min));
  }
  out += "\"/>\n";
  OpenColumnPath(out, kColumnRangeColour, lower.clip_id);
  for (std::size_t p = 0; p < bins.columns.size(); ++p) {
    const ColumnBin& bin = bins.columns[p];
    if (bin.residuals == 0) continue;
    const double x = lower.left + static_cast<double>(p) + 0.5;
    AppendSegment(out, x, lower.PixelY(bin.r_max), lower.PixelY(bin.r_min));
  }
  out += "\"/>\n";
  OpenColumnPath(out, kColumnSpreadColour, lower.clip_id);
  for (std::size_t p = 0; p < bins.columns.size(); ++p) {
    const ColumnBin& bin = bins.columns[p];
    if (bin.residuals == 0) continue;
    const double count = static_cast<double>(bin.residuals);
    const double mean = bin.r_sum / count;
    const double variance = std::fmax(0.0, bin.r_sum2 / count - mean * mean);
    const double deviation = std::sqrt(variance);
    const double x = lower.left + static_cast<double>(p) + 0.5;
    const double centre = bin.r_shift + mean;
    AppendSegment(out, x, lower.PixelY(centre + deviation), lower.PixelY(centre - deviation));
  }
  out += "\"/>\n";
}

void AppendCurve(std::string& out, const std::vector<CurveRun>& runs, const Panel& upper) {
  for (const CurveRun& run : runs) {
    out += "<path fill=\"none\" stroke=\"";
    out += kCurveColour;
    out += "\" stroke-width=\"1.6\" stroke-linejoin=\"round\" clip-path=\"url(#";
    out += upper.clip_id;
    out += ")\" d=\"";
    for (std::size_t i = 0; i < run.size(); ++i) {
      out += i == 0 ? "M" : i == 1 ? "L" : " ";
      AppendPixel(out, upper.PixelX(run[i].x));
      out += ' ';
      AppendPixel(out, upper.PixelY(run[i].n));
    }
    out += "\"/>\n";
  }
}

void AppendMarkerLine(std::string& out, double x, const char* label, bool label_left,
                      const Panel& upper, const Panel& lower, double label_y) {
  const double px = upper.PixelX(x);
  out += "<path fill=\"none\" stroke=\"#808080\" stroke-width=\"1\" stroke-dasharray=\"5 4\" d=\"M";
  AppendPixel(out, px);
  out += ' ';
  AppendPixel(out, upper.top);
  out += 'V';
  AppendPixel(out, upper.bottom);
  out += 'M';
  AppendPixel(out, px);
  out += ' ';
  AppendPixel(out, lower.top);
  out += 'V';
  AppendPixel(out, lower.bottom);
  // The label keeps inside the frame.
  const bool left = label_left ? px - 30.0 > upper.left : px + 30.0 > upper.right;
  out += "\"/>\n<text x=\"";
  AppendPixel(out, left ? px - 4.0 : px + 4.0);
  out += "\" y=\"";
  AppendPixel(out, label_y > 0.0 ? label_y : upper.top + 14.0);
  out += left ? "\" text-anchor=\"end" : "\" text-anchor=\"start";
  out += "\" font-size=\"12\" fill=\"#606060\">";
  out += label;
  out += "</text>\n";
}

void AppendZeroLine(std::string& out, const Panel& lower) {
  out += "<path fill=\"none\" stroke=\"#606060\" stroke-width=\"1\" d=\"M";
  AppendPixel(out, lower.left);
  out += ' ';
  AppendPixel(out, lower.PixelY(0.0));
  out += 'H';
  AppendPixel(out, lower.right);
  out += "\"/>\n";
}

}  // namespace hartmann::plot
