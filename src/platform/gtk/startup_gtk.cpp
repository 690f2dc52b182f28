#include <dlfcn.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gtk/desktop_loader.h"
#include "platform/startup.h"

namespace hartmann::platform {
namespace {

const GtkDesktop* desktop = nullptr;

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The folder of the running program, from the system's own link to it (never from the
// environment or the current folder); empty when it cannot be told.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t size = readlink("/proc/self/exe", path.data(), path.size());
  if (size <= 0 || static_cast<std::size_t>(size) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(size));
  return path.substr(0, path.rfind('/') + 1);
}

// The module stands beside the program in the build folder and in lib/hartmann-fit/ of an
// installed program.
const GtkDesktop* LoadDesktop() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return nullptr;
  std::string why;
  for (const char* place : {"hartmann-fit-gtk.so", HARTMANN_FIT_GTK_MODULE_FROM_PROGRAM}) {
    const std::string module = folder + place;
    if (access(module.c_str(), F_OK) != 0) continue;
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* error = dlerror();
      why = error != nullptr ? error : module;
      continue;
    }
    if (auto entry = reinterpret_cast<GtkDesktopEntry>(dlsym(handle, kGtkDesktopEntry))) {
      return entry();
    }
    const char* error = dlerror();
    why = error != nullptr ? error : module;
    dlclose(handle);
  }
  std::fprintf(stderr, "Hinweis: keine GTK-Dialoge (%s), weiter im Terminal.\n",
               why.empty() ? "Modul hartmann-fit-gtk.so fehlt" : why.c_str());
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
