#pragma once

#include <string>

namespace hartmann::platform {

// The report's documentation (docs/report.md) where the installation of the running program
// keeps it: on Linux share/doc/hartmann-fit/ beside bin/, on Windows docs\ beside bin\. Empty
// when the program runs from elsewhere (a build folder).
std::u16string InstalledReportDocument();

}  // namespace hartmann::platform
