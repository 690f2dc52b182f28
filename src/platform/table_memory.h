#pragma once

#include <cstddef>

namespace hartmann::platform {

// Tells the system that the bytes from data on, not yet touched, are about to be filled in
// full at once, so that it may set up all their pages in one go instead of taking a page fault
// for each (tens of thousands for a table of millions of pairs). Only advice; where the system
// has none to take, nothing happens.
void AdviseLargeTable(void* data, std::size_t bytes);

// The same for a table that one thread sets up in one call and fills at once (the interactive
// program's): where the system has large pages to give, it is asked for them as well, which
// sets up the pages of a table of millions of pairs in a fraction of the time. Not for a table
// set up in pieces side by side, whose pieces would split the large pages.
void AdviseLargeTableOfOneThread(void* data, std::size_t bytes);

}  // namespace hartmann::platform
