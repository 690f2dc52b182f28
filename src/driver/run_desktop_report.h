#pragma once

#include <string>
#include <vector>

namespace hartmann {

// The report on the desktop (--desktop-report, the desktop entry "Hartmann-Fit Bericht"):
// the report of the files, or of those chosen in the file dialog when none are given, as an
// HTML page in the user's cache, opened in the system's viewer. What goes wrong is shown in
// a box. Returns the report's exit status; 1 as well when the choice was cancelled, the page
// could not be written or no viewer took it.
int RunDesktopReport(const std::vector<std::u16string>& files);

// The page's name in the cache: after the first file, with the count of the others.
std::u16string DesktopReportPageName(const std::vector<std::u16string>& files);

}  // namespace hartmann
