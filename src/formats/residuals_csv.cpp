/*
 * Writes the pairs of fitted files as CSV rows under a header that the caller writes once, before
 * the rows. Files without a fit add nothing.
 */
#include "formats/residuals_csv.h"

#include <cstdint>
#include <string>

#include "fit/data_summary.h"
#include "formats/json_text.h"
#include "formats/number_text.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

// JSON's null (a value that is not finite) is an empty field.
void PutCell(LineBuffer& row, double value, bool as_float) {
  // Remembers where the cell starts, so that a written "null" can be taken back by resetting the
  // end of the row.
  char* const before = row.end;
  as_float ? PutShortestFloat(row, static_cast<float>(value)) : PutShortestDouble(row, value);
  if (Text(row).substr(static_cast<std::size_t>(before - row.text)) == "null") row.end = before;
}

}  // namespace

void WriteResidualsCsvHeader(ReportOutput& out) {
  Emit(out, "file,line,x,n,n_fit,residual\r\n");
}

void WriteResidualsCsvRows(const FileReport& r, ReportOutput& out) {
  if (!r.has_fit) return;
  const std::string file = CsvField(ToUtf8(r.path)) + ",";
  const ReportPairs& pairs = r.source;
  const bool floats = r.precision == Precision::kFloat;
  for (std::int64_t i = 0, count = pairs.Count(); i < count; ++i) {
    const double x = pairs.X(i);
    const double n = pairs.N(i);
    const double fitted = HartmannIndex(r.parameters, x);
    Emit(out, file);
    LineBuffer row;
    PutInteger(row, pairs.Line(i));
    PutText(row, ",");
    PutCell(row, x, floats);
    PutText(row, ",");
    PutCell(row, n, floats);
    PutText(row, ",");
    // x and n follow the precision of the input, but the fitted index and the residual are
    // computed in double and written with its digits.
    PutCell(row, fitted, false);
    PutText(row, ",");
    PutCell(row, n - fitted, false);
    PutText(row, "\r\n");
    Emit(out, Text(row));
  }
}

}  // namespace hartmann
