#pragma once

#include <string>
#include <vector>

namespace hartmann {

// What a --plot file's name asks for, by its extension (any letter case): the SVG picture,
// or the picture rendered to PNG or PDF.
enum class PlotFileKind { kSvg, kPng, kPdf, kOther };
PlotFileKind PlotKindOf(const std::u16string& path);

// The pictures' paths in the folder, one per data file, named after it: the file's name
// without its extension, with ".svg". A name taken by an earlier data file of the same run
// (letter case not counted) gets "-2", "-3", ... before ".svg".
std::vector<std::u16string> PlotPathsInFolder(const std::u16string& folder,
                                              const std::vector<std::u16string>& data_files);

}  // namespace hartmann
