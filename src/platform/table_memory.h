#pragma once

#include <cstddef>

namespace hartmann::platform {

// Tells the system that the bytes from data on, not yet touched, are about to be filled at
// once and then read in full by every iteration, so that it may give them large pages: far
// fewer page faults for a table of millions of pairs. Only advice; where the system has none
// to take, nothing happens.
void AdviseLargeTable(void* data, std::size_t bytes);

}  // namespace hartmann::platform
