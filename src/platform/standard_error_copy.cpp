#include "platform/standard_error_copy.h"

#include <mutex>

#include "platform/standard_streams.h"

namespace hartmann::platform {
namespace {

std::mutex copy_lock;
std::string* copy_target = nullptr;

}  // namespace

void CopyStandardErrorTo(std::string* copy) {
  const std::lock_guard<std::mutex> hold(copy_lock);
  copy_target = copy;
}

void KeepStandardErrorCopy(std::string_view bytes) {
  const std::lock_guard<std::mutex> hold(copy_lock);
  if (copy_target != nullptr) copy_target->append(bytes);
}

}  // namespace hartmann::platform
