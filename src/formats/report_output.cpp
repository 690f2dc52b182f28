#include "formats/report_output.h"

#include <cstddef>

#include "platform/standard_streams.h"

namespace hartmann {
namespace {

constexpr std::size_t kFlushSize = 1 << 16;

}  // namespace

void Emit(ReportOutput& out, std::string_view text) {
  if (out.lost) return;
  if (out.german_csv != nullptr) {
    out.german_csv->Rewrite(text, out.buffer);
  } else {
    out.buffer.append(text);
  }
  if (out.buffer.size() >= kFlushSize) FlushOutput(out);
}

bool FlushOutput(ReportOutput& out) {
  if (out.lost) return false;
  if (out.capture != nullptr) {
    out.capture->append(out.buffer);
  } else if (out.file != nullptr) {
    if (!out.buffer.empty() && !platform::WriteFileReplacement(*out.file, out.buffer, out.reason)) {
      out.lost = true;
    }
  } else if (!out.buffer.empty() && !platform::WriteStandardOutput(out.buffer, out.reason)) {
    out.lost = true;
  }
  out.buffer.clear();
  return !out.lost;
}

}  // namespace hartmann
