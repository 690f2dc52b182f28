#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/table_memory.h"

namespace hartmann::platform {

void AdviseLargeTable(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Transparent huge pages are given only to whole pages the advice covers; a refusal (a
  // kernel without them) changes nothing but the number of faults.
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0 || bytes == 0) return;
  const auto page = static_cast<std::uintptr_t>(page_size);
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t last = (start + bytes) / page * page;
  if (last > first) {
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace hartmann::platform
