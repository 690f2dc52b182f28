#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../support/make_table.h"
#include "measurements/measurement_table.h"

namespace hartmann::testing {

using Pairs = std::vector<std::pair<float, float>>;

// The table holds exactly these pairs behind a slot 0 of (+0, +0), bit for bit.
inline void ExpectPairs(const MeasurementTable& table, const Pairs& expected) {
  ASSERT_EQ(table.count, static_cast<std::int64_t>(expected.size()));
  ASSERT_EQ(table.x.size(), expected.size() + 1);
  ASSERT_EQ(table.n.size(), expected.size() + 1);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(table.x[0]), 0u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(table.n[0]), 0u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("pair " + std::to_string(i + 1));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(table.x[i + 1]),
              std::bit_cast<std::uint32_t>(expected[i].first));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(table.n[i + 1]),
              std::bit_cast<std::uint32_t>(expected[i].second));
  }
}

}  // namespace hartmann::testing
