#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hartmann::testing {

// A file as one open of it finds it. Linking memory_file_access.cpp into a test program puts
// these files in place of the system's: the reader above sees the same calls and buffering.
struct MemoryFileVersion {
  bool exists = true;  // false: the open fails, as for a file that has vanished
  std::string bytes;
  std::int64_t read_error_at = -1;  // a read that reaches this offset fails instead
  std::size_t chunk = 4096;         // the most bytes one read brings (a slow device brings less)
};

// Open number k of the path finds versions[k], the last version for every later open.
void SetMemoryFile(const std::u16string& path, std::vector<MemoryFileVersion> versions);
void ClearMemoryFiles();

// How often the path was opened, and how many opened files are not yet closed.
int MemoryFileOpenCount(const std::u16string& path);
int OpenMemoryFileCount();

inline constexpr char16_t kVanishedReason[] = u"Datei verschwunden";
inline constexpr char16_t kReadErrorReason[] = u"Lesefehler";

}  // namespace hartmann::testing
