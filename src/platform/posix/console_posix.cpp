#include <errno.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "platform/console.h"
#include "platform/posix/terminal.h"
#include "platform/posix/utf8_text.h"

namespace hartmann::platform {
namespace {

bool output_lost = false;

}  // namespace

// The console is standard output: UTF-8 text and a LF per line, written through at once.
bool PrintLine(const std::u16string& text) {
  if (output_lost) return false;
  std::string bytes = ToSystemText(text);
  bytes.push_back('\n');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      output_lost = true;
      // A reader that went away (EPIPE) is an ordinary end; anything else is worth saying.
      if (wrote < 0 && errno != EPIPE) {
        WriteToStandardError(
            ToSystemText(u"Die Ausgabe kann nicht geschrieben werden: " + WriteErrorText(errno)) +
            "\n");
      }
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// End of input is the terminal's way of closing the console.
bool WaitForEnter() {
  return ReadInputLine(nullptr);
}

}  // namespace hartmann::platform
