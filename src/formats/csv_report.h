#pragma once

#include "fit/file_report.h"
#include "fit/report_options.h"
#include "formats/report_output.h"

namespace hartmann {

// The header row: the fixed columns, one column per --at position, and the problem.
void WriteCsvHeader(const ReportOptions& options, ReportOutput& out);

// One row per file; an empty field where JSON has null. Full stop as decimal point, comma as
// separator, quotes as RFC 4180 has them, CR LF at the end of each row.
void WriteCsvRow(const FileReport& report, const ReportOptions& options, ReportOutput& out);

}  // namespace hartmann
