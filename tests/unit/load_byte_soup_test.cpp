// The load reads plain lines in bulk and counts lines in bulk where the build has the faster
// readers; on any bytes it must give the pairs and notes of the plain program's own reading,
// line by line through ReadLine, SplitMeasurementLine and ScanDecimal. And ReadLine must find
// the lines and texts that a reading one byte at a time finds.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "../support/noted_lines.h"
#include "../support/path_text.h"
#include "measurements/load_notes.h"
#include "measurements/parse_decimal.h"
#include "measurements/read_measurement_file.h"
#include "measurements/split_measurement_line.h"
#include "measurements/text_reader.h"

namespace hartmann {
namespace {

// The lines of a file, byte by byte: LF, CR LF, a lone CR and NUL end a line; a lead byte
// takes the next 1 to 3 bytes whatever they are; a stray byte stands for "?"; a character cut
// short by the end of the file is dropped. The text ends at a NUL taken inside a character.
// A second reading of the line rules, written apart from ReadLine on purpose (the test holds
// each to the other), so it is no duplicate to fold into the reader.
std::vector<std::string> PlainLines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < file.size()) {
    std::string line;
    while (i < file.size()) {
      const auto byte = static_cast<unsigned char>(file[i++]);
      if (byte == '\n' || byte == 0) break;
      if (byte == '\r') {
        if (i < file.size() && file[i] == '\n') ++i;
        break;
      }
      const std::size_t trailing = byte >= 0xF0 && byte < 0xF8   ? 3
                                   : byte >= 0xE0 && byte < 0xF0 ? 2
                                   : byte >= 0xC0 && byte < 0xE0 ? 1
                                                                 : 0;
      if (byte >= 0x80 && trailing == 0) {
        line += '?';
      } else if (file.size() - i < trailing) {
        i = file.size();
      } else {
        line.append(file, i - 1, trailing + 1);
        i += trailing;
      }
    }
    lines.push_back(line.substr(0, line.find('\0')));
  }
  return lines;
}

struct PlainTable {
  std::vector<std::uint32_t> x;
  std::vector<std::uint32_t> n;
};

// The pairs of those lines by the plain program's split and number scan.
PlainTable PlainLoad(const std::vector<std::string>& lines) {
  PlainTable table;
  float x = 0.0f;
  float n = 0.0f;
  for (const std::string& line : lines) {
    std::string_view x_text;
    std::string_view n_text;
    if (SplitMeasurementLine(line, x_text, n_text)) {
      x = ParseDecimal(x_text);
      n = ParseDecimal(n_text);
    }
    table.x.push_back(std::bit_cast<std::uint32_t>(x));
    table.n.push_back(std::bit_cast<std::uint32_t>(n));
  }
  return table;
}

// The notes of those lines by the plain program's classification of each line: the faster
// readers must leave every line that needs one to the plain code.
LoadNotes PlainNotes(const std::vector<std::string>& lines) {
  LoadNotes notes;
  std::int64_t i = 0;
  for (const std::string& line : lines) {
    ++i;
    std::string_view x_text;
    std::string_view n_text;
    if (!SplitMeasurementLine(line, x_text, n_text)) {
      AddNote(notes, i, NoteKind::kNoComma, line);
      continue;
    }
    const DecimalField x = ScanDecimal(x_text);
    const DecimalField n = ScanDecimal(n_text);
    if (!x.number || !n.number) AddNote(notes, i, NoteKind::kNoNumber, line);
    if (x.text_after || n.text_after) AddNote(notes, i, NoteKind::kTextAfterNumber, line);
    if (x.out_of_range || n.out_of_range) AddNote(notes, i, NoteKind::kOutOfRange, line);
    if (x.named || n.named) AddNote(notes, i, NoteKind::kNamedValue, line);
  }
  return notes;
}

// Where the reader's fills end in a file that keeps filling them: the buffer doubles from its
// first size to its largest.
std::vector<std::size_t> FillEnds() {
  std::vector<std::size_t> ends;
  std::size_t end = 0;
  for (std::size_t size = TextReader::kFirstBufferSize; ends.size() < 9;
       size = std::min(2 * size, TextReader::kLargestBufferSize)) {
    end += size;
    ends.push_back(end);
  }
  return ends;
}

// The first fill, one in the middle of the growth, the last one that grows, and a full-size one.
std::vector<std::size_t> SomeFillEnds() {
  const std::vector<std::size_t> ends = FillEnds();
  return {ends[0], ends[2], ends[5], ends[7]};
}

class LoadByteSoup : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("hartmann-fit-soup-" + std::to_string(std::random_device{}()) + ".txt");
  }
  void TearDown() override { std::filesystem::remove(path_); }

  std::u16string Write(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return testing::Path(path_.string());
  }

  // ReadLine against the reading one byte at a time, and the load against the plain reading.
  void ExpectSameAsPlainReading(const std::string& bytes) {
    const std::u16string path = Write(bytes);
    const std::vector<std::string> lines = PlainLines(bytes);

    TextReader reader;
    std::u16string reason;
    ASSERT_TRUE(OpenTextReader(reader, path, reason));
    std::vector<std::string> texts;
    while (!AtEnd(reader)) texts.emplace_back(ReadLine(reader));
    CloseTextReader(reader);
    EXPECT_EQ(texts, lines);

    MeasurementTable table;
    LoadNotes notes;
    ASSERT_TRUE(ReadMeasurementFile(path, table, &notes).ok);
    const LoadNotes expected_notes = PlainNotes(lines);
    EXPECT_EQ(notes.counts, expected_notes.counts);
    testing::ExpectSameNotedLines(notes.lines, expected_notes.lines);
    const PlainTable expected = PlainLoad(lines);
    ASSERT_EQ(table.count, static_cast<std::int64_t>(lines.size()));
    ASSERT_EQ(table.x.size(), lines.size() + 1);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(table.x[0]), 0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(table.n[0]), 0u);
    PlainTable got;
    for (std::size_t i = 1; i < table.x.size(); ++i) {
      got.x.push_back(std::bit_cast<std::uint32_t>(table.x[i]));
      got.n.push_back(std::bit_cast<std::uint32_t>(table.n[i]));
    }
    EXPECT_EQ(got.x, expected.x);
    EXPECT_EQ(got.n, expected.n);
  }

  std::filesystem::path path_;
};

// Pieces that make lines of numbers, line ends of every kind and broken UTF-8.
const std::vector<std::string> kPieces = {"1",
                                          "2",
                                          "5",
                                          "0",
                                          ".",
                                          ",",
                                          ",",
                                          "-",
                                          "+",
                                          "e",
                                          "E",
                                          " ",
                                          "\t",
                                          "400",
                                          "1.5337469",
                                          "380.0006",
                                          "\n",
                                          "\n",
                                          "\n",
                                          "\r",
                                          "\r\n",
                                          std::string(1, '\0'),
                                          "\xC3",
                                          "\xC3\xA4",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80",
                                          "\xE2",
                                          "\xF0",
                                          "\x80",
                                          "\xBF",
                                          "\xFF",
                                          "\xF8",
                                          "\xEF\xBB\xBF",
                                          "+Infinity",
                                          "NaN",
                                          "x,n",
                                          "1e40",
                                          "1e-50"};

std::string Soup(std::mt19937_64& random, std::size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += kPieces[random() % kPieces.size()];
  bytes.resize(size);
  return bytes;
}

TEST_F(LoadByteSoup, RandomBytesReadAsThePlainReadingReadsThem) {
  std::mt19937_64 random(3);
  for (int k = 0; k < 300; ++k) {
    const std::size_t size = random() % 4 == 0 ? random() % 40 : random() % 13000;
    const std::string bytes = Soup(random, size);
    SCOPED_TRACE("soup " + std::to_string(k) + " of " + std::to_string(size) + " bytes");
    ExpectSameAsPlainReading(bytes);
    if (HasFailure()) return;
  }
}

// A line end, a lead byte or a CR right at the end of a fill has its next bytes in the next
// fill.
TEST_F(LoadByteSoup, SpecialBytesAtTheEndOfAFillOrBlock) {
  const std::vector<std::string> specials = {
      "\r",     "\r\n",     "\n",           std::string(1, '\0'),
      "\xC3",   "\xE2\x82", "\xF0\x9F\x98", "\xF0",
      "\xC3\n", "\r\r",     "\x80",         "5,"};
  for (const std::size_t boundary : SomeFillEnds()) {
    for (const std::string& special : specials) {
      for (std::size_t shift = 0; shift < 4; ++shift) {
        for (const std::string& tail : {std::string(), std::string("\n"), std::string("7,8\n"),
                                        std::string("\r"), std::string("\xA4,9")}) {
          SCOPED_TRACE("boundary " + std::to_string(boundary) + ", shift " + std::to_string(shift) +
                       ", tail of " + std::to_string(tail.size()));
          std::string bytes;
          while (bytes.size() + 20 < boundary) bytes += "412.5,1.5321234\n";
          bytes += std::string(boundary - bytes.size() - special.size() + shift, '1');
          bytes += special + tail;
          ExpectSameAsPlainReading(bytes);
          if (HasFailure()) return;
        }
      }
    }
  }
}

// A number field as data files hold it, or nearly: blanks, a sign, digits with or without a
// point, now and then too many digits, an exponent, a value halfway between two floats.
std::string NumberField(std::mt19937_64& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
  if (pick(40) == 0) {
    const std::vector<std::string> odd = {
        "16777217", "-16777217.0", "+Infinity",        "NaN",   "",    ".", "-", "+.5", "5.", "1e5",
        "0.1",      "\v2.5",       "9007199254740993", "1.2.3", "-0.0"};
    return odd[static_cast<std::size_t>(pick(static_cast<int>(odd.size())))];
  }
  std::string text;
  for (int k = pick(8) == 0 ? 1 + pick(3) : 0; k > 0; --k) text += " \t"[pick(2)];
  if (pick(5) == 0) text += "+-"[pick(2)];
  const int before = pick(10) == 0 ? pick(24) : pick(5);
  for (int d = 0; d < before; ++d) text += static_cast<char>('0' + pick(10));
  if (pick(6) != 0) {
    text += '.';
    const int after = pick(10) == 0 ? pick(24) : pick(10);
    for (int d = 0; d < after; ++d) text += static_cast<char>('0' + pick(10));
  }
  return text;
}

// Lines of two numbers, most of them plain, with every kind of line end and now and then
// text behind n, a missing comma or a byte from 0x80.
std::string PlainSoup(std::mt19937_64& random, std::size_t size) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
  const std::vector<std::string> ends = {
      "\n", "\n", "\n", "\n", "\r\n", "\r", std::string(1, '\0')};
  std::string bytes;
  while (bytes.size() < size) {
    bytes += NumberField(random);
    if (pick(30) != 0) bytes += ',';
    bytes += NumberField(random);
    if (pick(30) == 0)
      bytes += std::vector<std::string>{" ", ",3", "x", "e-1",
                                        "\xC3\xA4"}[static_cast<std::size_t>(pick(5))];
    bytes += ends[static_cast<std::size_t>(pick(static_cast<int>(ends.size())))];
  }
  bytes.resize(size);
  return bytes;
}

TEST_F(LoadByteSoup, PlainLinesOfEveryShapeReadAsThePlainReadingReadsThem) {
  std::mt19937_64 random(17);
  for (int k = 0; k < 200; ++k) {
    const std::size_t size = random() % 5 == 0 ? random() % 100 : random() % 20000;
    const std::string bytes = PlainSoup(random, size);
    SCOPED_TRACE("plain soup " + std::to_string(k) + " of " + std::to_string(size) + " bytes");
    ExpectSameAsPlainReading(bytes);
    if (HasFailure()) return;
  }
}

// Lines read in bulk from the fill stop where a line runs over the end of the fill; each place
// of that end within the line, with each line end, reads the same. A CR as the last byte there
// must wait for the next fill to see whether LF follows.
TEST_F(LoadByteSoup, PlainLineAcrossTheEndOfAFillOrBlockAtEveryOffset) {
  const std::string line = "412.5,1.5321234";
  for (const std::size_t boundary : SomeFillEnds()) {
    for (const std::string& end : {std::string("\n"), std::string("\r\n"), std::string("\r")}) {
      for (std::size_t offset = 0; offset <= line.size() + end.size(); ++offset) {
        SCOPED_TRACE("boundary " + std::to_string(boundary) + ", offset " + std::to_string(offset) +
                     ", line end of " + std::to_string(end.size()));
        std::string bytes(offset, ' ');
        bytes += "1,2\n";
        while (bytes.size() < boundary + 100) bytes += line + end;
        bytes += "7.25,-0.5";
        ExpectSameAsPlainReading(bytes);
        if (HasFailure()) return;
      }
    }
  }
}

// Lines of one shape (the same places for digits, point, sign, comma and line end) are read
// together; a line that leaves the shape anywhere, a value halfway between two floats, or a
// shape too long for the fast way must end the run and read as the plain reading reads it.
TEST_F(LoadByteSoup, RunsOfLinesOfOneShape) {
  const std::vector<std::string> rows = {
      "380.0000,1.5337469\n380.0001,1.5337295\n380.0001,1.5337568\n",
      // 2^24 + 1 lies halfway between two floats; the general way rounds it.
      "16777216,1\n16777216,1\n16777217,1\n16777216,1\n16777219,1\n",
      "-0.0,-0\n-1.5,+2.25\n-0.0,-0\n0.0,0\n",
      "12345678,87654321\n99999999,.9999999\n12345678.,8765432.\n",
      // Nine to fifteen digits a field, in at most 16 bytes, take the wide way; sixteen
      // digits, a field of 17 bytes or a line of 33 bytes are not a shape, nor are exponents.
      // Blanks in front of a field are part of the shape.
      "123456789,1\n123456789,1\n1.23456789,2\n 1.5,2\n1.5, 2\n1e5,2\n1e5,2\n",
      "380.0000, 1.5337469\n380.0001, 1.5337295\n380.0001,\t1.5337568\n 380.0001, 1.5\n",
      "       12345678,1\n       12345678,1\n        12345678,1\n1,        12345678\n",
      "  -1.5,\t\t+2.25\n  -1.5,\t\t+2.25\n  -1.5,\t \t+2.25\n",
      // With its blanks a field still has 16 bytes at most.
      "               7,2\n               7,2\n                7,2\n                7,2\n",
      "1,               2\n1,               2\n1,                2\n1,                2\n",
      "  1234567.8901234,1\n  1234567.8901234,1\n 1234567.8901234,1\n",
      "12345678.9012345,1.52238012\n98765432.1098765,1.52238013\n12345678.9012345,0.5\n",
      "-1234567.9012345,+.12345678901234\n-7654321.0987654,+.98765432109876\n",
      "999999999999999,100000000000000\n000000000000001,0.00000000000001\n",
      "1234567890123456,1\n1234567890123456,1\n0.123456789012345,2\n0.123456789012345,2\n",
      "-1234567.9012345,-1.522380123456\n-1234567.9012345,-1.5223801234567\n",
      "16777217.0000000,1.000000001\n16777216.0000000,1.000000001\n",
      "1.5,2.5\r\n1.5,2.5\r\n1.5,2.5\n1.5,2.5\r1.5,2.5\n", "1,2\n1,2,3\n1,2\n1.2.3,4\n1,2\n"};
  for (const std::string& row : rows) {
    std::string bytes;
    while (bytes.size() < 9000) bytes += row;
    SCOPED_TRACE(row);
    ExpectSameAsPlainReading(bytes);
    if (HasFailure()) return;
  }

  std::mt19937_64 random(29);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
  struct Field {
    std::string blanks;
    std::string sign;
    int before;
    bool point;
    int after;
  };
  auto field_shape = [&] {
    std::string blanks;
    if (pick(4) == 0) {
      for (int b = 1 + pick(3); b > 0; --b) blanks += " \t"[pick(2)];
    }
    return Field{blanks, pick(4) == 0 ? std::string(1, "-+"[pick(2)]) : std::string(), pick(5),
                 pick(4) != 0, pick(9)};
  };
  auto field = [&](const Field& shape) {
    std::string text = shape.blanks + shape.sign;
    for (int d = 0; d < shape.before; ++d) text += static_cast<char>('0' + pick(10));
    if (shape.point) text += '.';
    for (int d = 0; d < shape.after; ++d) text += static_cast<char>('0' + pick(10));
    return text;
  };
  for (int k = 0; k < 60; ++k) {
    std::string bytes;
    while (bytes.size() < 30000) {
      const Field x = field_shape();
      const Field n = field_shape();
      const std::string end = pick(4) == 0 ? "\r\n" : "\n";
      for (int run = 1 + pick(300); run > 0; --run) {
        std::string line = field(x) + "," + field(n) + end;
        if (pick(40) == 0) {
          // One byte of the line changed, dropped or doubled.
          const auto at = static_cast<std::size_t>(pick(static_cast<int>(line.size())));
          const std::string others = "0.,-+x \r\n";
          switch (pick(3)) {
            case 0:
              line[at] = others[static_cast<std::size_t>(pick(static_cast<int>(others.size())))];
              break;
            case 1:
              line.erase(at, 1);
              break;
            default:
              line.insert(at, 1, line[at]);
              break;
          }
        }
        bytes += line;
      }
    }
    SCOPED_TRACE("runs " + std::to_string(k) + " of " + std::to_string(bytes.size()) + " bytes");
    ExpectSameAsPlainReading(bytes);
    if (HasFailure()) return;
  }
}

// Numbers written without their trailing zeros give a few shapes that take turns from line to
// line; the reader keeps several and reads through the changes. More shapes than it keeps, a
// wide shape among them, values halfway between two floats and lines of no shape must all
// read as the plain reading reads them.
TEST_F(LoadByteSoup, LinesWhoseShapesTakeTurns) {
  std::mt19937_64 random(31);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
  auto digits = [&](int count) {
    std::string text;
    for (int d = 0; d < count; ++d) text += static_cast<char>('0' + pick(10));
    return text;
  };
  for (int k = 0; k < 40; ++k) {
    const int kinds = 2 + pick(6);
    std::string bytes;
    while (bytes.size() < 40000) {
      const int kind = pick(8) == 0 ? pick(kinds) : pick(2);
      std::string line;
      switch (kind) {
        case 0:
          line = digits(3) + "." + digits(4) + "," + digits(1) + "." + digits(7);
          break;
        case 1:
          line = digits(3) + "." + digits(3) + "," + digits(1) + "." + digits(7);
          break;
        case 2:
          line = digits(3) + "." + digits(4) + "," + digits(1) + "." + digits(6);
          break;
        case 3:
          line = digits(4) + "." + digits(2) + ", -" + digits(1) + "." + digits(5);
          break;
        case 4:
          line = digits(3) + "." + digits(9) + "," + digits(1) + "." + digits(7);  // wide
          break;
        case 5:
          line = "16777217," + digits(1);  // halfway between two floats
          break;
        case 6:
          line = digits(2) + "e" + digits(1) + "," + digits(2);  // no shape
          break;
        default:
          line = "\t" + digits(5) + "," + digits(8);
          break;
      }
      bytes += line + (pick(6) == 0 ? "\r\n" : "\n");
    }
    SCOPED_TRACE("file " + std::to_string(k) + " of " + std::to_string(kinds) + " kinds of line");
    ExpectSameAsPlainReading(bytes);
    if (HasFailure()) return;
  }
}

// A line of the wide shape with a field of 16 bytes has its n 17 bytes in, and n's 16 bytes
// reach one byte beyond the 32 that each line may look at. Such a line 32 bytes before the
// end of a fill that fills the buffer (the end of the reader's memory) must be left to the
// plain reading.
TEST_F(LoadByteSoup, WideLineThirtyTwoBytesBeforeTheEndOfAFill) {
  const std::string line = "1234567.89012345,1.5\n";  // 21 bytes
  for (const std::size_t fill_end : SomeFillEnds()) {
    for (std::size_t shift = 0; shift < 3; ++shift) {
      SCOPED_TRACE("fill end " + std::to_string(fill_end) + ", shift " + std::to_string(shift));
      // The first line makes the others start at the end of the fill less 32, 31 and 30.
      const std::size_t first = (fill_end - 32 + shift) % line.size() + line.size();
      std::string bytes = std::string(first - 3, '7') + ",8\n";
      while (bytes.size() < fill_end + 100) bytes += line;
      ExpectSameAsPlainReading(bytes);
    }
  }
}

// The bulk count of the first pass keeps counters of one byte each; fills of nothing but LFs
// put the most on each counter.
TEST_F(LoadByteSoup, LongRunsOfLineFeedsCountInFull) {
  for (const std::string& bytes :
       {std::string(10000, '\n'), std::string(4095, '\n') + "1,2" + std::string(5000, '\n'),
        "1,2" + std::string(2 * TextReader::kLargestBufferSize, '\n') + "\r"}) {
    SCOPED_TRACE(std::to_string(bytes.size()) + " bytes");
    ExpectSameAsPlainReading(bytes);
  }
}

// A single line of 20 MB, digits in one field, loads and reads as the plain reading reads it.
TEST_F(LoadByteSoup, OneVeryLongLine) {
  ExpectSameAsPlainReading("1." + std::string(20'000'000, '0') + "1,2.5\n3,4");
  ExpectSameAsPlainReading(std::string(10'000'000, '7') + ",0." + std::string(10'000'000, '0') +
                           "\xC3\xA4");
}

// Every fill, read at once or read ahead, begins at a page boundary: the system's copy into
// memory a few bytes past one is slower, and malloc gives large blocks just there.
TEST_F(LoadByteSoup, EveryFillBeginsAtAPageBoundary) {
  const std::u16string path = Write(std::string(3 * TextReader::kLargestBufferSize + 5, '7'));
  for (const bool read_ahead : {false, true}) {
    SCOPED_TRACE(read_ahead ? "read ahead" : "read at once");
    TextReader reader;
    reader.largest_buffer = 4 * TextReader::kLargestBufferSize;
    std::u16string reason;
    ASSERT_TRUE(OpenTextReader(reader, path, reason));
    int fills = 0;
    while (!AtEnd(reader)) {
      ++fills;
      const std::span<const unsigned char> fill = UnreadBytes(reader);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fill.data()) % PageBuffer::kPage, 0u);
      if (read_ahead) ReadAhead(reader);
      ConsumeBytes(reader, fill.size());
    }
    EXPECT_GT(fills, 4);
  }
}

}  // namespace
}  // namespace hartmann
