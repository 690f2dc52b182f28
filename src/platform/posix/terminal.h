#pragma once

#include <cstddef>
#include <string>

namespace hartmann::platform {

// Reads one line of standard input; LF, CR LF or a lone CR ends it. The line's bytes go to
// line unless it is null, at most limit of them: the rest of a longer line is read and
// dropped, and too_long tells so. Gives false when the input ends before a line end; what
// came before the end is still in line.
bool ReadInputLine(std::string* line, std::size_t limit = 0, bool* too_long = nullptr);

// Writes text to standard error; a standard error that is gone is ignored.
void WriteToStandardError(const std::string& text);

// The system's text for an error number.
std::u16string SystemErrorText(int error_number);

// Why a file cannot be read (ReadErrorText) or a file or stream written (WriteErrorText): the
// program's words (platform/file_error_words.h) for the common causes, the system's text for
// the rest.
std::u16string ReadErrorText(int error_number);
std::u16string WriteErrorText(int error_number);

}  // namespace hartmann::platform
