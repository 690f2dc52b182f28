#pragma once

#include <string>
#include <string_view>

#include "picture/fit_plot_layout.h"
#include "picture/fit_plot_ticks.h"

namespace hartmann::plot {

// Light grid lines at the ticks, behind the data.
void AppendGrid(std::string& out, const Panel& panel, const AxisTicks& x, const AxisTicks& y);

// Where the names of the y axes stand (the baseline of the upright text): beside the widest
// tick label of both panels, so that the two names line up.
double YNamePlace(const AxisTicks& upper, const AxisTicks& lower);

// The panel's frame, tick marks below it and on its left, the labels of the y ticks, the
// y axis's name (turned upright, at y_name_x) and its power of ten; with x_labelled also the labels
// of the x ticks, the x axis's name and its power of ten.
void AppendAxes(std::string& out, const Panel& panel, const AxisTicks& x, const AxisTicks& y,
                std::string_view y_name, double y_name_x, bool x_labelled, std::string_view x_name);

}  // namespace hartmann::plot
