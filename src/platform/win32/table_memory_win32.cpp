#include "platform/table_memory.h"

namespace hartmann::platform {

// Large pages on Windows need a right that a desktop user does not hold; ordinary pages it is.
void AdviseLargeTable(void*, std::size_t) {}
void AdviseLargeTableOfOneThread(void*, std::size_t) {}

}  // namespace hartmann::platform
