#pragma once

#include "platform/gtk/gtk_desktop.h"

namespace hartmann::platform {

// The GTK module when start-up found a display, loaded it and brought GTK up; null otherwise,
// and then the terminal stand-ins serve.
const GtkDesktop* LoadedDesktop();

}  // namespace hartmann::platform
