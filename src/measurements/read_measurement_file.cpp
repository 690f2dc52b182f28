#include "measurements/read_measurement_file.h"

#include <cstdint>
#include <new>

#include "measurements/parse_decimal.h"
#include "measurements/split_measurement_line.h"
#include "measurements/text_reader.h"

namespace hartmann {
namespace {

LoadStatus Failure(std::u16string reason) {
  return LoadStatus{false, std::move(reason)};
}

// A read error ends a pass early; the pairs read so far cannot be trusted to be the file.
LoadStatus FinishPass(TextReader& reader) {
  const bool failed = reader.failed;
  std::u16string reason = reader.reason;
  CloseTextReader(reader);
  if (failed) return Failure(std::move(reason));
  return {};
}

}  // namespace

LoadStatus ReadMeasurementFile(const std::u16string& path, MeasurementTable& table) {
  table = MeasurementTable{};
  TextReader reader;
  std::u16string reason;

  if (!OpenTextReader(reader, path, reason)) return Failure(std::move(reason));
  std::int64_t count = 0;
  while (!AtEnd(reader)) {
    ++count;
    SkipLine(reader);
  }
  if (LoadStatus status = FinishPass(reader); !status.ok) return status;

  if (!OpenTextReader(reader, path, reason)) return Failure(std::move(reason));
  try {
    table.x.assign(static_cast<std::size_t>(count) + 1, 0.0f);
    table.n.assign(static_cast<std::size_t>(count) + 1, 0.0f);
  } catch (const std::bad_alloc&) {
    CloseTextReader(reader);
    table = MeasurementTable{};
    return Failure(u"nicht genug Arbeitsspeicher für alle Zeilen der Datei");
  }

  std::int64_t i = 0;
  std::u16string line;
  std::u16string x_text;
  std::u16string n_text;
  while (i < count && !AtEnd(reader)) {
    ++i;
    ReadLine(reader, line);
    SplitMeasurementLine(line, x_text, n_text);
    table.x[static_cast<std::size_t>(i)] = ParseDecimal(x_text);
    table.n[static_cast<std::size_t>(i)] = ParseDecimal(n_text);
  }
  table.count = i;
  // Slots beyond a shrunken file stay 0 and are never read.
  table.x.resize(static_cast<std::size_t>(i) + 1);
  table.n.resize(static_cast<std::size_t>(i) + 1);
  return FinishPass(reader);
}

}  // namespace hartmann
