#include "picture/fit_plot_axes.h"

#include <algorithm>
#include <cstddef>

#include "picture/fit_plot_text.h"
#include "text/utf8.h"

namespace hartmann::plot {
namespace {

constexpr double kTickLength = 5.0;
constexpr double kLabelFontSize = 12.0;
constexpr double kNameFontSize = 13.0;
constexpr double kYLabelRoom = kPlotLeft - 32.0;  // the y axis's name needs the rest

std::size_t LongestLabel(const AxisTicks& ticks) {
  std::size_t longest = 1;
  for (const std::string& label : ticks.labels)
    longest = std::max(longest, CountUtf8Characters(label));
  return longest;
}

// The font size at which every label fits into room pixels (never above 12, nor below 7).
double LabelFontSize(const AxisTicks& ticks, double room) {
  const double size = room / (kCharacterWidth * static_cast<double>(LongestLabel(ticks)));
  return std::clamp(size, 7.0, kLabelFontSize);
}

double YLabelsWidth(const AxisTicks& ticks) {
  return kCharacterWidth * LabelFontSize(ticks, kYLabelRoom) *
         static_cast<double>(LongestLabel(ticks));
}

void AppendText(std::string& out, double x, double y, const char* anchor, double font_size,
                std::string_view clean, std::string_view extra = {}) {
  out += "<text x=\"";
  AppendPixel(out, x);
  out += "\" y=\"";
  AppendPixel(out, y);
  out += "\" text-anchor=\"";
  out += anchor;
  out += "\" font-size=\"";
  AppendPixel(out, font_size);
  out += '"';
  out += extra;
  out += '>';
  AppendEscaped(out, clean);
  out += "</text>\n";
}

}  // namespace

double YNamePlace(const AxisTicks& upper, const AxisTicks& lower) {
  return kPlotLeft - kTickLength - 3.0 - std::max(YLabelsWidth(upper), YLabelsWidth(lower)) - 8.0;
}

void AppendGrid(std::string& out, const Panel& panel, const AxisTicks& x, const AxisTicks& y) {
  out += "<path fill=\"none\" stroke=\"#e4e4e4\" stroke-width=\"1\" d=\"";
  for (double value : x.values) {
    out += 'M';
    AppendPixel(out, panel.PixelX(value));
    out += ' ';
    AppendPixel(out, panel.top);
    out += 'V';
    AppendPixel(out, panel.bottom);
  }
  for (double value : y.values) {
    out += 'M';
    AppendPixel(out, panel.left);
    out += ' ';
    AppendPixel(out, panel.PixelY(value));
    out += 'H';
    AppendPixel(out, panel.right);
  }
  out += "\"/>\n";
}

void AppendAxes(std::string& out, const Panel& panel, const AxisTicks& x, const AxisTicks& y,
                std::string_view y_name, double y_name_x, bool x_labelled,
                std::string_view x_name) {
  out += "<rect x=\"";
  AppendPixel(out, panel.left);
  out += "\" y=\"";
  AppendPixel(out, panel.top);
  out += "\" width=\"";
  AppendPixel(out, panel.right - panel.left);
  out += "\" height=\"";
  AppendPixel(out, panel.bottom - panel.top);
  out += "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
  out += "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" d=\"";
  // Below a panel without x labels the ticks point inwards, leaving the gap to the power of
  // ten of the panel beneath.
  for (double value : x.values) {
    out += 'M';
    AppendPixel(out, panel.PixelX(value));
    out += ' ';
    AppendPixel(out, panel.bottom);
    out += x_labelled ? "v5" : "v-5";
  }
  for (double value : y.values) {
    out += 'M';
    AppendPixel(out, panel.left);
    out += ' ';
    AppendPixel(out, panel.PixelY(value));
    out += "h-5";
  }
  out += "\"/>\n";

  const double y_size = LabelFontSize(y, kYLabelRoom);
  for (std::size_t i = 0; i < y.values.size(); ++i) {
    AppendText(out, panel.left - kTickLength - 3.0, panel.PixelY(y.values[i]) + 0.36 * y_size,
               "end", y_size, y.labels[i]);
  }
  const double middle = (panel.top + panel.bottom) / 2.0;
  std::string turn = " transform=\"rotate(-90 ";
  AppendPixel(turn, y_name_x);
  turn += ' ';
  AppendPixel(turn, middle);
  turn += ")\"";
  AppendText(out, y_name_x, middle, "middle", kNameFontSize, y_name, turn);
  if (y.power != 0) {
    AppendText(out, panel.left, panel.top - 4.0, "start", 11.0, PowerOfTenText(y.power));
  }

  if (!x_labelled) return;
  // Labels shrink when neighbours would touch.
  double spacing = panel.right - panel.left;
  for (std::size_t i = 1; i < x.values.size(); ++i) {
    spacing = std::min(spacing, panel.PixelX(x.values[i]) - panel.PixelX(x.values[i - 1]));
  }
  const double x_size = LabelFontSize(x, 0.85 * spacing);
  const double label_y = panel.bottom + kTickLength + 3.0 + x_size;
  for (std::size_t i = 0; i < x.values.size(); ++i) {
    AppendText(out, panel.PixelX(x.values[i]), label_y, "middle", x_size, x.labels[i]);
  }
  const double name_y = label_y + 26.0;
  AppendText(out, (panel.left + panel.right) / 2.0, name_y, "middle", kNameFontSize, x_name);
  if (x.power != 0) {
    AppendText(out, panel.right, name_y, "end", 11.0, PowerOfTenText(x.power));
  }
}

}  // namespace hartmann::plot
