#include "measurements/read_measurement_file.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "measurements/parse_decimal.h"
#include "measurements/read_plain_pairs.h"
#include "measurements/split_measurement_line.h"
#include "measurements/text_reader.h"
#include "measurements/utf8_decode.h"
#include "platform/table_memory.h"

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
  const std::int64_t count = CountLines(reader);
  if (LoadStatus status = FinishPass(reader); !status.ok) return status;

  if (!OpenTextReader(reader, path, reason)) return Failure(std::move(reason));
  try {
    // The memory is taken first and advised before the zeros go in.
    const std::size_t slots = static_cast<std::size_t>(count) + 1;
    for (std::vector<float>* column : {&table.x, &table.n}) {
      column->reserve(slots);
      platform::AdviseLargeTable(column->data(), column->capacity() * sizeof(float));
      column->assign(slots, 0.0f);
    }
  } catch (const std::bad_alloc&) {
    CloseTextReader(reader);
    table = MeasurementTable{};
    return Failure(u"nicht genug Arbeitsspeicher für alle Zeilen der Datei");
  }

  // A line without a comma leaves both field texts as they were, and ParseDecimal gives the
  // same for the same text: such a line repeats the values of the last line that had one.
  // Before any comma both texts are empty.
  std::int64_t i = 0;
  std::u16string line;
  std::u16string x_text;
  std::u16string n_text;
  float x = ParseDecimal(u"");
  float n = ParseDecimal(u"");
  PlainReading plain_reading;
  float* const x_slots = table.x.data();
  float* const n_slots = table.n.data();
  while (i < count && !AtEnd(reader)) {
    // Plain lines are read straight from the fill; the first line that is not plain, or does
    // not lie whole in the fill, is read the general way below.
    if (const std::int64_t plain = ReadPlainPairs(reader, plain_reading, x_slots + i + 1,
                                                  n_slots + i + 1, count - i, x, n);
        plain > 0) {
      i += plain;
      continue;
    }
    ++i;
    bool ascii = false;
    const std::string_view bytes = ReadLineBytes(reader, ascii);
    if (ascii) {
      // The text of an ASCII line is its bytes, so it is split and read as bytes.
      const std::size_t comma = bytes.find(',');
      if (comma != std::string_view::npos) {
        x = ParseAsciiDecimal(bytes.substr(0, comma));
        n = ParseAsciiDecimal(bytes.substr(comma + 1));
      }
    } else {
      // A NUL byte can stand among the bytes only as part of a multi-byte character; the
      // text ends before it.
      DecodeUtf8(bytes.substr(0, bytes.find('\0')), line);
      if (SplitMeasurementLine(line, x_text, n_text)) {
        x = ParseDecimal(x_text);
        n = ParseDecimal(n_text);
      }
    }
    x_slots[i] = x;
    n_slots[i] = n;
  }
  table.count = i;
  // Slots beyond a shrunken file stay 0 and are never read.
  table.x.resize(static_cast<std::size_t>(i) + 1);
  table.n.resize(static_cast<std::size_t>(i) + 1);
  return FinishPass(reader);
}

}  // namespace hartmann
