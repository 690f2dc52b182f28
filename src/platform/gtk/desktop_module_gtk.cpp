// The GTK module's entry. The module is built with hidden symbols; only this one is seen.
#include <gtk/gtk.h>

#include "platform/gtk/gtk_desktop.h"
#include "platform/gtk/gtk_session.h"

namespace hartmann::platform {
namespace {

bool StartGtk() {
  // The program name ties the windows to the desktop entry hartmann-fit.desktop.
  g_set_prgname("hartmann-fit");
  return gtk_init_check(nullptr, nullptr) != FALSE;
}

const GtkDesktop kDesktop = {StartGtk, ChooseDataFileWithGtk, ChooseDataFilesWithGtk,
                             ShowBoxWithGtk};

}  // namespace
}  // namespace hartmann::platform

extern "C" __attribute__((visibility("default"))) const hartmann::platform::GtkDesktop*
hartmann_fit_gtk_desktop() {
  return &hartmann::platform::kDesktop;
}
