#pragma once

#include <cstddef>

namespace hartmann::platform {

// Tells the system that the bytes from data on, not yet touched, are about to be filled in
// full at once, so that it may set up all their pages in one go instead of taking a page fault
// for each (tens of thousands for a table of millions of pairs). Only advice; where the system
// has none to take, nothing happens.
void AdviseLargeTable(void* data, std::size_t bytes);

}  // namespace hartmann::platform
