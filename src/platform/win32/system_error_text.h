#pragma once

#include <string>

namespace hartmann::platform {

// The system's own text for an error code of GetLastError, without its trailing line end.
std::u16string SystemErrorText(unsigned long error);

// Why a file cannot be read (ReadErrorText) or a file or stream written (WriteErrorText): the
// program's words (platform/file_error_words.h) for the common causes, the system's text for
// the rest.
std::u16string ReadErrorText(unsigned long error);
std::u16string WriteErrorText(unsigned long error);

// Whether the name is a folder's. CreateFileW gives ERROR_ACCESS_DENIED for a folder as for a
// file without permission; the callers ask this to tell the two apart.
bool IsFolder(const std::wstring& name);

}  // namespace hartmann::platform
