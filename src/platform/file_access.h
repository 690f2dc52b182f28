#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hartmann::platform {

// A system file handle held as an integer: a descriptor or a HANDLE.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Opens an existing regular file for reading only. On failure gives kNoFile and the reason:
// the program's words for the common ones (file_error_words.h), the system's for the rest.
FileHandle OpenDataFile(const std::u16string& path, std::u16string& reason);

// Reads up to size bytes. Gives the number read, 0 at the end of the file, or -1 on a read
// error with its reason.
std::int64_t ReadDataFile(FileHandle file, unsigned char* buffer, std::size_t size,
                          std::u16string& reason);

// The size of the open file in bytes, or -1 where the system does not tell it. Only a guess
// of what the reads will bring: the file may change while it is read.
std::int64_t DataFileSize(FileHandle file);

void CloseDataFile(FileHandle file);

}  // namespace hartmann::platform
