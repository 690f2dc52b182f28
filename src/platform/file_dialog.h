#pragma once

#include <string>
#include <vector>

namespace hartmann::platform {

// Asks the user for an existing data file. The filter is label and pattern texts separated
// by "|". Returns the path, or empty text when the user cancelled or no dialog could be had.
std::u16string ChooseDataFile(const std::u16string& title, const std::u16string& default_file,
                              const std::u16string& filter);

// Asks the user for one or more existing files (the report on the desktop), in the current
// folder; the terminal asks for one path a line until an empty line. Empty when the user
// cancelled or no dialog could be had.
std::vector<std::u16string> ChooseDataFiles(const std::u16string& title,
                                            const std::u16string& filter);

}  // namespace hartmann::platform
