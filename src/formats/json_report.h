#pragma once

#include "fit/file_report.h"
#include "fit/report_options.h"
#include "formats/report_output.h"
#include "measurements/measurement_table.h"

namespace hartmann {

// One JSON object on one line (JSON Lines); the keys are listed in docs/report.md.
void WriteJsonReport(const FileReport& report, const ReportOptions& options, ReportOutput& out);

}  // namespace hartmann
