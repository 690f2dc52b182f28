#pragma once

#include "fit/file_report.h"
#include "fit/report_options.h"
#include "formats/report_output.h"

namespace hartmann {

// The German lab report of one file, as a block of lines ending in an empty line. The pairs
// are read again only for the list of residuals (--residuals).
void WriteTextReport(const FileReport& report, const ReportOptions& options, ReportOutput& out);

// "1.498968 ± 0.000028", or the value alone with why it has no error.
std::string ValueWithError(double value, double error, bool float_value);

}  // namespace hartmann
