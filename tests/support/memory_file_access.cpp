#include "memory_file_access.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/file_access.h"

namespace hartmann {
namespace {

struct MemoryFile {
  std::vector<testing::MemoryFileVersion> versions;
  int opens = 0;
};

struct OpenFile {
  testing::MemoryFileVersion version;
  std::size_t position = 0;
  bool open = false;
};

std::map<std::u16string, MemoryFile>& Files() {
  static std::map<std::u16string, MemoryFile> files;
  return files;
}

std::vector<OpenFile>& OpenFiles() {
  static std::vector<OpenFile> open_files;
  return open_files;
}

}  // namespace

namespace testing {

void SetMemoryFile(const std::u16string& path, std::vector<MemoryFileVersion> versions) {
  Files()[path] = MemoryFile{std::move(versions), 0};
}

void ClearMemoryFiles() {
  Files().clear();
  OpenFiles().clear();
}

int MemoryFileOpenCount(const std::u16string& path) {
  const auto found = Files().find(path);
  return found == Files().end() ? 0 : found->second.opens;
}

int OpenMemoryFileCount() {
  return static_cast<int>(std::count_if(OpenFiles().begin(), OpenFiles().end(),
                                        [](const OpenFile& file) { return file.open; }));
}

}  // namespace testing

namespace platform {

FileHandle OpenDataFile(const std::u16string& path, std::u16string& reason) {
  const auto found = Files().find(path);
  if (found == Files().end() || found->second.versions.empty()) {
    reason = testing::kVanishedReason;
    return kNoFile;
  }
  MemoryFile& file = found->second;
  const std::size_t k = std::min(static_cast<std::size_t>(file.opens), file.versions.size() - 1);
  ++file.opens;
  if (!file.versions[k].exists) {
    reason = testing::kVanishedReason;
    return kNoFile;
  }
  OpenFiles().push_back(OpenFile{file.versions[k], 0, true});
  return static_cast<FileHandle>(OpenFiles().size() - 1);
}

std::int64_t ReadDataFile(FileHandle handle, unsigned char* buffer, std::size_t size,
                          std::u16string& reason) {
  OpenFile& file = OpenFiles().at(static_cast<std::size_t>(handle));
  if (!file.open) {
    reason = u"Datei ist nicht offen";
    return -1;
  }
  const std::string& bytes = file.version.bytes;
  std::size_t take = std::min({size, file.version.chunk, bytes.size() - file.position});
  const std::int64_t error_at = file.version.read_error_at;
  if (error_at >= 0 && static_cast<std::int64_t>(file.position + take) >= error_at &&
      static_cast<std::int64_t>(file.position) <= error_at) {
    reason = testing::kReadErrorReason;
    return -1;
  }
  if (take > 0) std::memcpy(buffer, bytes.data() + file.position, take);
  file.position += take;
  return static_cast<std::int64_t>(take);
}

std::int64_t DataFileSize(FileHandle handle) {
  return static_cast<std::int64_t>(
      OpenFiles().at(static_cast<std::size_t>(handle)).version.bytes.size());
}

void CloseDataFile(FileHandle handle) {
  OpenFiles().at(static_cast<std::size_t>(handle)).open = false;
}

}  // namespace platform
}  // namespace hartmann
