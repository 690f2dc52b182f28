#pragma once

#include <string>
#include <vector>

#include "fit/report_options.h"

namespace hartmann {

inline constexpr int kReportExitOk = 0;
inline constexpr int kReportExitFailed = 1;

// The report without dialogs: each file is loaded, fitted and reported on standard output,
// in order; failures are named on standard error. 0 when every file was read and fitted (and
// converged, unless --iterations), 1 otherwise.
int RunLabReport(const std::vector<std::u16string>& files, const ReportOptions& options);

}  // namespace hartmann
