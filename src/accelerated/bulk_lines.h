#pragma once

#include <cstddef>
#include <cstdint>

#ifndef HARTMANN_FIT_ACCELERATED
#error "HARTMANN_FIT_ACCELERATED must be defined (0 or 1) by the build"
#endif

namespace hartmann::accelerated {

// Lines taken at once from the start of a span of bytes: how many, and how many bytes they
// take with their line ends. Nothing taken: both 0.
struct BulkLines {
  std::int64_t lines = 0;
  std::size_t bytes = 0;
};

}  // namespace hartmann::accelerated
