#pragma once

#include <string>
#include <string_view>

namespace hartmann::platform {

// Prepares standard output and standard error for a run without console window or dialogs
// (the report): a reader that goes away makes the next write fail instead of ending the
// process, and system error texts follow the user's language.
void PrepareStandardStreams();

// Writes UTF-8 bytes to standard output. False when it takes no more; the reason is then in
// the system's words, or empty when the reader went away (a closed pipe).
bool WriteStandardOutput(std::string_view bytes, std::u16string& reason);

// Writes UTF-8 bytes to standard error; a standard error that is gone is ignored.
void WriteStandardError(std::string_view bytes);

// From now on everything written to standard error is also appended to *copy; null ends it.
// The report on the desktop shows in a box what it says there, where nobody reads it.
void CopyStandardErrorTo(std::string* copy);

}  // namespace hartmann::platform
