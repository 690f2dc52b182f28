// Arbitrary bytes as a lab's file, read leniently for the report from a memory file, once in
// full reads and once in short ones: both must give the same pairs and the same description,
// whose counts add up, with the pairs' lines in file order and texts fit to show.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/support/memory_file_access.h"
#include "lab_files/read_lab_pairs.h"
#include "text/utf8.h"

namespace {

using hartmann::testing::MemoryFileVersion;

constexpr char16_t kPath[] = u"lab.csv";

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

struct Reading {
  hartmann::LoadStatus status;
  hartmann::PairTable table;
  hartmann::ReadDescription read;
};

Reading Read(const std::string& bytes, std::size_t chunk, const hartmann::ColumnChoice& columns) {
  MemoryFileVersion version;
  version.bytes = bytes;
  version.chunk = chunk;
  hartmann::testing::SetMemoryFile(kPath, {version});
  Reading reading;
  reading.status = hartmann::ReadLabPairs(kPath, columns, reading.table, reading.read);
  Check(hartmann::testing::OpenMemoryFileCount() == 0, "the reading closes the file");
  hartmann::testing::ClearMemoryFiles();
  return reading;
}

bool SameBits(const hartmann::ColumnValues& a, const hartmann::ColumnValues& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::bit_cast<std::uint64_t>(a[k]) != std::bit_cast<std::uint64_t>(b[k])) return false;
  }
  return true;
}

bool ValidText(const std::string& text) {
  return hartmann::ValidUtf8(text) == text;
}

void CheckReading(const Reading& reading) {
  const hartmann::PairTable& table = reading.table;
  const hartmann::ReadDescription& read = reading.read;
  if (!reading.status.ok) {
    Check(table.x.empty() && table.n.empty() && table.runs.empty(), "a failure leaves no pairs");
    return;
  }
  Check(table.x.size() == table.n.size(), "x and n have one value a pair");
  Check(table.s.empty() || table.s.size() == table.x.size(), "s has one value a pair or none");
  for (std::size_t k = 0; k < table.x.size(); ++k) {
    Check(std::isfinite(table.x[k]) && std::isfinite(table.n[k]), "every pair is finite");
  }
  const auto pairs = static_cast<std::int64_t>(table.x.size());
  Check(read.data_lines == pairs + read.skipped_lines, "data lines are pairs and skipped lines");
  Check(read.lines == read.heading_lines + read.comment_lines + read.blank_lines + read.data_lines +
                          read.footer_lines,
        "every line is of one kind");
  std::int64_t last = 0;
  for (std::int64_t k = 0; k < pairs; ++k) {
    const std::int64_t line = hartmann::LineOfPair(table, k);
    Check(line > last && line <= read.lines, "the pairs' lines stand in file order");
    last = line;
  }
  for (const hartmann::LabLineNotes& notes : read.notes) {
    Check(notes.first.size() == static_cast<std::size_t>(std::min<std::int64_t>(notes.count, 5)),
          "the first five lines of each kind are kept");
    for (const hartmann::LabNotedLine& noted : notes.first) {
      Check(ValidText(noted.text), "a noted line's text is valid UTF-8");
    }
  }
  Check(ValidText(read.heading_text) && ValidText(read.x.heading) && ValidText(read.n.heading),
        "the heading's texts are valid UTF-8");
  // A footer stands after the last pair: no pair, nor a line left out, follows its lines.
  const hartmann::LabLineNotes& footer =
      read.notes[static_cast<std::size_t>(hartmann::LabLineKind::kFooter)];
  Check(footer.count == read.footer_lines, "the footer's lines are counted once");
  if (!footer.first.empty()) {
    Check(pairs == 0 || hartmann::LineOfPair(table, pairs - 1) < footer.first[0].line,
          "a footer follows the last pair");
    for (const hartmann::LabNotedLine& skipped :
         read.notes[static_cast<std::size_t>(hartmann::LabLineKind::kSkipped)].first) {
      Check(skipped.line < footer.first[0].line, "a footer follows every line left out");
    }
  }
  for (const std::string& remark : read.remarks) Check(ValidText(remark), "a remark is UTF-8");
  for (const ReportWarning& warning : read.warnings) {
    Check(warning.code == "columns_swapped" || warning.code == "unused_column",
          "a reading's warning has a known code");
    Check(ValidText(warning.text) && !warning.text.empty(), "a warning's text is UTF-8");
  }
}

bool SameWarnings(const hartmann::ReadDescription& a, const hartmann::ReadDescription& b) {
  if (a.warnings.size() != b.warnings.size() || a.remarks != b.remarks) return false;
  for (std::size_t k = 0; k < a.warnings.size(); ++k) {
    if (a.warnings[k].code != b.warnings[k].code || a.warnings[k].text != b.warnings[k].text) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The last byte, when odd, asks for an uncertainty column 3.
  hartmann::ColumnChoice columns;
  if (size > 0 && data[size - 1] % 2 == 1) columns.s = "3";
  const Reading full = Read(bytes, 4096, columns);
  CheckReading(full);
  const std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 13;
  const Reading short_reads = Read(bytes, chunk, columns);
  Check(full.status.ok == short_reads.status.ok && full.status.reason == short_reads.status.reason,
        "short reads give the same status");
  Check(SameBits(full.table.x, short_reads.table.x) &&
            SameBits(full.table.n, short_reads.table.n) &&
            SameBits(full.table.s, short_reads.table.s),
        "short reads give the same pairs");
  Check(full.read.lines == short_reads.read.lines &&
            full.read.skipped_lines == short_reads.read.skipped_lines &&
            full.read.footer_lines == short_reads.read.footer_lines &&
            SameWarnings(full.read, short_reads.read) &&
            full.read.encoding == short_reads.read.encoding,
        "short reads give the same description");
  return 0;
}
