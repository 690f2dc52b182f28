#include "adjustment/compute_start_values.h"
#include "adjustment/float_convention.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace hartmann {

// Every named quantity is stored as a float; each right-hand side is evaluated in double
// from the stored floats, left to right, so later steps see the rounded earlier results.
ModelParameters ComputeStartValues(const MeasurementTable& table) {
  const std::int64_t count = table.count;
  if (count < 1) {
    // There is no first pair to lay the model through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return ModelParameters{nan, nan, nan};
  }
  // The middle pair is pair count / 2, truncated; with three pairs that would be the first
  // pair again (0 / 0 although the curve through the three is exact), so there it is pair 2.
  const auto mid =
      count == 3 ? std::int64_t{2} : static_cast<std::int64_t>(static_cast<double>(count) / 2.0);
  const auto first = static_cast<std::size_t>(1);
  const auto middle = static_cast<std::size_t>(mid);
  const auto last = static_cast<std::size_t>(count);

  const float x1 = table.x[first];
  const float n1 = table.n[first];
  const float x2 = table.x[middle];
  const float n2 = table.n[middle];
  const float x3 = table.x[last];
  const float n3 = table.n[last];

  const float A = static_cast<float>((double{n1} - n2) * (double{x3} - x2));
  const float B = static_cast<float>((double{n2} - n3) * (double{x2} - x1));

  ModelParameters p;
  p.x0 = static_cast<float>((double{x1} * A - double{x3} * B) / (double{A} - B));
  p.c = static_cast<float>((double{n1} - n3) * (double{x1} - p.x0) * (double{x3} - p.x0) /
                           (double{x3} - x1));
  p.n0 = static_cast<float>(double{n2} - double{p.c} / (double{x2} - p.x0));
  return p;
}

}  // namespace hartmann
