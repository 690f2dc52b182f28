#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hartmann {

enum class ReportFormat { kText, kJson, kCsv };

// The unit of x: given on the command line, or left to be guessed from the data.
enum class UnitChoice { kGuess, kNanometre, kMicrometre };

// One --at position: a number in the unit of x, or a Fraunhofer line by its letter.
struct AtPosition {
  double x = 0.0;       // the number (when line is empty)
  std::string line;     // "d", "F'" ... (empty for a number)
  std::string written;  // as the user wrote it, for the report's labels
};

struct ReportOptions {
  ReportFormat format = ReportFormat::kText;
  std::vector<AtPosition> at;
  UnitChoice unit = UnitChoice::kGuess;
  bool residuals = false;
  bool compare = false;         // --compare: the six dispersion formulas side by side
  std::int64_t iterations = 0;  // exactly this many, without a convergence test (0: not given)
  std::int64_t max_iterations = 100;
  std::u16string plot_file;  // --plot (one data file)
  std::u16string plot_dir;   // --plot-dir
};

}  // namespace hartmann
