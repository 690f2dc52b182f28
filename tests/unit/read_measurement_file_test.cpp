#include "measurements/read_measurement_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "table_fixtures.h"
#include "temp_file.h"

namespace hartmann {
namespace {

using testing::Pairs;

struct Row {
  std::string bytes;
  Pairs expected;
};

constexpr float kInf = std::numeric_limits<float>::infinity();

// Bytes of a literal that may hold NUL bytes.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

std::string Printable(const std::string& bytes) {
  std::string out;
  for (const unsigned char ch : bytes) {
    if (ch >= 0x20 && ch < 0x7F) {
      out.push_back(static_cast<char>(ch));
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[ch >> 4]);
      out.push_back(kHex[ch & 15]);
    }
  }
  return out;
}

void ExpectTable(const std::string& bytes, const Pairs& expected) {
  SCOPED_TRACE(Printable(bytes));
  MeasurementTable table;
  const LoadStatus status = ReadMeasurementFile(testing::WriteTempFile("table.csv", bytes), table);
  ASSERT_TRUE(status.ok);
  testing::ExpectPairs(table, expected);
}

void ExpectRows(std::initializer_list<Row> rows) {
  for (const Row& row : rows) ExpectTable(row.bytes, row.expected);
}

TEST(ReadMeasurementFile, SplitsEachLineAtItsFirstComma) {
  ExpectRows({
      {"1.5,2.5\n", {{1.5f, 2.5f}}},
      {"1.5, 2.5\n", {{1.5f, 2.5f}}},
      {" 1.5 ,2.5", {{1.5f, 2.5f}}},
      {"1,2,3\n", {{1.0f, 2.0f}}},
      {"400,1,5\n", {{400.0f, 1.0f}}},  // decimal commas: the scan stops at the second
      {"5,\n", {{5.0f, 0.0f}}},
      {",7\n", {{0.0f, 7.0f}}},
      {"2,5e-1\n", {{2.0f, 0.5f}}},
      {"2,+INFINITY\n", {{2.0f, kInf}}},
      {"2, +Infinity\n", {{2.0f, 0.0f}}},
      {"400,1.6234\n", {{400.0f, 1.6234f}}},
  });
}

TEST(ReadMeasurementFile, ALineWithoutACommaRepeatsThePreviousFields) {
  ExpectRows({
      {"x,n\n", {{0.0f, 0.0f}}},
      {"abc\n", {{0.0f, 0.0f}}},
      {"abc\n1,2\n", {{0.0f, 0.0f}, {1.0f, 2.0f}}},
      {"400,1.6\n\n500,1.5\n", {{400.0f, 1.6f}, {400.0f, 1.6f}, {500.0f, 1.5f}}},
      {"1,2\nheading\n3,4\n", {{1.0f, 2.0f}, {1.0f, 2.0f}, {3.0f, 4.0f}}},
  });
}

TEST(ReadMeasurementFile, LineEnds) {
  const Pairs two = {{1.0f, 2.0f}, {3.0f, 4.0f}};
  ExpectRows({
      {"", {}},
      {"1,2", {{1.0f, 2.0f}}},
      {"1,2\n", {{1.0f, 2.0f}}},
      {"1,2\r", {{1.0f, 2.0f}}},
      {"1,2\r\n", {{1.0f, 2.0f}}},
      {"1,2\r3,4", two},
      {"1,2\r\n3,4\r\n", two},
      {"1,2\n3,4", two},
      {"1,2\n\r3,4", {{1.0f, 2.0f}, {1.0f, 2.0f}, {3.0f, 4.0f}}},
      {"1,2\r\r\n3,4", {{1.0f, 2.0f}, {1.0f, 2.0f}, {3.0f, 4.0f}}},
      {"1,2\r\n\r\n", {{1.0f, 2.0f}, {1.0f, 2.0f}}},
      {"\n", {{0.0f, 0.0f}}},
      {Bytes("1,2\0"
             "3,4"),
       two},  // a NUL byte ends a line and is consumed
      {Bytes("1,2\0\n"), {{1.0f, 2.0f}, {1.0f, 2.0f}}},
  });
}

TEST(ReadMeasurementFile, MultiByteCharactersSwallowTheirFollowingBytes) {
  ExpectRows({
      // The LF is taken into the broken two-byte character, so the line runs on.
      {"1,2\xC3\n3,4\n", {{1.0f, 2.0f}}},
      {"1,2\xE2\r\n3,4\n", {{1.0f, 2.0f}}},
      // A NUL inside a character cuts the line's text, though reading goes on to the LF.
      {Bytes("1,2\xC3\0"
             "5\n7,8\n"),
       {{1.0f, 2.0f}, {7.0f, 8.0f}}},
      // A file that ends inside a character ends the line and drops the partial character.
      {"1,2\n\xE2\x82", {{1.0f, 2.0f}, {1.0f, 2.0f}}},
      {"1,2\n3,4\xF0", {{1.0f, 2.0f}, {3.0f, 4.0f}}},
      // A stray continuation byte reads as "?", which is no number.
      {"\x80"
       "1,2\n",
       {{0.0f, 2.0f}}},
      {"1,\xFF"
       "2\n",
       {{1.0f, 0.0f}}},
      {"1\xC3\xA4,2\n", {{1.0f, 2.0f}}},
      // A byte-order mark is skipped by the number scan like white space.
      {"\xEF\xBB\xBF"
       "400,1.5\n",
       {{400.0f, 1.5f}}},
  });
}

TEST(ReadMeasurementFile, LineRulesHoldAcrossBufferRefills) {
  // The reader's buffer holds 4096 bytes; these lines put a CR LF or a character's bytes on
  // both sides of a refill.
  const std::string padding(4095 - 3, ' ');
  ExpectRows({
      {"1,2" + padding + "\r\n3,4\n", {{1.0f, 2.0f}, {3.0f, 4.0f}}},
      {"1,2" + padding + "\r3,4\n", {{1.0f, 2.0f}, {3.0f, 4.0f}}},
      {"1,2" + padding + "\xC3\n3,4\n", {{1.0f, 2.0f}}},
      {"1,2" + padding + "\xF0\x9F\x98\x80\n3,4\n", {{1.0f, 2.0f}, {3.0f, 4.0f}}},
      {"1,2" + padding + "\n" + "3,4" + padding + "\r", {{1.0f, 2.0f}, {3.0f, 4.0f}}},
  });
  // A line far longer than the buffer is still one line.
  ExpectTable("7," + std::string(100000, '1') + "\n", {{7.0f, kInf}});
}

TEST(ReadMeasurementFile, CountsManyLines) {
  std::string bytes;
  Pairs expected;
  for (int i = 1; i <= 5000; ++i) {
    bytes += std::to_string(i) + "," + std::to_string(i % 7) + (i % 3 == 0 ? "\r\n" : "\n");
    expected.emplace_back(static_cast<float>(i), static_cast<float>(i % 7));
  }
  ExpectTable(bytes, expected);
}

TEST(ReadMeasurementFile, AFileThatCannotBeOpenedIsReportedWithItsReason) {
  MeasurementTable table;
  const LoadStatus status = ReadMeasurementFile(u"/nonexistent/hartmann-fit/data.csv", table);
  EXPECT_FALSE(status.ok);
  EXPECT_FALSE(status.reason.empty());
  EXPECT_EQ(table.count, 0);

  const LoadStatus empty_path = ReadMeasurementFile(u"", table);
  EXPECT_FALSE(empty_path.ok);
}

}  // namespace
}  // namespace hartmann
