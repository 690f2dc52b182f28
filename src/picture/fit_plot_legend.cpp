#include "picture/fit_plot_legend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "picture/fit_plot_text.h"
#include "text/utf8.h"

namespace hartmann::plot {
namespace {

constexpr double kFontSize = 12.0;
constexpr double kLineHeight = 16.0;
constexpr double kPadding = 8.0;
constexpr double kSymbolWidth = 24.0;
constexpr double kGroupGap = 5.0;  // between the keys, the parameters and the notes
constexpr double kInset = 8.0;

struct Box {
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;
};

// A line begins a new group when it is the first parameter line or the first note.
bool StartsGroup(const std::vector<LegendLine>& lines, std::size_t i) {
  if (i == 0) return false;
  const bool keyed = lines[i].symbol != LegendSymbol::kNone;
  const bool was_keyed = lines[i - 1].symbol != LegendSymbol::kNone;
  return keyed != was_keyed || lines[i].note != lines[i - 1].note;
}

// How much of the data the box would cover: pixel columns whose points reach into it and
// samples of the curve inside it.
std::int64_t CoveredData(const Box& box, const Panel& panel, const ColumnBins& bins,
                         const std::vector<CurveRun>& curve) {
  std::int64_t covered = 0;
  const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(box.left - panel.left)));
  const auto last = std::min(static_cast<std::int64_t>(bins.columns.size()) - 1,
                             static_cast<std::int64_t>(box.left + box.width - panel.left));
  for (std::int64_t p = first; p <= last; ++p) {
    const ColumnBin& bin = bins.columns[static_cast<std::size_t>(p)];
    if (bin.points == 0) continue;
    const double high = panel.PixelY(bin.n_max) - 3.0;
    const double low = panel.PixelY(bin.n_min) + 3.0;
    if (high <= box.top + box.height && low >= box.top) ++covered;
  }
  for (const CurveRun& run : curve) {
    for (const CurvePoint& point : run) {
      const double px = panel.PixelX(point.x);
      const double py = panel.PixelY(point.n);
      if (px >= box.left && px <= box.left + box.width && py >= box.top &&
          py <= box.top + box.height) {
        ++covered;
      }
    }
  }
  return covered;
}

void AppendSymbol(std::string& out, const LegendLine& line, double x, double baseline) {
  const LegendSymbol symbol = line.symbol;
  const double middle = baseline - 4.0;
  switch (symbol) {
    case LegendSymbol::kNone:
      return;
    case LegendSymbol::kPoint:
      out += "<circle cx=\"";
      AppendPixel(out, x + 9.0);
      out += "\" cy=\"";
      AppendPixel(out, middle);
      out += "\" r=\"2.6\" fill=\"";
      out += kPointColour;
      out += "\"/>\n";
      return;
    case LegendSymbol::kColumnRange:
    case LegendSymbol::kColumnSpread:
      out += "<path d=\"M";
      AppendPixel(out, x + 9.0);
      out += ' ';
      AppendPixel(out, middle - 6.0);
      out += "v12\" stroke=\"";
      out += symbol == LegendSymbol::kColumnRange ? kColumnRangeColour : kColumnSpreadColour;
      out += "\" stroke-width=\"4\"/>\n";
      return;
    case LegendSymbol::kCurve:
      out += "<path d=\"M";
      AppendPixel(out, x);
      out += ' ';
      AppendPixel(out, middle);
      out += "h18\" stroke=\"";
      out += kCurveColour;
      out += "\" stroke-width=\"1.6\"/>\n";
      return;
    case LegendSymbol::kFormula:
      out += "<path d=\"M";
      AppendPixel(out, x);
      out += ' ';
      AppendPixel(out, middle);
      out += "h18\" stroke=\"";
      out += line.colour != nullptr ? line.colour : kCurveColour;
      out += line.dashed ? "\" stroke-dasharray=\"4 2\"" : "\"";
      out += " stroke-width=\"1.6\"/>\n";
      return;
  }
}

}  // namespace

void AppendLegend(std::string& out, const std::vector<LegendLine>& all_lines, const Panel& panel,
                  const ColumnBins& bins, const std::vector<CurveRun>& curve) {
  if (all_lines.empty()) return;
  // Lines beyond the panel's height end in "…".
  const auto most = static_cast<std::size_t>(
      (panel.bottom - panel.top - 2.0 * (kInset + kPadding + kGroupGap)) / kLineHeight);
  std::vector<LegendLine> lines = all_lines;
  if (lines.size() > most) {
    lines.resize(most - 1);
    lines.push_back({LegendSymbol::kNone, "\u2026", true});
  }
  const double character = kFontSize * kCharacterWidth;
  const double widest = panel.right - panel.left - 2.0 * kInset - 2.0 * kPadding;
  std::vector<std::string> texts;
  double width = 0.0;
  double height = 2.0 * kPadding + kLineHeight * static_cast<double>(lines.size()) - 4.0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double indent = lines[i].symbol == LegendSymbol::kNone ? 0.0 : kSymbolWidth;
    const auto fits = static_cast<std::size_t>(std::max(1.0, (widest - indent) / character));
    texts.push_back(ShortenText(lines[i].text, fits, true));
    width =
        std::max(width, indent + character * static_cast<double>(CountUtf8Characters(texts[i])));
    if (StartsGroup(lines, i)) height += kGroupGap;
  }
  width += 2.0 * kPadding;

  // Top right, top left, bottom right, bottom left: the first that covers least.
  const double left_x = panel.left + kInset;
  const double right_x = panel.right - kInset - width;
  const double top_y = panel.top + kInset;
  const double bottom_y = panel.bottom - kInset - height;
  const std::array<Box, 4> corners = {
      Box{right_x, top_y, width, height}, Box{left_x, top_y, width, height},
      Box{right_x, bottom_y, width, height}, Box{left_x, bottom_y, width, height}};
  Box box = corners[0];
  std::int64_t least = -1;
  for (const Box& corner : corners) {
    const std::int64_t covered = CoveredData(corner, panel, bins, curve);
    if (least < 0 || covered < least) {
      least = covered;
      box = corner;
    }
  }

  out += "<g font-family=\"";
  out += kSansFont;
  out += "\" font-size=\"12\" xml:space=\"preserve\">\n<rect x=\"";
  AppendPixel(out, box.left);
  out += "\" y=\"";
  AppendPixel(out, box.top);
  out += "\" width=\"";
  AppendPixel(out, box.width);
  out += "\" height=\"";
  AppendPixel(out, box.height);
  out += "\" rx=\"3\" fill=\"#ffffff\" fill-opacity=\"0.9\" stroke=\"#b0b0b0\"/>\n";
  double baseline = box.top + kPadding + 10.0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (StartsGroup(lines, i)) baseline += kGroupGap;
    const double x = box.left + kPadding;
    AppendSymbol(out, lines[i], x, baseline);
    out += "<text x=\"";
    AppendPixel(out, x + (lines[i].symbol == LegendSymbol::kNone ? 0.0 : kSymbolWidth));
    out += "\" y=\"";
    AppendPixel(out, baseline);
    out += lines[i].note ? "\" fill=\"#555555\">" : "\">";
    AppendEscaped(out, texts[i]);
    out += "</text>\n";
    baseline += kLineHeight;
  }
  out += "</g>\n";
}

}  // namespace hartmann::plot
