#include "lab_files/read_strict_pairs.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "accelerated/count_lines.h"
#include "measurements/parse_decimal.h"
#include "measurements/split_measurement_line.h"
#include "measurements/text_reader.h"

namespace hartmann {
namespace {

LoadStatus ReadStrict(const std::u16string& path, PairTable& table, LoadNotes& notes) {
  TextReader reader;
  reader.check.enabled = true;
  std::u16string reason;
  if (!OpenTextReader(reader, path, reason)) return LoadFailure(std::move(reason));
  const std::int64_t count = CountLines(reader);
  if (LoadStatus status = FinishPass(reader); !status.ok) return status;

  if (!OpenTextReader(reader, path, reason)) return LoadFailure(std::move(reason));
  table.x.reserve(static_cast<std::size_t>(count));
  table.n.reserve(static_cast<std::size_t>(count));
  // A line without a comma leaves both field texts as they were, and the same text reads as
  // the same number: it repeats the pair before it, (0, 0) before any comma.
  double x_value = ScanDecimalDouble("").value;
  double n_value = ScanDecimalDouble("").value;
  std::int64_t i = 0;
  while (!AtEnd(reader)) {
    ++i;
    const std::string_view line = ReadLine(reader);
    std::string_view x_text;
    std::string_view n_text;
    if (SplitMeasurementLine(line, x_text, n_text)) {
      const DecimalFieldDouble x_field = ScanDecimalDouble(x_text);
      const DecimalFieldDouble n_field = ScanDecimalDouble(n_text);
      x_value = x_field.value;
      n_value = n_field.value;
      NoteFields(notes, i, line, x_field, n_field);
    } else {
      AddNote(notes, i, NoteKind::kNoComma, line);
    }
    table.x.push_back(x_value);
    table.n.push_back(n_value);
  }
  notes.encoding = Encoding(reader);
  if (i > 0) table.runs.push_back(PairTable::LineRun{0, 1});
  return FinishPass(reader);
}

}  // namespace

LoadStatus ReadStrictPairs(const std::u16string& path, PairTable& table, LoadNotes& notes) {
  return LoadOrNothing([&] { return ReadStrict(path, table, notes); },
                       [&] {
                         table = PairTable{};
                         notes = LoadNotes{};
                       });
}

}  // namespace hartmann
