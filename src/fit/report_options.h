#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lab_files/read_description.h"

namespace hartmann {

enum class ReportFormat { kText, kJson, kCsv, kHtml };

// The CSV's form: RFC 4180 (comma, full stop), or what a spreadsheet set to German opens as
// numbers (semicolon, decimal comma, UTF-8 with byte-order mark).
enum class CsvDialect { kRfc4180, kExcelDe };

// The unit of x: given on the command line, or left to be guessed from the data.
enum class UnitChoice { kGuess, kNanometre, kMicrometre, kAngstrom };

// One --at position: a number in the unit of x, or a Fraunhofer line by its letter.
struct AtPosition {
  double x = 0.0;       // the number (when line is empty)
  std::string line;     // "d", "F'" ... (empty for a number)
  std::string written;  // as the user wrote it, for the report's labels
};

// A range of the file's lines, from first to last (from 1), as --exclude names them.
struct LineRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// The report's arithmetic: the double least-squares fit, or the interactive program's floats,
// iterations and convergence rule.
enum class Precision { kDouble, kFloat };

struct ReportOptions {
  ReportFormat format = ReportFormat::kText;
  CsvDialect csv_dialect = CsvDialect::kRfc4180;  // --csv-dialect
  Precision precision = Precision::kDouble;
  bool strict = false;        // read by the interactive program's line rules
  ColumnChoice columns;       // --columns X,N[,S]
  bool scale_errors = false;  // --scale-errors: weighted errors times √(χ²/dof)
  bool compare = false;       // --compare: the six dispersion formulas side by side
  std::vector<AtPosition> at;
  UnitChoice unit = UnitChoice::kGuess;
  bool residuals = false;
  std::int64_t iterations = 0;  // exactly this many, without a convergence test (0: not given)
  std::int64_t max_iterations = 100;
  // --max-iterations was given: it bounds every fit of the comparison as well, which
  // otherwise takes the bounds of its own (CompareOptions).
  bool max_iterations_given = false;
  std::vector<LineRange> exclude;  // --exclude: lines left out of the fit
  std::u16string plot_file;        // --plot (one data file)
  std::u16string plot_dir;         // --plot-dir
  std::u16string output;  // --output, -o: the report goes to this file (empty: standard output)
};

}  // namespace hartmann
