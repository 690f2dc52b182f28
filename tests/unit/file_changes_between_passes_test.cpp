// The load reads the file twice. These tests put memory files in place of the system's, so
// that a file can change, vanish or fail between and during the two passes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "../support/allocation_limit.h"
#include "../support/memory_file_access.h"
#include "measurements/read_measurement_file.h"
#include "table_fixtures.h"

namespace hartmann {
namespace {

using testing::ExpectPairs;
using testing::MemoryFileVersion;
using testing::Pairs;

constexpr char16_t kPath[] = u"data.csv";

class FileChangesBetweenPasses : public ::testing::Test {
 protected:
  void TearDown() override {
    // Every pass closes what it opened, whatever happened in it.
    EXPECT_EQ(testing::OpenMemoryFileCount(), 0);
    testing::ClearMemoryFiles();
  }

  static MemoryFileVersion Version(std::string bytes) {
    MemoryFileVersion version;
    version.bytes = std::move(bytes);
    return version;
  }

  static MemoryFileVersion Vanished() {
    MemoryFileVersion version;
    version.exists = false;
    return version;
  }

  static MemoryFileVersion FailingAt(std::string bytes, std::int64_t offset) {
    MemoryFileVersion version = Version(std::move(bytes));
    version.read_error_at = offset;
    return version;
  }
};

struct ChangeRow {
  const char* what;
  std::string first_pass;
  std::string second_pass;
  Pairs expected;
};

// Runs of lines of one shape are read two at a time; the count of the first pass still ends
// them at the exact line.
std::string Lines(int count) {
  std::string lines;
  for (int k = 0; k < count; ++k) lines += "1.5,2.25\n";
  return lines;
}

Pairs SamePairs(int count) {
  return Pairs(static_cast<std::size_t>(count), {1.5f, 2.25f});
}

TEST_F(FileChangesBetweenPasses, TheSecondPassStoresNoMoreLinesThanTheFirstCounted) {
  const ChangeRow rows[] = {
      {"a run of 100 lines grows", Lines(100), Lines(700), SamePairs(100)},
      {"a run of 101 lines grows", Lines(101), Lines(700), SamePairs(101)},
      {"grows by a line", "1,1\n2,2\n", "1,1\n2,2\n3,3\n", {{1, 1}, {2, 2}}},
      {"grows by many lines", "1,1\n", "1,1\n" + std::string(100000, '\n'), {{1, 1}}},
      {"last line grows", "1,1\n2,2", "1,1\n2,25\n", {{1, 1}, {2, 25}}},
      {"empty, then filled", "", "1,1\n", {}},
      {"same count, new values", "1,1\n2,2\n", "5,6\n7,8\n", {{5, 6}, {7, 8}}},
      {"shrinks by a line", "1,1\n2,2\n3,3\n", "1,1\n2,2\n", {{1, 1}, {2, 2}}},
      {"shrinks to one line", "1,1\n2,2\n3,3\n", "9,9", {{9, 9}}},
      {"shrinks to nothing", "1,1\n2,2\n", "", {}},
  };
  for (const ChangeRow& row : rows) {
    SCOPED_TRACE(row.what);
    testing::SetMemoryFile(kPath, {Version(row.first_pass), Version(row.second_pass)});
    MeasurementTable table;
    const LoadStatus status = ReadMeasurementFile(kPath, table);
    EXPECT_TRUE(status.ok);
    ExpectPairs(table, row.expected);
    EXPECT_EQ(testing::MemoryFileOpenCount(kPath), 2);
  }
}

struct FailureRow {
  const char* what;
  std::vector<MemoryFileVersion> versions;
  std::u16string reason;
  int opens;
};

TEST_F(FileChangesBetweenPasses, AFileThatFailsInEitherPassIsReportedWithItsReason) {
  const std::string three_lines = "1,1\n2,2\n3,3\n";
  const FailureRow rows[] = {
      {"missing from the start", {Vanished()}, testing::kVanishedReason, 1},
      {"vanishes after the first pass",
       {Version(three_lines), Vanished()},
       testing::kVanishedReason,
       2},
      {"unreadable from the first byte", {FailingAt(three_lines, 0)}, testing::kReadErrorReason, 1},
      {"read error in the first pass",
       {FailingAt(three_lines + std::string(9000, 'x'), 5000)},
       testing::kReadErrorReason,
       1},
      {"read error at the end of the first pass",
       {FailingAt(three_lines, 12)},
       testing::kReadErrorReason,
       1},
      {"becomes unreadable after the first pass",
       {Version(three_lines), FailingAt(three_lines, 0)},
       testing::kReadErrorReason,
       2},
      {"read error in the second pass",
       {Version(three_lines + std::string(9000, 'x')),
        FailingAt(three_lines + std::string(9000, 'x'), 4100)},
       testing::kReadErrorReason,
       2},
  };
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.what);
    testing::SetMemoryFile(kPath, row.versions);
    MeasurementTable table;
    const LoadStatus status = ReadMeasurementFile(kPath, table);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.reason, row.reason);
    EXPECT_EQ(testing::MemoryFileOpenCount(kPath), row.opens);
    // Whatever the failed load left, it never holds more slots than its count gives.
    EXPECT_EQ(table.x.size(), table.n.size());
    EXPECT_LE(table.x.size(), static_cast<std::size_t>(table.count) + 1);
  }
}

struct MemoryRow {
  const char* what;
  std::vector<MemoryFileVersion> versions;
  std::size_t largest_allocation;
};

// Out of memory anywhere in the load (a long line's bytes in either pass, the tables): the load
// fails with that reason, closes the file and leaves no table.
TEST_F(FileChangesBetweenPasses, OutOfMemoryInEitherPassIsReportedAndClosesTheFile) {
  const std::string long_line = "1," + std::string(100000, '7') + "\n";
  const MemoryRow rows[] = {
      {"a long line in the first pass", {Version("1,2\n" + long_line + "3,4\n")}, 50000},
      {"a line that grows long before the second pass",
       {Version("1,2\n5,6\n3,4\n"), Version("1,2\n" + long_line + "3,4\n")},
       50000},
      {"tables of 100001 slots", {Version(std::string(100000, '\n'))}, 200000},
  };
  for (const MemoryRow& row : rows) {
    SCOPED_TRACE(row.what);
    testing::SetMemoryFile(kPath, row.versions);
    MeasurementTable table;
    testing::SetLargestAllocation(row.largest_allocation);
    const LoadStatus status = ReadMeasurementFile(kPath, table);
    testing::SetLargestAllocation(std::numeric_limits<std::size_t>::max());
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.reason, u"nicht genug Arbeitsspeicher");
    EXPECT_EQ(testing::OpenMemoryFileCount(), 0);
    EXPECT_EQ(table.count, 0);
    EXPECT_TRUE(table.x.empty());
    EXPECT_TRUE(table.n.empty());
  }
}

TEST_F(FileChangesBetweenPasses, ShortReadsGiveTheSameTableAsFullBuffers) {
  // A device or network file may bring fewer bytes per read than asked; the lines must not
  // depend on where the reads end. CR LF, multi-byte characters and a lead byte that swallows
  // a LF all fall on read boundaries somewhere in this text.
  const std::string bytes =
      "400,1.6234\r\n500,1.6\r600,1.5\n\xC3\xA4"
      "700,1.4\r\n"
      "1,2\xC3\n3,4\n\xF0\x9F\x98\x80,9\r\n5,\xE2\x82\xAC"
      "6\r";
  const Pairs expected = {{400, 1.6234f}, {500, 1.6f}, {600, 1.5f}, {0, 1.4f},
                          {1, 2},         {0, 9},      {5, 0}};
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                  std::size_t{4095}, std::size_t{4096}}) {
    SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
    MemoryFileVersion version = Version(bytes);
    version.chunk = chunk;
    testing::SetMemoryFile(kPath, {version});
    MeasurementTable table;
    EXPECT_TRUE(ReadMeasurementFile(kPath, table).ok);
    ExpectPairs(table, expected);
  }
}

}  // namespace
}  // namespace hartmann
