#pragma once

#include <string>
#include <string_view>

#include "formats/csv_dialect.h"
#include "platform/file_output.h"

namespace hartmann {

// Standard output through a buffer of whole characters. Once the output is lost, the rest is
// dropped. With file set (--output), the text goes to that file instead; with capture set,
// into that string (for tests).
// With german_csv set, the CSV rows are rewritten into the German spreadsheet's dialect on
// their way.
struct ReportOutput {
  std::string buffer;
  GermanCsv* german_csv = nullptr;
  bool lost = false;
  std::u16string reason;  // why it was lost, in the system's words (empty: the reader left)
  platform::FileReplacement* file = nullptr;
  std::string* capture = nullptr;
};

// Appends text (whole UTF-8 characters); writes the buffer out once it has grown large.
void Emit(ReportOutput& out, std::string_view text);

// Writes out what the buffer holds. False when the output is lost.
bool FlushOutput(ReportOutput& out);

}  // namespace hartmann
