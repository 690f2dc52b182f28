// Arbitrary bytes as a data file, loaded through the real reader from a memory file that is
// read as a disk file is, and once more in short reads; the load (with the faster readers
// where the build has them) must give the pairs of the plain reading, line by line.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/support/memory_file_access.h"
#include "measurements/parse_decimal.h"
#include "measurements/read_measurement_file.h"
#include "measurements/split_measurement_line.h"
#include "measurements/text_reader.h"

// The checks themselves need no coverage of their own; without it they take far less time.
#if defined(__clang__)
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define NO_COVERAGE
#endif

namespace {

using hartmann::MeasurementTable;
using hartmann::testing::MemoryFileVersion;

constexpr char16_t kPath[] = u"fuzz.csv";

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// The line rules read once more, as plainly as they are said: LF, CR LF, a lone CR and NUL
// end a line; a lead byte takes its 1, 2 or 3 following bytes whatever they are, and a file
// that ends among them ends the line; a line end at the very end starts no further line.
NO_COVERAGE std::int64_t CountLinesByTheRules(const unsigned char* data, std::size_t size) {
  std::int64_t lines = 0;
  std::size_t i = 0;
  while (i < size) {
    ++lines;
    while (i < size) {
      const unsigned char byte = data[i++];
      if (byte == '\n' || byte == 0) break;
      if (byte == '\r') {
        if (i < size && data[i] == '\n') ++i;
        break;
      }
      std::size_t following = 0;
      if (byte >= 0xC0 && byte <= 0xDF) following = 1;
      if (byte >= 0xE0 && byte <= 0xEF) following = 2;
      if (byte >= 0xF0 && byte <= 0xF7) following = 3;
      if (size - i < following) {
        i = size;
        break;
      }
      i += following;
    }
  }
  return lines;
}

NO_COVERAGE bool SameBits(const MeasurementTable& a, const MeasurementTable& b) {
  return a.count == b.count && a.x.size() == b.x.size() && a.n.size() == b.n.size() &&
         std::memcmp(a.x.data(), b.x.data(), a.x.size() * sizeof(float)) == 0 &&
         std::memcmp(a.n.data(), b.n.data(), a.n.size() * sizeof(float)) == 0;
}

void SetFile(const std::string& bytes, std::size_t chunk) {
  MemoryFileVersion version;
  version.bytes = bytes;
  version.chunk = chunk;
  hartmann::testing::SetMemoryFile(kPath, {version});
}

MeasurementTable Load(const std::string& bytes, std::size_t chunk) {
  SetFile(bytes, chunk);
  MeasurementTable table;
  const hartmann::LoadStatus status = hartmann::ReadMeasurementFile(kPath, table);
  Check(status.ok, "a readable file loads");
  Check(hartmann::testing::OpenMemoryFileCount() == 0, "both passes close the file");
  hartmann::testing::ClearMemoryFiles();
  return table;
}

// The plain program's reading: every line through ReadLine, SplitMeasurementLine and
// ParseDecimal.
MeasurementTable PlainReading(const std::string& bytes) {
  SetFile(bytes, 4096);
  MeasurementTable table;
  table.x.push_back(0.0f);
  table.n.push_back(0.0f);
  hartmann::TextReader reader;
  std::u16string reason;
  Check(hartmann::OpenTextReader(reader, kPath, reason), "the file opens");
  float x = 0.0f;
  float n = 0.0f;
  while (!hartmann::AtEnd(reader)) {
    std::string_view x_text;
    std::string_view n_text;
    if (hartmann::SplitMeasurementLine(hartmann::ReadLine(reader), x_text, n_text)) {
      x = hartmann::ParseDecimal(x_text);
      n = hartmann::ParseDecimal(n_text);
    }
    table.x.push_back(x);
    table.n.push_back(n);
    ++table.count;
  }
  hartmann::CloseTextReader(reader);
  hartmann::testing::ClearMemoryFiles();
  return table;
}

// What every table the load leaves must show.
NO_COVERAGE void CheckTable(const MeasurementTable& table, const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  Check(table.count == CountLinesByTheRules(data, bytes.size()), "count is the number of lines");
  Check(table.x.size() == static_cast<std::size_t>(table.count) + 1, "x has count + 1 slots");
  Check(table.n.size() == static_cast<std::size_t>(table.count) + 1, "n has count + 1 slots");
  Check(std::bit_cast<std::uint32_t>(table.x[0]) == 0, "slot 0 of x is +0");
  Check(std::bit_cast<std::uint32_t>(table.n[0]) == 0, "slot 0 of n is +0");

  // Only the word NaN makes a NaN, and always the same one.
  for (std::size_t i = 0; i < table.x.size(); ++i) {
    for (const float value : {table.x[i], table.n[i]}) {
      Check(value == value || std::bit_cast<std::uint32_t>(value) == 0xFFC00000u,
            "every NaN has the bits 0xFFC00000");
    }
  }
  // Without a comma byte no line has an n field, so every pair is (+0, +0).
  if (bytes.find(',') == std::string::npos) {
    for (std::size_t i = 0; i < table.x.size(); ++i) {
      Check(std::bit_cast<std::uint32_t>(table.x[i]) == 0 &&
                std::bit_cast<std::uint32_t>(table.n[i]) == 0,
            "a file without commas gives (0, 0) pairs");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const MeasurementTable table = Load(bytes, 4096);
  CheckTable(table, bytes);
  Check(SameBits(table, PlainReading(bytes)), "the load gives the plain reading's pairs");
  // Reads that bring fewer bytes, ending anywhere in a line, change nothing; nothing of one
  // load stays for the next.
  const std::size_t chunk = size == 0 ? 1 : 1 + data[size - 1] % 13;
  Check(SameBits(table, Load(bytes, chunk)), "short reads load to the same table");
  return 0;
}
