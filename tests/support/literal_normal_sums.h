#pragma once

#include <cstddef>
#include <cstdint>

#include "adjustment/iteration_result.h"
#include "adjustment/model_parameters.h"
#include "measurements/measurement_table.h"

namespace hartmann::testing {

// The nine sums gathered pair by pair exactly as the steps read: the yardstick for the speed
// and the bits of GatherNormalSums, kept apart from it on purpose (a second writing of the
// same sums, which the tests hold the program's to).
inline NormalSums GatherNormalSumsLiterally(const MeasurementTable& table,
                                            const ModelParameters& parameters) {
  const double n0 = parameters.n0;
  const double c = parameters.c;
  const double x0 = parameters.x0;
  NormalSums s;
  for (std::int64_t i = 1; i <= table.count; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    const float d = static_cast<float>(double{table.x[slot]} - x0);
    const double dd = d;
    s.a12 = static_cast<float>(s.a12 + 1.0 / dd);
    s.a13 = static_cast<float>(s.a13 + c / dd / dd);
    const float r = static_cast<float>(double{table.n[slot]} - n0 - c / dd);
    const double rr = r;
    s.b1 = static_cast<float>(s.b1 + rr);
    s.a22 = static_cast<float>(s.a22 + 1.0 / dd / dd);
    s.a23 = static_cast<float>(s.a23 + c / dd / dd / dd);
    s.b2 = static_cast<float>(s.b2 + rr / dd);
    s.a33 = static_cast<float>(s.a33 + c * c / dd / dd / dd / dd);
    s.b3 = static_cast<float>(s.b3 + rr * c / dd / dd);
    s.ll = static_cast<float>(s.ll + rr * rr);
  }
  return s;
}

}  // namespace hartmann::testing
