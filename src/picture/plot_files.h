#pragma once

#include <string>
#include <vector>

namespace hartmann {

// The pictures' paths in the folder, one per data file, named after it: the file's name
// without its extension, with ".svg". A name taken by an earlier data file of the same run
// (letter case not counted) gets "-2", "-3", ... before ".svg".
std::vector<std::u16string> PlotPathsInFolder(const std::u16string& folder,
                                              const std::vector<std::u16string>& data_files);

}  // namespace hartmann
