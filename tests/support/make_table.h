#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "measurements/measurement_table.h"

namespace hartmann::testing {

// A table as the load leaves it: slot 0 holds (0, 0), the pairs follow from slot 1.
inline MeasurementTable MakeTable(const std::vector<std::pair<float, float>>& pairs) {
  MeasurementTable table;
  table.count = static_cast<std::int64_t>(pairs.size());
  table.x.assign(pairs.size() + 1, 0.0f);
  table.n.assign(pairs.size() + 1, 0.0f);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    table.x[i + 1] = pairs[i].first;
    table.n[i + 1] = pairs[i].second;
  }
  return table;
}

}  // namespace hartmann::testing
