#include "accelerated/parallel_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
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

// The chunks cover [0, count) without gap or overlap, each chunk_size long but the last, and
// the results come back in chunk order whichever thread ran which chunk.
TEST(InFixedChunks, ChunksInOrderAndResultsInChunkOrder) {
  struct Row {
    std::size_t count;
    std::size_t chunk_size;
  };
  for (const Row row : {Row{0, 4}, Row{1, 4}, Row{4, 4}, Row{5, 4}, Row{1000, 7}, Row{65, 1},
                        Row{100000, 1 << 10}}) {
    SCOPED_TRACE(std::to_string(row.count) + " in chunks of " + std::to_string(row.chunk_size));
    const std::vector<Chunk> chunks =
        InFixedChunks(row.count, row.chunk_size, [](Chunk chunk) { return chunk; });
    ASSERT_EQ(chunks.size(), (row.count + row.chunk_size - 1) / row.chunk_size);
    std::size_t next = 0;
    for (std::size_t k = 0; k < chunks.size(); ++k) {
      EXPECT_EQ(chunks[k].index, k);
      EXPECT_EQ(chunks[k].begin, next);
      EXPECT_EQ(chunks[k].end, std::min(row.count, next + row.chunk_size));
      next = chunks[k].end;
    }
    EXPECT_EQ(next, row.count);
    std::vector<std::atomic<int>> calls(row.count);
    InFixedChunks(row.count, row.chunk_size, [&](Chunk chunk) {
      for (std::size_t i = chunk.begin; i < chunk.end; ++i) ++calls[i];
    });
    for (const std::atomic<int>& c : calls) ASSERT_EQ(c.load(), 1);
  }
}

}  // namespace
}  // namespace hartmann::accelerated
