#pragma once

#include <string>
#include <vector>

#include "fit/file_report.h"
#include "fit/report_options.h"
#include "formats/report_output.h"
#include "lab_files/pair_table.h"
#include "measurements/measurement_table.h"

namespace hartmann {

inline constexpr int kReportExitOk = 0;
inline constexpr int kReportExitFailed = 1;

// The report without dialogs: each file is loaded, fitted and reported on standard output,
// in order; failures are named on standard error. 0 when every file was read and fitted (and
// converged, unless --iterations), 1 otherwise.
int RunLabReport(const std::vector<std::u16string>& files, const ReportOptions& options);

// The steps RunLabReport takes for each file, for whatever else must report a file exactly as
// it does (the report fuzzer).

// The tables of one file, kept while its report is written; the next file reuses them.
struct LoadedTables {
  MeasurementTable floats;
  PairTable doubles;
  PairTable kept;  // the pairs --exclude keeps
};

// Reads the file as the options say and fits it; the report points into tables.
FileReport LoadAndFit(const std::u16string& path, LoadedTables& tables,
                      const ReportOptions& options);

// The report of one file in the options' format (after the header of a CSV).
void WriteReport(const FileReport& report, const ReportOptions& options, ReportOutput& out);

}  // namespace hartmann
