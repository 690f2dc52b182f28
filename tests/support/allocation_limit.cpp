#include "allocation_limit.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::size_t g_largest_allocation = std::numeric_limits<std::size_t>::max();

}  // namespace

namespace hartmann::testing {

void SetLargestAllocation(std::size_t bytes) {
  g_largest_allocation = bytes;
}

}  // namespace hartmann::testing

void* operator new(std::size_t size) {
  if (size <= g_largest_allocation) {
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
