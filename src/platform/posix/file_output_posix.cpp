#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "platform/file_error_words.h"
#include "platform/file_output.h"
#include "platform/posix/terminal.h"
#include "platform/posix/utf8_text.h"

namespace hartmann::platform {
namespace {

bool WriteAll(int fd, std::string_view bytes, std::u16string& reason) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      reason = WriteErrorText(wrote < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool UsableName(const std::string& name, std::u16string& reason) {
  if (name.empty() || name.find('\0') != std::string::npos) {
    reason = file_error_words::kInvalidName;
    return false;
  }
  return true;
}

}  // namespace

bool WriteWholeFile(const std::u16string& path, std::string_view bytes, std::u16string& reason) {
  const std::string name = ToSystemText(path);
  if (!UsableName(name, reason)) return false;
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = WriteErrorText(errno);
    return false;
  }
  if (!WriteAll(fd, bytes, reason)) {
    close(fd);
    return false;
  }
  // Some file systems report a failed write only when the file is closed.
  if (close(fd) != 0) {
    reason = WriteErrorText(errno);
    return false;
  }
  return true;
}

bool BeginFileReplacement(const std::u16string& path, FileReplacement& file,
                          std::u16string& reason) {
  file = FileReplacement{};
  std::string name = ToSystemText(path);
  if (!UsableName(name, reason)) return false;
  struct stat status {};
  if (stat(name.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      reason = file_error_words::kFolder;
      return false;
    }
    if (!S_ISREG(status.st_mode)) {
      // A device or a pipe (/dev/stdout, a FIFO) is written to as it is: a rename would put a
      // plain file in the place of the device.
      const int fd = open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) {
        reason = WriteErrorText(errno);
        return false;
      }
      file.path = path;
      file.handle = fd;
      return true;
    }
    // A link to a file: the file it names is replaced, the link stays.
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved) != nullptr) name = resolved;
  }
  if (!name.empty() && name.back() == '/') {
    reason = file_error_words::kFolder;
    return false;
  }
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = folder + "." + base + "." + std::to_string(getpid()) + "-" +
                                  std::to_string(attempt) + ".tmp";
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      reason = WriteErrorText(errno);
      return false;
    }
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    if (stat(name.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
    file.path = FromSystemText(name);
    file.temporary = FromSystemText(temporary);
    file.handle = fd;
    return true;
  }
  reason = WriteErrorText(EEXIST);
  return false;
}

bool WriteFileReplacement(FileReplacement& file, std::string_view bytes, std::u16string& reason) {
  return WriteAll(static_cast<int>(file.handle), bytes, reason);
}

bool FinishFileReplacement(FileReplacement& file, std::u16string& reason) {
  const int fd = static_cast<int>(file.handle);
  file.handle = -1;
  if (file.temporary.empty()) {
    if (close(fd) == 0) return true;
    reason = WriteErrorText(errno);
    return false;
  }
  const std::string temporary = ToSystemText(file.temporary);
  // On the disk before the name points to it, so that a crash leaves the old file or the new
  // one; some file systems report a failed write only when the file is closed.
  bool ok = fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temporary.c_str(), ToSystemText(file.path).c_str()) == 0;
  if (!ok) {
    reason = WriteErrorText(errno);
    unlink(temporary.c_str());
  }
  return ok;
}

void AbandonFileReplacement(FileReplacement& file) {
  if (file.handle < 0) return;
  close(static_cast<int>(file.handle));
  file.handle = -1;
  if (!file.temporary.empty()) unlink(ToSystemText(file.temporary).c_str());
}

namespace {

bool IsFolder(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool MakeFolders(const std::u16string& path, std::u16string& reason) {
  const std::string name = ToSystemText(path);
  if (name.empty() || name.find('\0') != std::string::npos) {
    reason = file_error_words::kInvalidName;
    return false;
  }
  // Each folder on the way, then the folder itself; "a//b/" makes a and a/b.
  for (std::size_t end = name.find('/', 1);; end = name.find('/', end + 1)) {
    const std::string part = name.substr(0, end);
    if (end == std::string::npos || (part.back() != '/' && end > 0)) {
      const int error = mkdir(part.c_str(), 0777) == 0 ? 0 : errno;
      if (error != 0 && !(error == EEXIST && IsFolder(part))) {
        reason = error == EEXIST || error == ENOTDIR
                     ? u"„" + FromSystemText(part) + u"“ ist eine Datei, kein Ordner"
                     : WriteErrorText(error);
        return false;
      }
    }
    if (end == std::string::npos) return true;
  }
}

}  // namespace hartmann::platform
