#include <errno.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstddef>

#include "platform/posix/terminal.h"
#include "platform/standard_error_copy.h"
#include "platform/standard_streams.h"

namespace hartmann::platform {

void PrepareStandardStreams() {
  std::setlocale(LC_ALL, "");
  std::signal(SIGPIPE, SIG_IGN);
}

bool WriteStandardOutput(std::string_view bytes, std::u16string& reason) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      reason = wrote < 0 && errno != EPIPE ? WriteErrorText(errno) : u"";
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

void WriteStandardError(std::string_view bytes) {
  KeepStandardErrorCopy(bytes);
  WriteToStandardError(std::string(bytes));
}

}  // namespace hartmann::platform
