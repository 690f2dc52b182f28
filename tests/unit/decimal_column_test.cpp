// A column of numbers read from a file gives back each number bit for bit, whether it keeps
// them as counts of decimals or has had to turn to doubles, and whichever way it was filled.
#include "lab_files/decimal_column.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace hartmann {
namespace {

void ExpectSameBits(const ColumnValues& got, const std::vector<double>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got[k]), std::bit_cast<std::uint64_t>(expected[k]))
        << "number " << k << ": " << got[k] << " instead of " << expected[k];
  }
}

// Rows of numbers appended one after the other: what the column keeps them as.
TEST(DecimalColumn, KeepsEachNumberExactlyAndCompactlyWhereItCan) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    std::vector<double> values;
    bool compact;
    int decimals;
  };
  const Row rows[] = {
      {"a lab's wavelengths", {380.0, 380.0001, 486.1327, 1060.0}, true, 4},
      {"indices with seven decimals", {1.5337469, 1.5168, 1.0}, true, 7},
      {"more decimals later: the numbers before get them too",
       {1.0, 1.5, 1.25, 0.123456789},
       true,
       9},
      {"negative numbers", {-12.5, -0.001, 3.0}, true, 3},
      {"the largest count of units", {2147483647.0, -2147483647.0}, true, 0},
      {"beyond 32 bits", {1.0, 3000000000.0, 2.5}, false, 0},
      {"more decimals than fit beside the numbers before", {3000000.0, 0.001}, false, 0},
      {"ten decimals", {0.1234567891}, false, 0},
      {"a tiny number with an exponent", {1.0, 1e-12}, false, 0},
      {"a double that is no short decimal", {0.1 + 0.2}, false, 0},
      {"minus zero keeps its sign", {1.0, -0.0, 2.0}, false, 0},
      {"infinity", {1.0, inf}, false, 0},
      {"NaN", {std::nan("")}, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DecimalColumn column;
    for (const double value : row.values) column.push_back(value);
    EXPECT_EQ(column.compact(), row.compact);
    if (row.compact) {
      EXPECT_EQ(column.decimals(), row.decimals);
    }
    ASSERT_EQ(column.size(), row.values.size());
    for (std::size_t k = 0; k < row.values.size(); ++k) {
      if (std::isnan(row.values[k])) {
        EXPECT_TRUE(std::isnan(column[k]));
      } else {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(column[k]),
                  std::bit_cast<std::uint64_t>(row.values[k]))
            << k;
      }
    }
  }
}

// Decimal texts of every count of decimals, read by strtod as the reading reads them (to the
// nearest double), come back bit for bit, as do the values copied out in a block.
TEST(DecimalColumn, GivesBackWhatStrtodReadFromDecimalTexts) {
  std::mt19937_64 random(17);
  for (int decimals = 0; decimals <= DecimalColumn::kMostDecimals; ++decimals) {
    SCOPED_TRACE(decimals);
    DecimalColumn column;
    std::vector<double> expected;
    for (int k = 0; k < 20000; ++k) {
      const std::int64_t units =
          static_cast<std::int64_t>(random() % 4294967295u) - std::int64_t{2147483647};
      char text[40];
      const std::int64_t magnitude = units < 0 ? -units : units;
      const std::int64_t scale = static_cast<std::int64_t>(std::pow(10, decimals));
      std::snprintf(text, sizeof text, "%s%lld.%0*lld", units < 0 ? "-" : "",
                    static_cast<long long>(magnitude / scale), decimals,
                    static_cast<long long>(magnitude % scale));
      if (decimals == 0) std::snprintf(text, sizeof text, "%lld", static_cast<long long>(units));
      const double value = std::strtod(text, nullptr);
      if (value == 0.0) continue;  // -0.0 would turn the column to doubles
      expected.push_back(value);
      column.push_back(value);
    }
    EXPECT_TRUE(column.compact());
    EXPECT_EQ(column.decimals(), decimals);
    ExpectSameBits(column, expected);
    std::vector<double> block(expected.size() - 5);
    ColumnValues(column).Copy(5, block.size(), block.data());
    ExpectSameBits(block, std::vector<double>(expected.begin() + 5, expected.end()));
  }
}

// The reading's side: slots filled out of order on several cores keep the column's form, and
// refuse a number that would need another one, for push_back to take.
TEST(DecimalColumn, StoresIntoSlotsInItsOwnFormOnly) {
  DecimalColumn column;
  column.push_back(400.25);  // two decimals from here on
  column.resize(5);
  EXPECT_TRUE(column.Store(1, 401.5));
  EXPECT_TRUE(column.StoreUnits(2, 40275, 2));  // 402.75
  EXPECT_TRUE(column.StoreUnits(3, -4, 0));     // -4
  EXPECT_FALSE(column.Store(4, 400.125));       // three decimals
  EXPECT_FALSE(column.StoreUnits(4, 400125, 3));
  EXPECT_FALSE(column.StoreUnits(4, 2000000000, 1));  // beyond 32 bits at two decimals
  EXPECT_TRUE(column.compact());
  ExpectSameBits(column, {400.25, 401.5, 402.75, -4.0, 0.0});
  column.MoveSlots(2, 2, 1);
  column.resize(3);
  ExpectSameBits(column, {400.25, 402.75, -4.0});
  column.push_back(1e300);
  EXPECT_FALSE(column.compact());
  EXPECT_TRUE(column.Store(0, 400.125));
  EXPECT_FALSE(column.StoreUnits(1, 5, 0));  // doubles take only doubles
  ExpectSameBits(column, {400.125, 402.75, -4.0, 1e300});
  std::vector<double> block(4);
  ColumnValues(column).Copy(0, 4, block.data());
  ExpectSameBits(block, {400.125, 402.75, -4.0, 1e300});
}

}  // namespace
}  // namespace hartmann
