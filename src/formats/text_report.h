#pragma once

#include "fit/file_report.h"
#include "fit/report_options.h"
#include "formats/report_output.h"

namespace hartmann {

// The German lab report of one file, as a block of lines ending in an empty line. The pairs
// are read again only for the list of residuals (--residuals).
void WriteTextReport(const FileReport& report, const ReportOptions& options, ReportOutput& out);

// Lines of the text report that the HTML page shows as well: where the unit of x comes from,
// the range of the data, the label of n at a position ("n_d", "n(632.8 nm)") and where a
// line lies ("587.5618 nm, He"; empty for a number).
std::string UnitOfXText(const FileReport& report);
std::string RangeOfDataText(const FileReport& report);
std::string IndexLabel(const FileReport& report, const AtResult& at);
std::string LinePlaceText(const FileReport& report, const AtResult& at);

// An x or n as read: a float's shortest text (--precision float), or a double's; NaN and
// the infinities by name.
std::string ReadValueText(const FileReport& report, double value);

// "1.498968 ± 0.000028", or the value alone with why it has no error.
std::string ValueWithError(double value, double error, bool float_value);

}  // namespace hartmann
