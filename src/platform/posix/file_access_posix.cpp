#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_access.h"
#include "platform/file_error_words.h"
#include "platform/posix/terminal.h"
#include "platform/posix/utf8_text.h"

namespace hartmann::platform {

namespace words = file_error_words;

FileHandle OpenDataFile(const std::u16string& path, std::u16string& reason) {
  const std::string name = ToSystemText(path);
  if (name.empty() || name.find('\0') != std::string::npos) {
    reason = words::kInvalidName;
    return kNoFile;
  }
  // Non-blocking, so that a named pipe without a writer cannot hold the open; only regular
  // files are data files.
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A socket or a device without its driver cannot even be opened; the user is better
    // told what it is than "No such device or address".
    struct stat status {};
    const bool special =
        stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
    reason = special ? std::u16string(words::kNotRegular) : ReadErrorText(error);
    return kNoFile;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    reason = ReadErrorText(errno);
    close(fd);
    return kNoFile;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = S_ISDIR(status.st_mode) ? words::kFolder : words::kNotRegular;
    close(fd);
    return kNoFile;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::int64_t ReadDataFile(FileHandle file, unsigned char* buffer, std::size_t size,
                          std::u16string& reason) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(file), buffer, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    reason = ReadErrorText(errno);
    return -1;
  }
}

std::int64_t DataFileSize(FileHandle file) {
  struct stat status {};
  if (fstat(static_cast<int>(file), &status) != 0) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

void CloseDataFile(FileHandle file) {
  close(static_cast<int>(file));
}

}  // namespace hartmann::platform
