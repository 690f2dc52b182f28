#pragma once

#include "measurements/measurement_table.h"
#include "report/file_report.h"
#include "report/report_options.h"
#include "report/report_output.h"

namespace hartmann {

// One JSON object on one line (JSON Lines); the keys are listed in docs/report.md.
void WriteJsonReport(const FileReport& report, const MeasurementTable& table,
                     const ReportOptions& options, ReportOutput& out);

}  // namespace hartmann
