#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gtk/desktop_loader.h"
#include "platform/posix/program_module.h"
#include "platform/startup.h"

namespace hartmann::platform {
namespace {

const GtkDesktop* desktop = nullptr;

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The module stands beside the program in the build folder and in lib/hartmann-fit/ of an
// installed program.
const GtkDesktop* LoadDesktop() {
  const ProgramModule module = LoadProgramModule(
      "hartmann-fit-gtk.so", HARTMANN_FIT_GTK_MODULE_FROM_PROGRAM, kGtkDesktopEntry);
  if (module.entry != nullptr) return reinterpret_cast<GtkDesktopEntry>(module.entry)();
  std::fprintf(stderr, "Hinweis: keine GTK-Dialoge (%s), weiter im Terminal.\n",
               module.why.empty() ? "Modul hartmann-fit-gtk.so fehlt" : module.why.c_str());
  return nullptr;
}

}  // namespace

const GtkDesktop* LoadedDesktop() {
  return desktop;
}

// System error texts follow the user's language settings; numbers are read and written by
// locale-independent code. A reader of standard output that goes away makes the next write
// fail instead of ending the process unannounced. Without a display GTK is not even loaded,
// so a terminal session behaves, and starts, exactly as the terminal back end does.
void StartPlatform() {
  std::setlocale(LC_ALL, "");
  std::signal(SIGPIPE, SIG_IGN);
  if (!HasDisplay()) return;
  const GtkDesktop* loaded = LoadDesktop();
  if (loaded != nullptr && loaded->start()) desktop = loaded;
}

// The terminal is the console of the interactive program only; the dialogs are the same.
void StartDialogs() {
  StartPlatform();
}

}  // namespace hartmann::platform
