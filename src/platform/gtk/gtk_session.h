#pragma once

#include <gtk/gtk.h>

#include <string>

namespace hartmann::platform {

// True when start-up found a display and GTK came up; otherwise the terminal stand-ins serve.
bool GtkIsUp();

// The window of this process that has the focus, as the owner of the next dialog; null when
// none of its windows has it (the terminal that is the console belongs to another process).
// The dialogs are modal, so while one is up the program's other windows take no input.
GtkWindow* FindFocusedOwnWindow();

// Handles what is still queued, so that a window just closed is really gone from the screen.
void SettlePendingEvents();

// GTK shows only valid UTF-8: bytes of a file name that are not are shown as U+FFFD.
std::string ToDisplayText(const std::u16string& text);

}  // namespace hartmann::platform
