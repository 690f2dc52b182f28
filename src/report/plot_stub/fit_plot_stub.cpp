#include "report/fit_plot.h"

namespace hartmann {

// A placeholder picture that names the file and the parameters, until the real one is built.
std::string BuildFitPlotSvg(const FitPlotInput& input) {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"120\">\n";
  int y = 20;
  for (const std::string& line : input.parameter_lines) {
    svg += "<text x=\"10\" y=\"" + std::to_string(y) + "\">" + line + "</text>\n";
    y += 20;
  }
  return svg + "</svg>\n";
}

}  // namespace hartmann
