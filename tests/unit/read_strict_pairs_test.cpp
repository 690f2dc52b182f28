// The report's strict reading: the interactive program's line rules and notes, each number to
// the nearest double. Rounded to float, its pairs are the interactive reader's.
#include "lab_files/read_strict_pairs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/noted_lines.h"
#include "../support/path_text.h"
#include "measurements/read_measurement_file.h"
#include "temp_file.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

using testing::Path;

void ExpectSameAsInteractiveReader(const std::u16string& path) {
  PairTable table;
  LoadNotes notes;
  const LoadStatus status = ReadStrictPairs(path, table, notes);
  MeasurementTable floats;
  LoadNotes float_notes;
  const LoadStatus float_status = ReadMeasurementFile(path, floats, &float_notes);
  ASSERT_TRUE(float_status.ok);
  ASSERT_TRUE(status.ok) << ToUtf8(status.reason);
  ASSERT_EQ(static_cast<std::int64_t>(table.x.size()), floats.count);
  ASSERT_EQ(table.n.size(), table.x.size());
  EXPECT_TRUE(table.s.empty());
  for (std::size_t k = 0; k < table.x.size(); ++k) {
    SCOPED_TRACE("pair " + std::to_string(k));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(table.x[k])),
              std::bit_cast<std::uint32_t>(floats.x[k + 1]));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(table.n[k])),
              std::bit_cast<std::uint32_t>(floats.n[k + 1]));
    EXPECT_EQ(LineOfPair(table, static_cast<std::int64_t>(k)), static_cast<std::int64_t>(k) + 1);
  }
  EXPECT_EQ(notes.counts, float_notes.counts);
  EXPECT_EQ(notes.encoding, float_notes.encoding);
  testing::ExpectSameNotedLines(notes.lines, float_notes.lines);
}

// The example, the end-to-end cases, and the lab dialects, whose headings, semicolons and
// decimal commas give the interactive reader's notes of every kind but one.
TEST(ReadStrictPairs, GivesTheInteractiveReadersPairsAndNotesOnTheFixtures) {
  const std::filesystem::path source = HARTMANN_FIT_SOURCE_DIR;
  std::vector<std::filesystem::path> files = {source / "examples" / "n-bk7.csv"};
  for (const char* folder : {"tests/e2e/cases", "tests/dialects"}) {
    for (const auto& entry : std::filesystem::directory_iterator(source / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".csv" || extension == ".txt" || extension == ".tsv") {
        files.push_back(entry.path());
      }
    }
  }
  ASSERT_GT(files.size(), 15u);
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    ExpectSameAsInteractiveReader(Path(file.string()));
  }
  // Lines of every kind of note, an empty line and a line without a comma among them.
  ExpectSameAsInteractiveReader(
      testing::WriteTempFile("strict_odd.csv",
                             "lambda,n\n400;1,5\n\n420 "
                             "1.52\n+Infinity,NaN\n\"440\",\"1.52\"\n460,1.5 nm\r\n  .5,-.5e1\n"));
}

TEST(ReadStrictPairs, ReadsEachNumberToTheNearestDouble) {
  struct Row {
    const char* what;
    const char* line;
    double x, n;      // the nearest doubles, worked out by hand
    float x_f, n_f;   // what the interactive reader reads
    bool float_note;  // the interactive reader notes the line out of range; in double no note
  };
  const std::vector<Row> rows = {
      {"beyond the float range, within the double range", "1e39,1e-50", 1e39, 1e-50,
       std::numeric_limits<float>::infinity(), 0.0f, true},
      {"a double subnormal", "1e-320,5", 1e-320, 5.0, 0.0f, 5.0f, true},
      // 1 + 2^-24 + 10^-25: its nearest double is 1 + 2^-24, halfway between the floats 1 and
      // 1 + 2^-23, which rounds to even; the float reading rounds the decimal up at once.
      {"a decimal just above a float midpoint", "0.1,1.0000000596046447753906251", 0.1,
       1.0 + std::ldexp(1.0, -24), 0.1f, 1.0f + std::ldexp(1.0f, -23), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::u16string path = testing::WriteTempFile("strict_double.csv", row.line);
    PairTable table;
    LoadNotes notes;
    ASSERT_TRUE(ReadStrictPairs(path, table, notes).ok);
    ASSERT_EQ(table.x.size(), 1u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(table.x[0]), std::bit_cast<std::uint64_t>(row.x));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(table.n[0]), std::bit_cast<std::uint64_t>(row.n));
    EXPECT_TRUE(notes.lines.empty());
    MeasurementTable floats;
    LoadNotes float_notes;
    ASSERT_TRUE(ReadMeasurementFile(path, floats, &float_notes).ok);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(floats.x[1]), std::bit_cast<std::uint32_t>(row.x_f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(floats.n[1]), std::bit_cast<std::uint32_t>(row.n_f));
    EXPECT_EQ(float_notes.counts[static_cast<std::size_t>(NoteKind::kOutOfRange)],
              row.float_note ? 1 : 0);
  }
  // Beyond the double range the strict reading notes it, as the interactive reader does.
  PairTable table;
  LoadNotes notes;
  ASSERT_TRUE(
      ReadStrictPairs(testing::WriteTempFile("strict_range.csv", "1e309,1e-400\n"), table, notes)
          .ok);
  EXPECT_TRUE(std::isinf(table.x[0]));
  EXPECT_EQ(table.n[0], 0.0);
  EXPECT_EQ(notes.counts[static_cast<std::size_t>(NoteKind::kOutOfRange)], 1);
}

// The report refuses a file that is no text; the interactive reader reads its NUL as a line
// end, as before.
TEST(ReadStrictPairs, RefusesAFileThatIsNoText) {
  const std::u16string path =
      testing::WriteTempFile("strict_nul.csv", std::string("400,1.5\n\0\0\0\0"
                                                           "420,1.4\n",
                                                           20));
  PairTable table;
  LoadNotes notes;
  const LoadStatus status = ReadStrictPairs(path, table, notes);
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.reason, u"keine Textdatei (sie enthält NUL-Bytes)");
  EXPECT_TRUE(table.x.empty());
  MeasurementTable floats;
  EXPECT_TRUE(ReadMeasurementFile(path, floats).ok);
}

}  // namespace
}  // namespace hartmann
