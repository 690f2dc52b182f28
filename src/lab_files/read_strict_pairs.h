#pragma once

#include <string>

#include "lab_files/pair_table.h"
#include "measurements/load_notes.h"
#include "measurements/read_measurement_file.h"

namespace hartmann {

// Reads the file by the interactive program's line rules (every line a pair, x before the
// first comma, a field without a number as 0, a line without a comma repeating the pair
// before it), each number to the nearest double, with the interactive program's notes. A file
// that is no text fails.
LoadStatus ReadStrictPairs(const std::u16string& path, PairTable& table, LoadNotes& notes);

}  // namespace hartmann
