#pragma once

#include <string>
#include <vector>

#include "measurements/measurement_table.h"
#include "report/file_report.h"

namespace hartmann {

// The pictures' paths in the folder, one per data file, named after it: the file's name
// without its extension, with ".svg". A name taken by an earlier data file of the same run
// (letter case not counted) gets "-2", "-3", ... before ".svg".
std::vector<std::u16string> PlotPathsInFolder(const std::u16string& folder,
                                              const std::vector<std::u16string>& data_files);

// Draws the fit of a report and writes the picture. False, with the reason, when the file
// cannot be written.
bool WriteFitPlot(const FileReport& report, const MeasurementTable& table,
                  const std::u16string& path, std::u16string& reason);

}  // namespace hartmann
