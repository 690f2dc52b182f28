#include <clocale>
#include <csignal>

#include "platform/startup.h"

namespace hartmann::platform {

// System error texts follow the user's language settings; numbers are read and written by
// locale-independent code. A reader of standard output that goes away makes the next write
// fail instead of ending the process unannounced.
void StartPlatform() {
  std::setlocale(LC_ALL, "");
  std::signal(SIGPIPE, SIG_IGN);
}

void StartDialogs() {
  StartPlatform();
}

}  // namespace hartmann::platform
