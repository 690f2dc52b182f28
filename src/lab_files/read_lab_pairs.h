#pragma once

#include <string>

#include "lab_files/pair_table.h"
#include "lab_files/read_description.h"
#include "measurements/read_measurement_file.h"

namespace hartmann {

// Reads a lab's file leniently for the report: UTF-8 (with or without byte-order mark),
// UTF-16 with its mark, or Windows-1252 when the bytes are no valid UTF-8; headings, comments
// and blank lines skipped; the separator, the decimal mark and the columns found from the
// data lines; each number to the nearest double. A data line that does not read is left out
// and named in read. A file that is no text, or cannot be read unambiguously, fails with the
// reason.
LoadStatus ReadLabPairs(const std::u16string& path, const ColumnChoice& columns, PairTable& table,
                        ReadDescription& read);

}  // namespace hartmann
