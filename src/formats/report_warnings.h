#pragma once

#include <string>
#include <vector>

#include "fit/file_report.h"
#include "lab_files/report_warning.h"

namespace hartmann {

// Every warning of a report, in the order the formats write them: the reading's (as its
// description holds them), then why the exit status is 1 (no fit, lines left out, not
// converged, a picture not written), then what the fit found. Each has its stable code, the
// German sentence of the text report and the lines it is about.
std::vector<::ReportWarning> ListWarnings(const FileReport& report);

// The codes of a list, joined by blanks (the CSV's column).
std::string WarningCodes(const std::vector<::ReportWarning>& warnings);

}  // namespace hartmann
