#pragma once

#include <new>
#include <string>
#include <utility>

#include "measurements/text_reader.h"

namespace hartmann {

// What a load tells its caller: a file that could not be read leaves a reason for the user.
struct LoadStatus {
  bool ok = true;
  std::u16string reason;
};

inline LoadStatus LoadFailure(std::u16string reason) {
  return LoadStatus{false, std::move(reason)};
}

// Closes the reader at the end of a pass. A read error, or bytes that are no text (where the
// reader checks them), and the pass read no file.
LoadStatus FinishPass(TextReader& reader);

// Runs load with what it fills cleared before (clear), and clears it again when the load
// fails or runs out of memory (a huge line, too many lines): a file that is refused leaves
// nothing behind, and its reader is closed.
template <typename Load, typename Clear>
LoadStatus LoadOrNothing(Load&& load, Clear&& clear) {
  clear();
  LoadStatus status;
  try {
    status = load();
  } catch (const std::bad_alloc&) {
    status = LoadFailure(u"nicht genug Arbeitsspeicher");
  }
  if (!status.ok) clear();
  return status;
}

}  // namespace hartmann
