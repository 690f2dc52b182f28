#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/table_memory.h"

namespace hartmann::platform {

namespace {

// The whole pages of the range, set up writable in one call. A kernel older than 5.14 refuses
// the advice, which changes nothing but the number of faults.
void PopulatePages(void* data, std::size_t bytes, bool large_pages) {
#ifdef MADV_POPULATE_WRITE
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0 || bytes == 0) return;
  const auto page = static_cast<std::uintptr_t>(page_size);
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t last = (start + bytes) / page * page;
  if (last <= first) return;
  if (large_pages) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
  (void)large_pages;
#endif
}

}  // namespace

// The report's table is set up in pieces on all cores; large pages made that slower (each
// piece's first fault sets up and clears a whole large page).
void AdviseLargeTable(void* data, std::size_t bytes) {
  PopulatePages(data, bytes, false);
}

// One thread, one call: 10^7 pairs' 80 MB are set up in less than half the time of ordinary
// pages (bench/README.md); where the system keeps no large pages the advice is declined.
void AdviseLargeTableOfOneThread(void* data, std::size_t bytes) {
  PopulatePages(data, bytes, true);
}

}  // namespace hartmann::platform
