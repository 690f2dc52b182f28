// The lab reading of a large file reads each fill while the cores read the one before it.
// Memory files take the place of the system's, so that a read may bring fewer bytes than asked
// for, and fail where the test says.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/memory_file_access.h"
#include "lab_files/read_lab_pairs.h"

namespace hartmann {
namespace {

using testing::MemoryFileVersion;

constexpr char16_t kPath[] = u"lab.csv";

// About 6 MB of plain "x;n" lines, a comment and a line of another shape here and there.
std::string LargeFile(std::vector<double>& x) {
  std::string bytes = "Wellenlaenge;n\n";
  for (int k = 0; k < 300000; ++k) {
    if (k % 50000 == 7) bytes += "# Lampe gewechselt\n";
    const std::string xi = std::to_string(400 + k % 600) + "." + std::to_string(100000 + k);
    bytes += xi + (k % 70000 == 3 ? " ; " : ";") + "1.5" + std::to_string(k % 1000) + "\n";
    x.push_back(std::stod(xi));
  }
  return bytes;
}

// However many bytes a read brings, the pairs are the same to the bit, in file order, and their
// lines too.
TEST(LabFileReads, ReadsOfAnySizeGiveTheSamePairs) {
  std::vector<double> x;
  const std::string bytes = LargeFile(x);
  for (const std::size_t chunk :
       {std::size_t{4096}, std::size_t{300000}, std::size_t{1} << 20, std::size_t{64} << 20}) {
    SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
    MemoryFileVersion version;
    version.bytes = bytes;
    version.chunk = chunk;
    testing::SetMemoryFile(kPath, {version});
    PairTable table;
    ReadDescription read;
    ASSERT_TRUE(ReadLabPairs(kPath, {}, table, read).ok);
    ASSERT_EQ(table.x.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(table.x[i]), std::bit_cast<std::uint64_t>(x[i]))
          << "pair " << i;
    }
    EXPECT_EQ(read.comment_lines, 6);
    EXPECT_EQ(LineOfPair(table, 299999), 300000 + 1 + 6);
    EXPECT_EQ(testing::OpenMemoryFileCount(), 0);
  }
  testing::ClearMemoryFiles();
}

// A read that fails, early or in a fill read ahead late in the file, fails the reading with
// the system's reason, and leaves no pairs.
TEST(LabFileReads, AReadErrorAnywhereFailsTheReading) {
  std::vector<double> x;
  const std::string bytes = LargeFile(x);
  for (const std::int64_t at : {std::int64_t{100}, std::int64_t{5'000'000}}) {
    SCOPED_TRACE("read error at byte " + std::to_string(at));
    MemoryFileVersion version;
    version.bytes = bytes;
    version.chunk = std::size_t{64} << 20;
    version.read_error_at = at;
    testing::SetMemoryFile(kPath, {version});
    PairTable table;
    ReadDescription read;
    const LoadStatus status = ReadLabPairs(kPath, {}, table, read);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.reason, testing::kReadErrorReason);
    EXPECT_TRUE(table.x.empty());
    EXPECT_EQ(testing::OpenMemoryFileCount(), 0);
  }
  testing::ClearMemoryFiles();
}

}  // namespace
}  // namespace hartmann
