#pragma once

#include <string>
#include <vector>

namespace hartmann::plot {

// The values an axis spans, lo < hi.
struct AxisRange {
  double lo = 0.0;
  double hi = 1.0;
};

// The range of data from lo to hi with a margin of the given fraction of its span on each
// side. One value (lo == hi) gets a span of 10 % of its size around it (of 2 around 0); a
// range that is not finite becomes 0 to 1.
AxisRange PadRange(double lo, double hi, double fraction);

// Ticks at multiples of 1, 2 or 5 × 10^k, about target of them (from 2/3 to 3/2 of it) within
// the range. The labels
// have as many decimals as the step needs, so neighbours always differ, a full stop as decimal
// point and "−" (U+2212) as minus sign. When the ticks are large (10^5 and more) or all small
// (below 10^-3), the labels are the values divided by 10^power and the axis carries
// PowerOfTenText(power).
struct AxisTicks {
  std::vector<double> values;
  std::vector<std::string> labels;
  int power = 0;
};
AxisTicks MakeNiceTicks(AxisRange range, int target);

// "×10⁻⁵" for power -5.
std::string PowerOfTenText(int power);

}  // namespace hartmann::plot
