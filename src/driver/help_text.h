#pragma once

#include <string>

namespace hartmann {

// The usage text of --help, German, UTF-8, each line ending in LF.
std::string HelpText();

// "hartmann-fit <version>" and a line end; the version is the build's project version.
std::string VersionText();

// The build's project version alone ("1.2.0").
std::string VersionNumber();

// The hint that follows a usage error.
inline constexpr char kUsageHint[] = "Aufruf: hartmann-fit --help";

}  // namespace hartmann
