#include "accelerated/parallel_chunks.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace hartmann::accelerated {

void ForEachChunk(std::int64_t count, const std::function<void(std::int64_t)>& work) {
  const auto cores = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
  const std::int64_t threads = std::min(cores, count);
  if (threads <= 1) {
    for (std::int64_t k = 0; k < count; ++k) work(k);
    return;
  }
  std::atomic<std::int64_t> next{0};
  const auto run = [&] {
    for (std::int64_t k = next++; k < count; k = next++) work(k);
  };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(threads - 1));
  for (std::int64_t t = 1; t < threads; ++t) helpers.emplace_back(run);
  run();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace hartmann::accelerated
