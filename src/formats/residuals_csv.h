#pragma once

#include "fit/file_report.h"
#include "formats/report_output.h"

namespace hartmann {

// --residuals --format csv: the table of pairs instead of a row per file, one row per pair of
// every file with a fit, in the file's order: file, line, x, n, n_fit, residual (the numbers
// of the JSON's residuals).
void WriteResidualsCsvHeader(ReportOutput& out);
void WriteResidualsCsvRows(const FileReport& report, ReportOutput& out);

}  // namespace hartmann
