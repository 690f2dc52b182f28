#include "platform/posix/terminal.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <array>
#include <cstddef>

#include "platform/file_error_words.h"
#include "platform/posix/utf8_text.h"

namespace hartmann::platform {
namespace {

// Standard input is read through one buffer for the file choice and every Enter, so bytes
// read beyond a line end wait for the next line.
struct InputBuffer {
  std::array<char, 4096> bytes{};
  std::size_t size = 0;
  std::size_t next = 0;
  bool ended = false;
  bool skip_line_feed = false;  // the last line ended in CR: a LF right after it belongs to it
};

InputBuffer input;

bool TakeInputByte(char& byte) {
  for (;;) {
    if (input.next < input.size) {
      byte = input.bytes[input.next++];
      if (input.skip_line_feed) {
        input.skip_line_feed = false;
        if (byte == '\n') continue;
      }
      return true;
    }
    if (input.ended) return false;
    const ssize_t got = read(STDIN_FILENO, input.bytes.data(), input.bytes.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // End of input, or an input that cannot be read: both end it for good.
      input.ended = true;
      return false;
    }
    input.size = static_cast<std::size_t>(got);
    input.next = 0;
  }
}

}  // namespace

bool ReadInputLine(std::string* line, std::size_t limit, bool* too_long) {
  if (line != nullptr) line->clear();
  if (too_long != nullptr) *too_long = false;
  char byte = 0;
  while (TakeInputByte(byte)) {
    if (byte == '\n') return true;
    if (byte == '\r') {
      // The LF of a CR LF is dropped when the next byte is read, so nothing blocks here.
      input.skip_line_feed = true;
      return true;
    }
    if (line == nullptr) continue;
    if (line->size() < limit) {
      line->push_back(byte);
    } else if (too_long != nullptr) {
      *too_long = true;
    }
  }
  return false;
}

void WriteToStandardError(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

std::u16string SystemErrorText(int error_number) {
  return FromSystemText(strerror(error_number));
}

std::u16string ReadErrorText(int error_number) {
  namespace words = file_error_words;
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:  // a name on the way is a file, not a folder
      return words::kNoSuchFile;
    case EISDIR:
      return words::kFolder;
    case EACCES:
    case EPERM:
      return words::kNoReadPermission;
    case EFBIG:
    case EOVERFLOW:
      return words::kTooLarge;
    default:
      return SystemErrorText(error_number);
  }
}

std::u16string WriteErrorText(int error_number) {
  namespace words = file_error_words;
  switch (error_number) {
    case ENOENT:  // the file is created, so it is a folder on the way that is missing
    case ENOTDIR:
      return words::kNoSuchFolder;
    case EISDIR:
      return words::kFolder;
    case EACCES:
    case EPERM:
      return words::kNoWritePermission;
    case EROFS:
      return words::kWriteProtected;
    case ENOSPC:
    case EDQUOT:
      return words::kDiskFull;
    case EFBIG:
      return words::kTooLarge;
    default:
      return SystemErrorText(error_number);
  }
}

}  // namespace hartmann::platform
