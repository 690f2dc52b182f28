/*
 * Keeps line numbers compact by starting a run only where the numbering jumps, and finds a pair's
 * run by binary search, which needs runs ascending by first_pair.
 */
#include "lab_files/pair_table.h"

#include <algorithm>
#include <cstddef>

namespace hartmann {

std::int64_t LineOfPair(const PairTable& table, std::int64_t pair) {
  // The last run that begins at or before the pair.
  const auto after = std::upper_bound(
      table.runs.begin(), table.runs.end(), pair,
      [](std::int64_t p, const PairTable::LineRun& run) { return p < run.first_pair; });
  if (after == table.runs.begin()) return 0;
  const PairTable::LineRun& run = *(after - 1);
  return run.first_line + (pair - run.first_pair);
}

void NoteLineOfNextPair(PairTable& table, std::int64_t line) {
  const auto pair = static_cast<std::int64_t>(table.x.size());
  if (!table.runs.empty()) {
    const PairTable::LineRun& last = table.runs.back();
    if (last.first_line + (pair - last.first_pair) == line) return;
  }
  table.runs.push_back(PairTable::LineRun{pair, line});
}

}  // namespace hartmann
