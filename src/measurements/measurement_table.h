#pragma once

#include <cstdint>
#include <vector>

namespace hartmann {

// The loaded pairs. Slot 0 of x and n is 0 and holds no pair; pair i (from 1, in file order)
// is (x[i], n[i]). Both tables have count + 1 slots.
struct MeasurementTable {
  std::int64_t count = 0;
  std::vector<float> x;
  std::vector<float> n;
};

}  // namespace hartmann
