#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>

#include "platform/file_error_words.h"
#include "platform/file_output.h"
#include "platform/posix/terminal.h"
#include "platform/posix/utf8_text.h"

namespace hartmann::platform {

bool WriteWholeFile(const std::u16string& path, std::string_view bytes, std::u16string& reason) {
  const std::string name = ToSystemText(path);
  if (name.empty() || name.find('\0') != std::string::npos) {
    reason = file_error_words::kInvalidName;
    return false;
  }
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = WriteErrorText(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      reason = WriteErrorText(wrote < 0 ? errno : ENOSPC);
      close(fd);
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // Some file systems report a failed write only when the file is closed.
  if (close(fd) != 0) {
    reason = WriteErrorText(errno);
    return false;
  }
  return true;
}

}  // namespace hartmann::platform
