#pragma once

#include <algorithm>
#include <string>

#include "picture/fit_plot_ticks.h"

namespace hartmann::plot {

// The picture's fixed size and the places of its parts, in pixels.
inline constexpr int kPictureWidth = 800;
inline constexpr int kPictureHeight = 600;
inline constexpr int kPlotLeft = 100;
inline constexpr int kPlotRight = 780;
inline constexpr int kPlotColumns = kPlotRight - kPlotLeft;  // one bin per pixel column
inline constexpr double kCharacterWidth = 0.62;  // of the font size, DejaVu Sans digits and more

// A panel: its box in pixels and the ranges of values its axes span.
struct Panel {
  double left = kPlotLeft;
  double right = kPlotRight;
  double top = 0.0;
  double bottom = 0.0;
  AxisRange x;
  AxisRange y;
  std::string clip_id;  // the id of its clip path, unique within the page that holds it

  // Values far outside the box are held a little beyond it, where the clip path hides them.
  double PixelX(double value) const {
    const double pixel = left + (value - x.lo) / (x.hi - x.lo) * (right - left);
    if (!(pixel >= left - 20.0)) return left - 20.0;
    return std::min(pixel, right + 20.0);
  }
  double PixelY(double value) const {
    const double pixel = bottom - (value - y.lo) / (y.hi - y.lo) * (bottom - top);
    if (!(pixel >= top - 20.0)) return top - 20.0;
    return std::min(pixel, bottom + 20.0);
  }
};

}  // namespace hartmann::plot

namespace hartmann::plot {

// Colours in the manner of common plotting tools: blue points, a red curve.
inline constexpr const char* kPointColour = "#1f77b4";
inline constexpr const char* kColumnRangeColour = "#1f77b4";
inline constexpr const char* kColumnSpreadColour = "#08306b";
inline constexpr const char* kCurveColour = "#d62728";
// One family for the title, the axes and the legend.
inline constexpr const char* kSansFont = "DejaVu Sans, Arial, Helvetica, sans-serif";

}  // namespace hartmann::plot
