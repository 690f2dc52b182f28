#pragma once

#include <cstdint>
#include <functional>

namespace hartmann::accelerated {

#if HARTMANN_FIT_ACCELERATED
// Calls work(k) once for each k from 0 to count - 1, on as many threads as the processor has
// (at most count). Which thread takes which k is left open: each k's work must stand alone.
void ForEachChunk(std::int64_t count, const std::function<void(std::int64_t)>& work);
#else
inline void ForEachChunk(std::int64_t count, const std::function<void(std::int64_t)>& work) {
  for (std::int64_t k = 0; k < count; ++k) work(k);
}
#endif

}  // namespace hartmann::accelerated
