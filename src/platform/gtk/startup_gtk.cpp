#include <gtk/gtk.h>

#include <clocale>
#include <csignal>
#include <cstdlib>

#include "platform/gtk/gtk_session.h"
#include "platform/startup.h"

namespace hartmann::platform {
namespace {

bool gtk_up = false;

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

bool GtkIsUp() {
  return gtk_up;
}

// System error texts follow the user's language settings; numbers are read and written by
// locale-independent code. A reader of standard output that goes away makes the next write
// fail instead of ending the process unannounced. Without a display GTK is not even tried,
// so a terminal session behaves exactly as the terminal back end does.
void StartPlatform() {
  std::setlocale(LC_ALL, "");
  std::signal(SIGPIPE, SIG_IGN);
  if (!HasDisplay()) return;
  // The program name ties the windows to the desktop entry hartmann-fit.desktop.
  g_set_prgname("hartmann-fit");
  gtk_up = gtk_init_check(nullptr, nullptr) != FALSE;
}

}  // namespace hartmann::platform
