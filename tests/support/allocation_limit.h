#pragma once

#include <cstddef>

namespace hartmann::testing {

// Linking allocation_limit.cpp into a test program replaces the global operator new: an
// allocation larger than the limit set here fails with std::bad_alloc, as when memory runs out.
void SetLargestAllocation(std::size_t bytes);

}  // namespace hartmann::testing
