#pragma once

#include <string>
#include <vector>

namespace hartmann {

inline constexpr int kExitUsageError = 2;

// Decides from the arguments (those after the program's name) what the program does: the
// interactive program (on a file when one is given), the report, the help or the version.
// Returns the process's exit status.
int RunProgram(const std::vector<std::u16string>& arguments);

}  // namespace hartmann
