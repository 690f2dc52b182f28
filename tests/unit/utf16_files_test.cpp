// Files that begin with a UTF-16 byte-order mark are read as the same text in UTF-8 (the mark
// included, which reads as a blank), with the same line, field and number rules, so they give
// the same pairs bit for bit. Memory files take the place of the system's, so that the reads
// can end anywhere, inside the mark or a surrogate pair too.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/memory_file_access.h"
#include "../support/noted_lines.h"
#include "measurements/read_measurement_file.h"

namespace hartmann {
namespace {

using testing::MemoryFileVersion;

constexpr char16_t kPath[] = u"unicode.csv";

// The text of a literal that may hold NUL characters.
template <typename Char, std::size_t N>
std::basic_string<Char> Text(const Char (&literal)[N]) {
  return std::basic_string<Char>(literal, N - 1);
}

std::string Utf16Bytes(const std::u16string& text, bool big_endian) {
  std::string bytes;
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

struct Loaded {
  MeasurementTable table;
  LoadNotes notes;
};

Loaded Load(const std::string& bytes, std::size_t chunk) {
  MemoryFileVersion version;
  version.bytes = bytes;
  version.chunk = chunk;
  testing::SetMemoryFile(kPath, {version});
  Loaded loaded;
  EXPECT_TRUE(ReadMeasurementFile(kPath, loaded.table, &loaded.notes).ok);
  EXPECT_EQ(testing::OpenMemoryFileCount(), 0);
  testing::ClearMemoryFiles();
  return loaded;
}

std::vector<std::uint32_t> Bits(const MeasurementTable& table) {
  std::vector<std::uint32_t> bits;
  for (std::size_t i = 0; i < table.x.size(); ++i) {
    bits.push_back(std::bit_cast<std::uint32_t>(table.x[i]));
    bits.push_back(std::bit_cast<std::uint32_t>(table.n[i]));
  }
  return bits;
}

struct Row {
  const char* what;
  std::u16string text;  // with its byte-order mark
  std::string utf8;     // the same text in UTF-8, U+FFFD for each unpaired surrogate
  std::string tail;     // bytes behind the code units (an odd one)
};

TEST(Utf16Files, GiveThePairsOfTheSameTextInUtf8) {
  const Row rows[] = {
      {"the worked example as Notepad saves it",
       u"\uFEFF200,1.7\r\n300,1.6\r\n400,1.5666667\r\n500,1.55\r\n",
       "\xEF\xBB\xBF"
       "200,1.7\r\n300,1.6\r\n400,1.5666667\r\n500,1.55\r\n",
       ""},
      {"a heading, umlauts and a character beyond the first plane",
       u"\uFEFFWellenl\u00E4nge,n\n400,1.53\n\U0001D706=500,1.52\n600,1.51",
       "\xEF\xBB\xBFWellenl\xC3\xA4nge,n\n400,1.53\n\xF0\x9D\x9C\x86=500,1.52\n600,1.51", ""},
      {"a damaged file: unpaired surrogates, a NUL, a cut-off pair and an odd byte",
       Text(u"\uFEFF200,1.7\xD800\r\n\xDC00"
            u"300,1.6\n400\0,1.5666667\n"
            u"500,\xDBFF\xDBFF\xDC00"
            u"1.55\n600,1.5\xD83D"),
       Text("\xEF\xBB\xBF"
            "200,1.7\xEF\xBF\xBD\r\n\xEF\xBF\xBD"
            "300,1.6\n400\0,1.5666667\n"
            "500,\xEF\xBF\xBD\xF4\x8F\xB0\x80"
            "1.55\n600,1.5\xEF\xBF\xBD"),
       "7"},
      {"only the mark", u"\uFEFF", "\xEF\xBB\xBF", ""},
      {"the mark and a byte", u"\uFEFF", "\xEF\xBB\xBF\xEF\xBF\xBD", "A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Loaded utf8 = Load(row.utf8, 4096);
    EXPECT_EQ(utf8.notes.encoding, TextEncoding::kUtf8);
    for (const bool big_endian : {false, true}) {
      const std::string bytes = Utf16Bytes(row.text, big_endian) + row.tail;
      for (const std::size_t chunk :
           {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{4096}}) {
        SCOPED_TRACE(std::string(big_endian ? "big-endian" : "little-endian") +
                     ", reads of at most " + std::to_string(chunk) + " bytes");
        const Loaded utf16 = Load(bytes, chunk);
        EXPECT_EQ(utf16.table.count, utf8.table.count);
        EXPECT_EQ(Bits(utf16.table), Bits(utf8.table));
        EXPECT_EQ(utf16.notes.encoding,
                  big_endian ? TextEncoding::kUtf16Be : TextEncoding::kUtf16Le);
        EXPECT_EQ(utf16.notes.counts, utf8.notes.counts);
        testing::ExpectSameNotedLines(utf16.notes.lines, utf8.notes.lines);
      }
    }
  }
}

// Long UTF-16 files fill the reader's buffer as UTF-8 files do.
TEST(Utf16Files, ALongFileGivesThePairsOfItsUtf8Version) {
  std::u16string text = u"\uFEFF";
  std::string utf8 = "\xEF\xBB\xBF";
  for (int k = 0; k < 100000; ++k) {
    const std::string line =
        std::to_string(400 + k % 700) + "." + std::to_string(k % 97) +
        (k % 50 == 0 ? ",1.5\xC3\xA4\r\n" : ",1.5" + std::to_string(k % 89) + "\n");
    utf8 += line;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\xC3') {
        text += u'\u00E4';
        ++i;
      } else {
        text += static_cast<char16_t>(line[i]);
      }
    }
  }
  const Loaded expected = Load(utf8, 4096);
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    const Loaded got = Load(Utf16Bytes(text, big_endian), 1 << 20);
    EXPECT_EQ(got.table.count, 100000);
    EXPECT_EQ(Bits(got.table), Bits(expected.table));
    EXPECT_EQ(got.notes.counts, expected.notes.counts);
  }
}

// Only a mark at the very start makes a file UTF-16; the same bytes further on, half of one,
// and the mark in the other order of the bytes as text are read as they are.
TEST(Utf16Files, OtherFilesAreReadAsTheyAre) {
  for (const std::string& bytes : {Text("400,1.5\n\xFF\xFE"
                                        "4\0"),
                                   std::string("\xFF"
                                               "400,1.5\n"),
                                   std::string("\xFE"), std::string("\xFF"),
                                   std::string("\xEF\xBB\xBF"
                                               "400,1.5")}) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
      const Loaded loaded = Load(bytes, chunk);
      EXPECT_EQ(loaded.notes.encoding, TextEncoding::kUtf8);
    }
  }
  EXPECT_EQ(Load("\xFF"
                 "400,1.5\n",
                 1)
                .table.x[1],
            0.0f);  // "?400"
  EXPECT_EQ(Load("\xFF"
                 "400,1.5\n",
                 1)
                .table.n[1],
            1.5f);
}

}  // namespace
}  // namespace hartmann
