#pragma once

#include <string>
#include <string_view>

#include "report/fit_plot_layout.h"
#include "report/fit_plot_ticks.h"

namespace hartmann::plot {

// Light grid lines at the ticks, behind the data.
void AppendGrid(std::string& out, const Panel& panel, const AxisTicks& x, const AxisTicks& y);

// The panel's frame, tick marks below it and on its left, the labels of the y ticks, the
// y axis's name (turned upright) and its power of ten; with x_labelled also the labels of the
// x ticks, the x axis's name and its power of ten.
void AppendAxes(std::string& out, const Panel& panel, const AxisTicks& x, const AxisTicks& y,
                std::string_view y_name, bool x_labelled, std::string_view x_name);

}  // namespace hartmann::plot
