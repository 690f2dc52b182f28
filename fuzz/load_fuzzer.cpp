// Arbitrary bytes as a data file, loaded through the real reader from a memory file that is
// read as a disk file is, and once more in short reads; the load (with the faster readers
// where the build has them) must give the pairs of the plain reading, line by line.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/support/memory_file_access.h"
#include "fuzz_checks.h"
#include "measurements/parse_decimal.h"
#include "measurements/read_measurement_file.h"
#include "measurements/split_measurement_line.h"
#include "measurements/text_reader.h"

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

// The bytes the line rules see: a file that begins with FF FE or FE FF is UTF-16 of that byte
// order, written out again as UTF-8 (the mark too), each unpaired surrogate as U+FFFD, and
// one U+FFFD for a high surrogate or a byte left at the end.
NO_COVERAGE std::string BytesForTheLineRules(const std::string& file) {
  const bool little = file.size() >= 2 && file[0] == '\xFF' && file[1] == '\xFE';
  const bool big = file.size() >= 2 && file[0] == '\xFE' && file[1] == '\xFF';
  if (!little && !big) return file;
  std::u32string codes;
  std::size_t i = 0;
  for (; i + 1 < file.size(); i += 2) {
    const auto a = static_cast<unsigned char>(file[i]);
    const auto b = static_cast<unsigned char>(file[i + 1]);
    const char32_t unit = little ? (a | (b << 8)) : ((a << 8) | b);
    const bool after_high = !codes.empty() && codes.back() >= 0xD800 && codes.back() <= 0xDBFF;
    if (unit >= 0xDC00 && unit <= 0xDFFF && after_high) {
      codes.back() = 0x10000 + ((codes.back() - 0xD800) << 10) + (unit - 0xDC00);
    } else {
      codes.push_back(unit);
    }
  }
  const bool high_at_end = !codes.empty() && codes.back() >= 0xD800 && codes.back() <= 0xDBFF;
  if (i < file.size() && !high_at_end) codes.push_back(0xD800);  // the one U+FFFD of the end
  return Utf8OfCodes(codes);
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

MeasurementTable Load(const std::string& bytes, std::size_t chunk,
                      hartmann::LoadNotes* notes = nullptr) {
  SetFile(bytes, chunk);
  MeasurementTable table;
  const hartmann::LoadStatus status = hartmann::ReadMeasurementFile(kPath, table, notes);
  Check(status.ok, "a readable file loads");
  Check(hartmann::testing::OpenMemoryFileCount() == 0, "both passes close the file");
  hartmann::testing::ClearMemoryFiles();
  return table;
}

// The plain program's reading: every line through ReadLine, SplitMeasurementLine and
// ParseDecimal.
MeasurementTable PlainReading(const std::string& bytes, std::size_t chunk) {
  SetFile(bytes, chunk);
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
NO_COVERAGE void CheckTable(const MeasurementTable& table, const std::string& file) {
  const std::string bytes = BytesForTheLineRules(file);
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

// Whether the text is valid UTF-8 without control characters but for the shown tab.
NO_COVERAGE bool ValidShownText(const std::string& text, std::size_t& characters) {
  characters = 0;
  for (std::size_t i = 0; i < text.size(); ++characters) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0x20 || lead == 0x7F || (lead >= 0x80 && lead < 0xC2) || lead > 0xF4 ||
        i + size > text.size()) {
      return false;
    }
    char32_t code = size == 1 ? lead : lead & (0x7F >> size);
    for (std::size_t k = 1; k < size; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if ((byte & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
        (code >= 0x80 && code < 0xA0)) {
      return false;
    }
    i += size;
  }
  return true;
}

// The notes: counted per kind, the first few of each kept in file order, texts fit to show.
NO_COVERAGE void CheckNotes(const hartmann::LoadNotes& notes, std::int64_t count) {
  std::array<std::int64_t, hartmann::kNoteKinds> kept{};
  std::int64_t last_line = 0;
  for (const hartmann::NotedLine& noted : notes.lines) {
    Check(noted.line >= last_line && noted.line >= 1 && noted.line <= count,
          "noted lines stand in file order, within the file");
    last_line = noted.line;
    ++kept[static_cast<std::size_t>(noted.kind)];
    std::size_t characters = 0;
    Check(ValidShownText(noted.text, characters), "a note's text is valid UTF-8 to show");
    Check(characters <= 41, "a note's text is cut to 40 characters and the ellipsis");
  }
  for (std::size_t kind = 0; kind < hartmann::kNoteKinds; ++kind) {
    Check(kept[kind] == std::min<std::int64_t>(notes.counts[kind], 5),
          "the first five lines of each kind are kept");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  hartmann::LoadNotes notes;
  const MeasurementTable table = Load(bytes, 4096, &notes);
  CheckTable(table, bytes);
  CheckNotes(notes, table.count);
  // Reads that bring fewer bytes, ending anywhere in a line, change nothing: the plain reading
  // in short reads, and for every other input the load once more in short reads (the faster
  // readers then see small pieces; nothing of one load stays for the next).
  const std::size_t chunk = size == 0 ? 1 : 1 + data[size - 1] % 13;
  Check(SameBits(table, PlainReading(bytes, chunk)), "the load gives the plain reading's pairs");
  if (size > 0 && data[0] % 2 == 1) {
    Check(SameBits(table, Load(bytes, 1 + data[size / 2] % 13)),
          "short reads load to the same table");
  }
  return 0;
}
