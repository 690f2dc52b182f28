#pragma once

#include <string>
#include <string_view>

#include "fit/compare_models.h"
#include "fit/file_report.h"

namespace hartmann {

// `--compare --format csv`: a header, then one row per file and formula, in the order of the
// table. The parameters stand in p1 ... p6 with their errors, in each formula's order.
std::string ComparisonCsvHeader();

// The six rows of one file; problem (English, may be empty) fills the skipped field of a
// file that has no comparison (it could not be read).
std::string ComparisonCsvRows(std::string_view file_utf8, const ModelComparison& comparison);
std::string ComparisonCsvRowsWithout(std::string_view file_utf8, std::string_view problem);

// The rows of a file's report: its comparison, or its problem in every row.
std::string ComparisonCsvRowsOf(const FileReport& report);

}  // namespace hartmann
