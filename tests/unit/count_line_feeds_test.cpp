// The count of LFs of the first pass, in whichever form the program was built with, against a
// count one byte at a time.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "measurements/count_line_feeds.h"

namespace hartmann {
namespace {

struct Expected {
  std::size_t line_feeds;
  bool plain;
};

Expected CountOneByteAtATime(const std::string& bytes) {
  Expected expected{0, true};
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    expected.line_feeds += byte == '\n';
    if (byte == '\r' || byte == 0 || byte >= 0x80) expected.plain = false;
  }
  return expected;
}

void ExpectCount(const std::string& bytes, std::size_t offset) {
  // The bytes stand at an offset from an aligned start, as a line does inside a fill.
  std::string buffer(offset, 'x');
  buffer += bytes;
  std::size_t line_feeds = 0;
  const bool plain = CountLineFeedsOfPlainBytes(
      reinterpret_cast<const unsigned char*>(buffer.data()) + offset, bytes.size(), line_feeds);
  const Expected expected = CountOneByteAtATime(bytes);
  EXPECT_EQ(plain, expected.plain);
  if (expected.plain) {
    EXPECT_EQ(line_feeds, expected.line_feeds);
  }
}

TEST(CountLineFeeds, Rows) {
  const std::string kLong = "412.5,1.5321234\n";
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
      std::string(255 * 16 + 1, '\n'),
      std::string(300 * 16 + 7, '\n'),
      "1,2\r\n",
      "\r",
      std::string(1, '\0'),
      "\x80",
      "\xC3\xA4",
      std::string(40, 'a') + "\r",
      std::string(40, 'a') + std::string(1, '\0') + std::string(40, 'a'),
      std::string(31, 'a') + "\xFF",
      [&] {
        std::string s;
        while (s.size() < 4096) s += kLong;
        return s;
      }(),
  };
  for (const std::string& row : rows) {
    for (std::size_t offset = 0; offset < 16; offset += 5) {
      SCOPED_TRACE("row of " + std::to_string(row.size()) + " bytes at offset " +
                   std::to_string(offset));
      ExpectCount(row, offset);
    }
  }
}

TEST(CountLineFeeds, RandomBytesAtEverySizeAndOffset) {
  std::mt19937 random(11);
  const std::string common = "\n\n123.,abc";
  const std::string rare = std::string("\r") + '\0' + "\x80\xFF";
  for (std::size_t size = 0; size <= 200; ++size) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      std::string bytes;
      const bool with_rare = random() % 3 == 0;
      for (std::size_t k = 0; k < size; ++k) {
        bytes += with_rare && random() % 50 == 0 ? rare[random() % rare.size()]
                                                 : common[random() % common.size()];
      }
      SCOPED_TRACE("size " + std::to_string(size) + ", offset " + std::to_string(offset));
      ExpectCount(bytes, offset);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace hartmann
