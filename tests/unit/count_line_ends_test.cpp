// The bulk count of the first pass, in whichever form the program was built with (and, in a
// second test program, in the form other processors build), against counts one byte at a time.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "accelerated/count_line_ends.h"
#include "accelerated/count_lines.h"

namespace hartmann::accelerated {
namespace {

// The line ends one byte at a time before the first NUL or byte from 0x80: an LF, and a CR
// that no LF follows among the bytes.
struct Expected {
  std::size_t line_ends = 0;
  std::size_t stop = 0;
};

Expected CountOneByteAtATime(const std::string& bytes) {
  Expected expected;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const auto byte = static_cast<unsigned char>(bytes[k]);
    if (byte == 0 || byte >= 0x80) break;
    const bool lf_follows = k + 1 < bytes.size() && bytes[k + 1] == '\n';
    expected.line_ends += byte == '\n' || (byte == '\r' && !lf_follows);
    expected.stop = k + 1;
  }
  return expected;
}

// The bytes stand at an offset from an aligned start, as lines do inside a fill. An LF right
// behind them is not theirs: it is not counted, and a CR at their end still ends a line.
void ExpectSameCount(const std::string& bytes, std::size_t offset) {
  std::string buffer(offset, 'x');
  buffer += bytes;
  buffer += '\n';
  std::size_t stop = 0;
  const std::size_t counted = CountLineEnds(
      reinterpret_cast<const unsigned char*>(buffer.data()) + offset, bytes.size(), stop);
  const Expected expected = CountOneByteAtATime(bytes);
  EXPECT_EQ(counted, expected.line_ends);
  EXPECT_EQ(stop, expected.stop);
}

TEST(CountLineEnds, Rows) {
  const std::vector<std::string> rows = {
      "",
      "\n",
      "1,2",
      "1,2\n3,4\n",
      std::string(15, 'a') + "\n",
      std::string(16, '\n'),
      std::string(17, '\n'),
      // 255 loads of LFs fill each byte counter; more must start new counters.
      std::string(255 * 16, '\n'),
      std::string(255 * 16 + 2, '\n'),
      std::string(300 * 16 + 7, '\n'),
      "\r",
      "\r\n",
      "\n\r",
      "\r\r\n",
      "1,2\r\n3,4\r\n",
      "1,2\r3,4\r",
      // A CR LF across the sixteen bytes of one load and the next.
      std::string(15, 'a') + "\r\n" + std::string(15, 'a'),
      std::string(16, 'a') + "\r\n",
      std::string(15, 'a') + "\r",
      std::string(16, 'a') + "\r",
      std::string(255 * 16 + 1, '\r'),
      // The count stops at a NUL or a byte from 0x80, wherever it stands in a load.
      std::string(1, '\0'),
      "\x80",
      "1,2\n\xC3\xA4\n",
      std::string(40, 'a') + std::string(1, '\0') + std::string(40, '\n'),
      std::string(31, '\n') + "\xFF" + std::string(31, '\n'),
      std::string(16 * 300, '\n') + "\xC3" + std::string(50, '\n'),
      std::string(40, 'a') + "\r" + std::string(1, '\0'),
      std::string(17, 'a') + "\r\x80",
  };
  for (const std::string& row : rows) {
    for (std::size_t offset = 0; offset < 16; offset += 5) {
      SCOPED_TRACE("row of " + std::to_string(row.size()) + " bytes at offset " +
                   std::to_string(offset));
      ExpectSameCount(row, offset);
    }
  }
}

// Random bytes of every size to 200 at every offset, mostly line ends and ordinary bytes; in a
// third of them one byte in fifty a NUL or from 0x80.
TEST(CountLineEnds, RandomBytesAtEverySizeAndOffset) {
  const std::string common = "\r\n\r\n\n\n123.,a";
  const std::string rare = std::string(1, '\0') + "\x80\xFF\xC3";
  std::mt19937 random(12);
  for (std::size_t size = 0; size <= 200; ++size) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      std::string bytes;
      const bool with_rare = random() % 3 == 0;
      for (std::size_t k = 0; k < size; ++k) {
        bytes += with_rare && random() % 50 == 0 ? rare[random() % rare.size()]
                                                 : common[random() % common.size()];
      }
      SCOPED_TRACE("size " + std::to_string(size) + ", offset " + std::to_string(offset));
      ExpectSameCount(bytes, offset);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The lines the first pass takes in bulk: those that end before the first NUL or byte from
// 0x80, and not at a CR that is the span's last byte (its LF may come with the next fill).
TEST(CountLines, TakesTheLinesThatEndInTheSpan) {
  struct Row {
    std::string bytes;
    std::int64_t lines;
    std::size_t taken;
  };
  const std::vector<Row> rows = {
      {"", 0, 0},
      {"1,2", 0, 0},
      {"1,2\n", 1, 4},
      {"1,2\n3,4", 1, 4},
      {"1,2\r\n3,4\r\n", 2, 10},
      {"1,2\r", 0, 0},
      {"1,2\r\r", 1, 4},
      {"1,2\r3", 1, 4},
      {"1,2\n\r", 1, 4},
      {"\n\n\n", 3, 3},
      {"1,2\n3\xC3\xA4\n", 1, 4},
      {std::string("1,2\n3,4\0\n", 9), 1, 4},
      {std::string("1,2\r\0", 5), 1, 4},
      {"\xC3\n1,2\n", 0, 0},
      {std::string(40, '7') + "\n" + std::string(40, '8'), 1, 41},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    const BulkLines bulk =
        CountLines({reinterpret_cast<const unsigned char*>(row.bytes.data()), row.bytes.size()});
    EXPECT_EQ(bulk.lines, row.lines);
    EXPECT_EQ(bulk.bytes, row.taken);
  }
}

}  // namespace
}  // namespace hartmann::accelerated
