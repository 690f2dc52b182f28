#include "adjustment/gather_normal_sums.h"
#include "adjustment/float_convention.h"

#include <cstddef>

#include "accelerated/normal_sums.h"

namespace hartmann {

NormalSums GatherNormalSums(const MeasurementTable& table, const ModelParameters& parameters) {
  NormalSums s;
  // Where this build can, the first pairs are added faster, to the same bits.
  const std::int64_t added =
      accelerated::AddNormalSums(table.x.data() + 1, table.n.data() + 1, table.count, parameters.n0,
                                 parameters.c, parameters.x0, s);
  AddPairsToNormalSums(table, parameters, 1 + added, s);
  return s;
}

// Each sum is a float rounded after every addition, so the sums accumulate in single
// precision in file order; each term is evaluated in double from the stored floats, left to
// right as written.
void AddPairsToNormalSums(const MeasurementTable& table, const ModelParameters& parameters,
                          std::int64_t first, NormalSums& s) {
  const double n0 = parameters.n0;
  const double c = parameters.c;
  const double x0 = parameters.x0;
  for (std::int64_t i = first; i <= table.count; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    // d and r are stored as floats and then take part in double expressions.
    const double d = static_cast<float>(double{table.x[slot]} - x0);
    s.a12 = static_cast<float>(s.a12 + 1.0 / d);
    s.a13 = static_cast<float>(s.a13 + c / d / d);
    const double r = static_cast<float>(double{table.n[slot]} - n0 - c / d);
    s.b1 = static_cast<float>(s.b1 + r);
    s.a22 = static_cast<float>(s.a22 + 1.0 / d / d);
    s.a23 = static_cast<float>(s.a23 + c / d / d / d);
    s.b2 = static_cast<float>(s.b2 + r / d);
    s.a33 = static_cast<float>(s.a33 + c * c / d / d / d / d);
    s.b3 = static_cast<float>(s.b3 + r * c / d / d);
    s.ll = static_cast<float>(s.ll + r * r);
  }
}

}  // namespace hartmann
