#pragma once

#include <string>

namespace hartmann::platform {

// What the report on the desktop needs of the system: a folder of the user's for the page,
// and the system's viewer for it.

// The program's folder in the user's cache, created when it is not there: on Linux
// $XDG_CACHE_HOME/hartmann-fit/ (else ~/.cache/hartmann-fit/), on Windows
// %LOCALAPPDATA%\hartmann-fit\. The path ends in the separator; empty when there is no such
// folder, with the reason.
std::u16string ReportCacheFolder(std::u16string& reason);

// Opens the file with the program the desktop has for its type (on Linux xdg-open, else
// gio open; on Windows the shell). The path goes to it as one argument, never through a
// shell. False when no viewer took it, with the reason.
bool OpenWithViewer(const std::u16string& path, std::u16string& reason);

}  // namespace hartmann::platform
