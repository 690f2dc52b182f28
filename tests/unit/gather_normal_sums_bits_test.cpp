// The sums where the build adds pairs faster (AVX2) must equal, bit for bit, the sums of the
// plain program's literal loop, which adds pair after pair as the steps read, also where terms
// are infinite or NaN.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../support/literal_normal_sums.h"
#include "accelerated/normal_sums.h"
#include "adjustment/gather_normal_sums.h"

namespace hartmann {
namespace {

using testing::GatherNormalSumsLiterally;

// The bits of each sum. Which NaN an operation on two NaN gives is left open by IEEE 754 and
// may change with the order the compiler puts the operands in; every NaN prints as "NaN", so
// all NaN count as one here. Every other value, zeros' signs included, must match in its bits.
std::vector<std::uint32_t> Bits(const NormalSums& s) {
  std::vector<std::uint32_t> bits;
  for (const float sum : {s.a12, s.a13, s.b1, s.a22, s.a23, s.b2, s.a33, s.b3, s.ll}) {
    bits.push_back(std::isnan(sum) ? 0x7FC00000u : std::bit_cast<std::uint32_t>(sum));
  }
  return bits;
}

// The plain program's own loop over all pairs.
NormalSums PlainSums(const MeasurementTable& table, const ModelParameters& parameters) {
  NormalSums s;
  AddPairsToNormalSums(table, parameters, 1, s);
  return s;
}

// On an x86-64 machine with AVX2 the faster sums take all whole groups of four pairs; elsewhere
// this says why the tests below see the plain loop alone.
TEST(GatherNormalSumsBits, TheFasterSumsRunWhereTheMachineHasThem) {
  if (!HARTMANN_FIT_ACCELERATED) GTEST_SKIP() << "this build holds the plain sums only";
  const std::vector<float> values(12, 1.5f);
  NormalSums s;
  const std::int64_t added =
      accelerated::AddNormalSums(values.data(), values.data(), 11, 1.0, 2.0, 0.5, s);
  if (added == 0) GTEST_SKIP() << "this processor does not run AVX2; only the plain loop runs";
  EXPECT_EQ(added, 8);
}

MeasurementTable RandomTable(std::mt19937_64& random, std::int64_t count, bool wild, float x0) {
  MeasurementTable table;
  table.count = count;
  table.x.assign(static_cast<std::size_t>(count) + 1, 0.0f);
  table.n.assign(static_cast<std::size_t>(count) + 1, 0.0f);
  std::uniform_real_distribution<float> wavelength(380.0f, 1060.0f);
  std::normal_distribution<float> noise(0.0f, 2e-5f);
  const float specials[] = {0.0f,
                            -0.0f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0xFFC00000u),
                            x0,
                            1e-38f,
                            3e38f,
                            -1e-45f};
  for (std::int64_t i = 1; i <= count; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    table.x[slot] = wavelength(random);
    table.n[slot] = 1.5f + 3.0f / (table.x[slot] - 180.0f) + noise(random);
    if (wild && random() % 5 == 0) table.x[slot] = specials[random() % std::size(specials)];
    if (wild && random() % 5 == 0) table.n[slot] = specials[random() % std::size(specials)];
    if (wild && random() % 7 == 0)
      table.x[slot] = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
  }
  return table;
}

TEST(GatherNormalSumsBits, EqualToThePlainLoopOnRandomTables) {
  std::mt19937_64 random(5);
  struct Row {
    std::int64_t count;
    bool wild;
    ModelParameters parameters;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::bit_cast<float>(0xFFC00000u);
  const std::vector<Row> rows = {
      {0, false, {1.5f, 3.0f, 180.0f}},
      {1, false, {1.5f, 3.0f, 180.0f}},
      // Groups of four pairs, and one to three left over behind them.
      {2, false, {1.5f, 3.0f, 180.0f}},
      {4, true, {1.5f, 3.0f, 180.0f}},
      {6, true, {1.5f, 3.0f, 180.0f}},
      {7, false, {1.5f, 3.0f, 180.0f}},
      {255, false, {1.5f, 3.0f, 180.0f}},
      {256, false, {1.5f, 3.0f, 180.0f}},
      {257, false, {1.49f, 3.1f, 179.0f}},
      {100000, false, {1.5f, 3.0f, 180.0f}},
      {1000, true, {1.5f, 3.0f, 180.0f}},
      {1000, true, {1.5f, 0.0f, 180.0f}},
      {513, true, {nan, 3.0f, 180.0f}},
      {513, false, {1.5f, inf, 180.0f}},
      {513, false, {1.5f, 3.0f, -inf}},
      {513, false, {-0.0f, -3.0f, 1e30f}},
      {5000, true, {1.5f, 3e38f, 1e-40f}},
      {5000, true, {1.5f, 1e-40f, 500.0f}},
  };
  for (const Row& row : rows) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      SCOPED_TRACE("count " + std::to_string(row.count) + (row.wild ? ", wild" : "") + ", repeat " +
                   std::to_string(repeat));
      const MeasurementTable table = RandomTable(random, row.count, row.wild, row.parameters.x0);
      const std::vector<std::uint32_t> plain = Bits(PlainSums(table, row.parameters));
      EXPECT_EQ(Bits(GatherNormalSums(table, row.parameters)), plain);
      // The loop as the steps read, written once more apart from the program.
      EXPECT_EQ(Bits(GatherNormalSumsLiterally(table, row.parameters)), plain);
    }
  }
}

// A pair at the pole (x = x0) makes d zero; the sums turn infinite or NaN the same way.
TEST(GatherNormalSumsBits, PairAtThePoleGivesTheSameInfinitiesAndNaN) {
  MeasurementTable table;
  // Nine pairs: the pole among the first eight, which the faster sums take, and at the last.
  table.count = 9;
  table.x = {0.0f, 400.0f, 180.0f, 500.0f, 450.0f, 600.0f, 180.0f, 700.0f, 800.0f, 180.0f};
  table.n = {0.0f, 1.52f, 1.6f, 1.51f, 1.515f, 1.505f, 1.7f, 1.5f, 1.49f, 1.8f};
  for (const ModelParameters& parameters :
       {ModelParameters{1.5f, 3.0f, 180.0f}, ModelParameters{1.5f, -3.0f, 180.0f},
        ModelParameters{1.5f, 0.0f, 180.0f}}) {
    EXPECT_EQ(Bits(GatherNormalSums(table, parameters)), Bits(PlainSums(table, parameters)));
    EXPECT_EQ(Bits(GatherNormalSumsLiterally(table, parameters)),
              Bits(PlainSums(table, parameters)));
  }
}

}  // namespace
}  // namespace hartmann
