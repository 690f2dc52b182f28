#pragma once

#include <cstdint>

#include "lab_files/pair_table.h"
#include "measurements/measurement_table.h"

namespace hartmann {

// The pairs a report was computed from: the interactive program's float table (--precision
// float) or the report's doubles. Pair i counts from 0 here.
struct ReportPairs {
  const MeasurementTable* floats = nullptr;
  const PairTable* doubles = nullptr;

  std::int64_t Count() const {
    if (doubles != nullptr) return static_cast<std::int64_t>(doubles->x.size());
    return floats != nullptr ? floats->count : 0;
  }
  double X(std::int64_t i) const {
    return doubles != nullptr ? doubles->x[static_cast<std::size_t>(i)]
                              : floats->x[static_cast<std::size_t>(i + 1)];
  }
  double N(std::int64_t i) const {
    return doubles != nullptr ? doubles->n[static_cast<std::size_t>(i)]
                              : floats->n[static_cast<std::size_t>(i + 1)];
  }
  // The line of the file the pair came from (from 1).
  std::int64_t Line(std::int64_t i) const {
    return doubles != nullptr ? LineOfPair(*doubles, i) : i + 1;
  }
};

}  // namespace hartmann
