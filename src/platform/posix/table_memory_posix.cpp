#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/table_memory.h"

namespace hartmann::platform {

void AdviseLargeTable(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // Linux sets up the whole pages of the range writable in one call. A kernel older than 5.14
  // refuses the advice, which changes nothing but the number of faults. Large pages are not
  // asked for: on some machines their first faults took far longer than they saved.
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0 || bytes == 0) return;
  const auto page = static_cast<std::uintptr_t>(page_size);
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t last = (start + bytes) / page * page;
  if (last > first) {
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  }
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace hartmann::platform
