#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace hartmann::accelerated {

#if HARTMANN_FIT_ACCELERATED
// Calls work(k) once for each k from 0 to count - 1, on as many threads as the processor has
// (at most count). Which thread takes which k is left open: each k's work must stand alone.
// The code outside this room goes through InFixedChunks.
void ForEachChunk(std::int64_t count, const std::function<void(std::int64_t)>& work);
#else
inline void ForEachChunk(std::int64_t count, const std::function<void(std::int64_t)>& work) {
  for (std::int64_t k = 0; k < count; ++k) work(k);
}
#endif

// One of the fixed chunks of [0, count): its place among them and its items [begin, end).
struct Chunk {
  std::size_t index = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Splits [0, count) into chunks of chunk_size items (the last may be shorter), runs
// work(chunk) for each on the cores and gives back what each gave, in chunk order (nothing
// for work that gives nothing). The chunks depend on count and chunk_size alone, so results
// joined in chunk order have the same bits for any number of threads.
template <typename Work>
auto InFixedChunks(std::size_t count, std::size_t chunk_size, Work&& work) {
  const std::size_t chunks = (count + chunk_size - 1) / chunk_size;
  const auto chunk = [count, chunk_size](std::int64_t k) {
    const auto index = static_cast<std::size_t>(k);
    const std::size_t begin = index * chunk_size;
    return Chunk{index, begin, std::min(count, begin + chunk_size)};
  };
  using Result = std::invoke_result_t<Work&, Chunk>;
  if constexpr (std::is_void_v<Result>) {
    ForEachChunk(static_cast<std::int64_t>(chunks), [&](std::int64_t k) { work(chunk(k)); });
  } else {
    std::vector<Result> results(chunks);
    ForEachChunk(static_cast<std::int64_t>(chunks),
                 [&](std::int64_t k) { results[static_cast<std::size_t>(k)] = work(chunk(k)); });
    return results;
  }
}

}  // namespace hartmann::accelerated
