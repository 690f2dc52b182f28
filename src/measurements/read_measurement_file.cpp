#include "measurements/read_measurement_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "accelerated/count_lines.h"
#include "accelerated/read_plain_lines.h"
#include "measurements/parse_decimal.h"
#include "measurements/split_measurement_line.h"
#include "measurements/text_reader.h"
#include "platform/table_memory.h"

namespace hartmann {

LoadStatus FinishPass(TextReader& reader) {
  std::u16string reason;
  const bool failed = ReadFailed(reader, reason) || !LooksLikeText(reader, reason);
  CloseTextReader(reader);
  if (failed) return LoadFailure(std::move(reason));
  return {};
}

std::int64_t CountLines(TextReader& reader) {
  std::int64_t count = 0;
  while (!AtEnd(reader)) {
    const accelerated::BulkLines bulk = accelerated::CountLines(UnreadBytes(reader));
    if (bulk.lines > 0) {
      count += bulk.lines;
      ConsumeBytes(reader, bulk.bytes);
      continue;
    }
    ++count;
    ReadLine(reader);
  }
  return count;
}

namespace {

// The second pass stores at most count pairs. A line without a comma leaves both field texts
// as they were, and the same text reads as the same number: such a line repeats the pair
// before it, (0, 0) before any comma. The lines read at once are plain ones, which need no
// note.
std::int64_t ReadPairs(TextReader& reader, std::int64_t count, float* x, float* n,
                       LoadNotes* notes) {
  std::int64_t i = 0;
  float x_value = ParseDecimal("");
  float n_value = ParseDecimal("");
  while (i < count && !AtEnd(reader)) {
    const accelerated::BulkLines bulk =
        accelerated::ReadPlainLines(UnreadBytes(reader), x + i + 1, n + i + 1, count - i);
    if (bulk.lines > 0) {
      i += bulk.lines;
      ConsumeBytes(reader, bulk.bytes);
      x_value = x[i];
      n_value = n[i];
      continue;
    }
    ++i;
    const std::string_view line = ReadLine(reader);
    std::string_view x_text;
    std::string_view n_text;
    if (SplitMeasurementLine(line, x_text, n_text)) {
      const DecimalField x_field = ScanDecimal(x_text);
      const DecimalField n_field = ScanDecimal(n_text);
      x_value = x_field.value;
      n_value = n_field.value;
      if (notes != nullptr) NoteFields(*notes, i, line, x_field, n_field);
    } else if (notes != nullptr) {
      AddNote(*notes, i, NoteKind::kNoComma, line);
    }
    x[i] = x_value;
    n[i] = n_value;
  }
  return i;
}

LoadStatus LoadTwoPasses(const std::u16string& path, MeasurementTable& table, LoadNotes* notes) {
  TextReader reader;
  std::u16string reason;
  if (!OpenTextReader(reader, path, reason)) return LoadFailure(std::move(reason));
  const std::int64_t count = CountLines(reader);
  if (LoadStatus status = FinishPass(reader); !status.ok) return status;

  if (!OpenTextReader(reader, path, reason)) return LoadFailure(std::move(reason));
  // Count + 1 zero slots; the system may set up the pages in one go before the zeros go in.
  const auto slots = static_cast<std::size_t>(count) + 1;
  for (std::vector<float>* column : {&table.x, &table.n}) {
    column->reserve(slots);
    platform::AdviseLargeTableOfOneThread(column->data(), slots * sizeof(float));
    column->assign(slots, 0.0f);
  }
  table.count = ReadPairs(reader, count, table.x.data(), table.n.data(), notes);
  if (notes != nullptr) notes->encoding = Encoding(reader);
  // Slots beyond a shrunken file are never read.
  table.x.resize(static_cast<std::size_t>(table.count) + 1);
  table.n.resize(static_cast<std::size_t>(table.count) + 1);
  return FinishPass(reader);
}

}  // namespace

LoadStatus ReadMeasurementFile(const std::u16string& path, MeasurementTable& table,
                               LoadNotes* notes) {
  return LoadOrNothing([&] { return LoadTwoPasses(path, table, notes); },
                       [&] {
                         table = MeasurementTable{};
                         if (notes != nullptr) *notes = LoadNotes{};
                       });
}

}  // namespace hartmann
