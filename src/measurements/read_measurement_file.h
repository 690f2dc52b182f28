#pragma once

#include <string>

#include "measurements/load_notes.h"
#include "measurements/load_status.h"
#include "measurements/measurement_table.h"
#include "measurements/text_reader.h"

namespace hartmann {

// Loads the table in two passes over the file: the first counts the lines, the second reads
// their pairs. A file that grows between the passes is read only up to the first count; one
// that shrinks leaves the count of the lines the second pass found. With notes, the second
// pass also notes the lines that read oddly and how the file's bytes were taken; the pairs are
// the same either way.
// The first pass: the lines from the reader's position to the end of the file, by the line
// rules.
std::int64_t CountLines(TextReader& reader);

// The notes of a line with a comma: one of each kind that either field shows (the fields
// read to float or to double).
template <typename Field>
void NoteFields(LoadNotes& notes, std::int64_t i, std::string_view line, const Field& x,
                const Field& n) {
  if (!x.number || !n.number) AddNote(notes, i, NoteKind::kNoNumber, line);
  if (x.text_after || n.text_after) AddNote(notes, i, NoteKind::kTextAfterNumber, line);
  if (x.out_of_range || n.out_of_range) AddNote(notes, i, NoteKind::kOutOfRange, line);
  if (x.named || n.named) AddNote(notes, i, NoteKind::kNamedValue, line);
}

LoadStatus ReadMeasurementFile(const std::u16string& path, MeasurementTable& table,
                               LoadNotes* notes = nullptr);

}  // namespace hartmann
