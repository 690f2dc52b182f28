#include "accelerated/parallel_chunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace hartmann::accelerated {
namespace {

// The helper threads are kept from one call to the next: every call must still give each k
// to exactly one call of its work, however many rounds came before and however few chunks
// the round has.
TEST(ForEachChunk, EveryChunkOnceInRoundAfterRound) {
  for (const std::int64_t count : {0, 1, 2, 3, 15, 16, 17, 100, 1000}) {
    SCOPED_TRACE(count);
    for (int round = 0; round < 50; ++round) {
      std::vector<std::atomic<int>> calls(static_cast<std::size_t>(count));
      ForEachChunk(count, [&](std::int64_t k) { ++calls[static_cast<std::size_t>(k)]; });
      for (const std::atomic<int>& c : calls) ASSERT_EQ(c.load(), 1);
    }
  }
}

// Work that hands out work of its own, and two threads handing out work at once: each inner
// call runs to its end too (alone on its thread where the helpers are taken).
TEST(ForEachChunk, CallsFromWorkAndFromTwoThreadsEnd) {
  std::atomic<std::int64_t> inner{0};
  ForEachChunk(8, [&](std::int64_t) { ForEachChunk(10, [&](std::int64_t k) { inner += k; }); });
  EXPECT_EQ(inner.load(), 8 * 45);

  std::atomic<std::int64_t> sums[2] = {0, 0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 2; ++t) {
    callers.emplace_back([&sums, t] {
      for (int round = 0; round < 200; ++round) {
        ForEachChunk(64, [&](std::int64_t k) { sums[t] += k; });
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(sums[0].load(), 200 * 2016);
  EXPECT_EQ(sums[1].load(), 200 * 2016);
}

}  // namespace
}  // namespace hartmann::accelerated
