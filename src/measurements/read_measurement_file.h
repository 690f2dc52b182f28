#pragma once

#include <string>

#include "measurements/load_notes.h"
#include "measurements/measurement_table.h"

namespace hartmann {

// What the load tells the driver: a file that could not be read leaves a reason for the user.
struct LoadStatus {
  bool ok = true;
  std::u16string reason;
};

// Loads the table in two passes over the file: the first counts the lines, the second reads
// their pairs. A file that grows between the passes is read only up to the first count; one
// that shrinks leaves the count of the lines the second pass found. With notes, the second
// pass also notes the lines that read oddly and how the file's bytes were taken; the pairs are
// the same either way.
LoadStatus ReadMeasurementFile(const std::u16string& path, MeasurementTable& table,
                               LoadNotes* notes = nullptr);

}  // namespace hartmann
