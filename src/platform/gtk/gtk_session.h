#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/gtk_desktop.h"

namespace hartmann::platform {

// The window of this process that has the focus, as the owner of the next dialog; null when
// none of its windows has it (the terminal that is the console belongs to another process).
// The dialogs are modal, so while one is up the program's other windows take no input.
GtkWindow* FindFocusedOwnWindow();

// Handles what is still queued, so that a window just closed is really gone from the screen.
void SettlePendingEvents();

// The GTK dialogs of the module; the program calls them only when GTK came up.
std::u16string ChooseDataFileWithGtk(const std::u16string& title,
                                     const std::u16string& default_file,
                                     const std::u16string& filter);
std::vector<std::u16string> ChooseDataFilesWithGtk(const std::u16string& title,
                                                   const std::u16string& filter);
void ShowBoxWithGtk(BoxIcon icon, const std::u16string& title, const std::u16string& text);

// GTK shows only valid UTF-8: bytes of a file name that are not are shown as U+FFFD.
std::string ToDisplayText(const std::u16string& text);

}  // namespace hartmann::platform
