#pragma once

#include <cstdint>
#include <vector>

#include "lab_files/decimal_column.h"

namespace hartmann {

// The pairs of a file in double, in file order, with the line each came from: what the report
// reads, strictly or leniently. x and n are kept compactly where the file lets them.
struct PairTable {
  DecimalColumn x, n;
  std::vector<double> s;  // the standard uncertainty of each n; empty without such a column
  // Line numbers, compact: pairs from runs[k].first_pair on come from consecutive lines from
  // runs[k].first_line on (both from 0 / 1), until the next run. A plain file has one run.
  struct LineRun {
    std::int64_t first_pair;
    std::int64_t first_line;
  };
  std::vector<LineRun> runs;
};

// The line (from 1) that the pair (from 0) came from.
std::int64_t LineOfPair(const PairTable& table, std::int64_t pair);

// Notes that the next pair of the table comes from that line: it continues the last run when
// it follows the last pair's line, and begins a new run otherwise. Call it before appending.
void NoteLineOfNextPair(PairTable& table, std::int64_t line);

}  // namespace hartmann
