#pragma once

#include <string>
#include <vector>

namespace hartmann::platform {

enum class BoxIcon { kNone, kError, kInformation };

// What the GTK module gives the program. The program loads the module only where a display
// is there, so that a terminal session never loads GTK and its libraries.
struct GtkDesktop {
  // Brings GTK up on the display; false when it cannot.
  bool (*start)();
  std::u16string (*choose_data_file)(const std::u16string& title,
                                     const std::u16string& default_file,
                                     const std::u16string& filter);
  // One or more files, for the report on the desktop.
  std::vector<std::u16string> (*choose_data_files)(const std::u16string& title,
                                                   const std::u16string& filter);
  // A modal box with one OK button and the given icon.
  void (*show_box)(BoxIcon icon, const std::u16string& title, const std::u16string& text);
};

// The module's one entry, looked up by this name.
inline constexpr char kGtkDesktopEntry[] = "hartmann_fit_gtk_desktop";
using GtkDesktopEntry = const GtkDesktop* (*)();

}  // namespace hartmann::platform
