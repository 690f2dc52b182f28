// The notes of the load: which lines read oddly, of what kind, with what text, and that the
// pairs stay what the line rules make of them.
#include "measurements/load_notes.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "measurements/read_measurement_file.h"
#include "table_fixtures.h"
#include "temp_file.h"

namespace hartmann {
namespace {

using testing::Pairs;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr NoteKind kNoComma = NoteKind::kNoComma;
constexpr NoteKind kNoNumber = NoteKind::kNoNumber;
constexpr NoteKind kTextAfter = NoteKind::kTextAfterNumber;
constexpr NoteKind kOutOfRange = NoteKind::kOutOfRange;
constexpr NoteKind kNamed = NoteKind::kNamedValue;

struct Note {
  std::int64_t line;
  NoteKind kind;
  std::string text;
};

struct Row {
  const char* what;
  std::string bytes;
  std::vector<Note> notes;
  Pairs pairs;
};

// The noted lines as expected; each kind counted as often as it is noted, unless counts says
// otherwise.
void ExpectNotes(const LoadNotes& notes, const std::vector<Note>& expected,
                 std::array<std::int64_t, kNoteKinds> counts = {}) {
  ASSERT_EQ(notes.lines.size(), expected.size());
  const bool count_them = counts == std::array<std::int64_t, kNoteKinds>{};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE("note " + std::to_string(k + 1));
    EXPECT_EQ(notes.lines[k].line, expected[k].line);
    EXPECT_EQ(notes.lines[k].kind, expected[k].kind);
    EXPECT_EQ(notes.lines[k].text, expected[k].text);
    if (count_them) ++counts[static_cast<std::size_t>(expected[k].kind)];
  }
  EXPECT_EQ(notes.counts, counts);
}

TEST(LoadNotes, EachKindOfLine) {
  const Row rows[] = {
      {"a clean file", "400,1.5\n500, 1.4 \n", {}, {{400, 1.5f}, {500, 1.4f}}},
      {"a heading", "lambda,n\n400,1.5\n", {{1, kNoNumber, "lambda,n"}}, {{0, 0}, {400, 1.5f}}},
      {"a heading without a comma",
       "Messung\n400,1.5\n",
       {{1, kNoComma, "Messung"}},
       {{0, 0}, {400, 1.5f}}},
      {"empty lines at the end",
       "400,1.5\n\n\r\n",
       {{2, kNoComma, ""}, {3, kNoComma, ""}},
       {{400, 1.5f}, {400, 1.5f}, {400, 1.5f}}},
      {"a German spreadsheet", "400;1,53085\n", {{1, kTextAfter, "400;1,53085"}}, {{400, 53085}}},
      {"a decimal comma", "400,1,5\n", {{1, kTextAfter, "400,1,5"}}, {{400, 1.0f}}},
      {"a unit", "400 nm,1.5\n", {{1, kTextAfter, "400 nm,1.5"}}, {{400, 1.5f}}},
      {"a comment", "# Probe 7\n400,1.5\n", {{1, kNoComma, "# Probe 7"}}, {{0, 0}, {400, 1.5f}}},
      {"a comment with a comma",
       "# Probe 7, Glas\n",
       {{1, kNoNumber, "# Probe 7, Glas"}},
       {{0, 0}}},
      {"an empty n field", "5,\n", {{1, kNoNumber, "5,"}}, {{5, 0}}},
      {"tab separated", "400\t1.5\n", {{1, kNoComma, "400⇥1.5"}}, {{0, 0}}},
      {"overflow and underflow",
       "1e39,1.5\n400,-1e-50\n400,0.0\n400,1e-40\n",
       {{1, kOutOfRange, "1e39,1.5"}, {2, kOutOfRange, "400,-1e-50"}},
       {{kInf, 1.5f}, {400, -0.0f}, {400, 0}, {400, 1e-40f}}},
      {"names",
       "NaN,1\n400,-INFINITY\n",
       {{1, kNamed, "NaN,1"}, {2, kNamed, "400,-INFINITY"}},
       {{std::bit_cast<float>(0xFFC00000u), 1}, {400, -kInf}}},
      {"a line of three kinds, once each",
       "x1e39,1e39 nm\n",
       {{1, kNoNumber, "x1e39,1e39 nm"},
        {1, kTextAfter, "x1e39,1e39 nm"},
        {1, kOutOfRange, "x1e39,1e39 nm"}},
       {{0, kInf}}},
      {"both fields of one kind: one note", "a,b\n", {{1, kNoNumber, "a,b"}}, {{0, 0}}},
      {"trailing blanks are no note", "400 , 1.5\t \r\n", {}, {{400, 1.5f}}},
      {"a byte-order mark is a blank",
       "\xEF\xBB\xBF"
       "400,1.5\n",
       {},
       {{400, 1.5f}}},
      {"a name after a byte-order mark is no name",
       "\xEF\xBB\xBFNaN,1\n",
       {{1, kNoNumber, "\uFEFFNaN,1"}},
       {{0, 1}}},
      {"a stray byte", "400,1.5\x80\n", {{1, kTextAfter, "400,1.5?"}}, {{400, 1.5f}}},
      {"ill-formed UTF-8 and controls in the text",
       "a\xC3(\x01\xE2\x82,1\n",
       {{1, kNoNumber, "a\uFFFD(\uFFFD\uFFFD,1"}},
       {{0, 1}}},
      {"a long line",
       "400," + std::string(50, 'x') + "\n",
       {{1, kNoNumber, "400," + std::string(36, 'x') + "…"}},
       {{400, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MeasurementTable table;
    LoadNotes notes;
    ASSERT_TRUE(
        ReadMeasurementFile(testing::WriteTempFile("notes.csv", row.bytes), table, &notes).ok);
    ExpectNotes(notes, row.notes);
    testing::ExpectPairs(table, row.pairs);
    EXPECT_EQ(notes.encoding, TextEncoding::kUtf8);
    // Without notes the pairs are the same.
    MeasurementTable without;
    ASSERT_TRUE(ReadMeasurementFile(testing::WriteTempFile("notes.csv", row.bytes), without).ok);
    testing::ExpectPairs(without, row.pairs);
  }
}

TEST(LoadNotes, TheFirstFiveLinesOfEachKindAreKeptAndAllCounted) {
  std::string bytes;
  for (int k = 1; k <= 30; ++k) bytes += k % 3 == 0 ? "\n" : (k % 3 == 1 ? "x,1\n" : "400,1\n");
  MeasurementTable table;
  LoadNotes notes;
  ASSERT_TRUE(ReadMeasurementFile(testing::WriteTempFile("many.csv", bytes), table, &notes).ok);
  ExpectNotes(notes,
              {{1, kNoNumber, "x,1"},
               {3, kNoComma, ""},
               {4, kNoNumber, "x,1"},
               {6, kNoComma, ""},
               {7, kNoNumber, "x,1"},
               {9, kNoComma, ""},
               {10, kNoNumber, "x,1"},
               {12, kNoComma, ""},
               {13, kNoNumber, "x,1"},
               {15, kNoComma, ""}},
              {10, 10, 0, 0, 0});
}

// Plain lines are read in bulk where the build has the faster readers; one odd line among a
// million is still found, with its number.
TEST(LoadNotes, OneOddLineAmongAMillion) {
  std::string bytes;
  for (int k = 1; k <= 1'000'000; ++k) {
    bytes += k == 765'432
                 ? "765,1.5 nm\n"
                 : std::to_string(400 + k % 600) + ".25,1.5" + std::to_string(k % 10) + "\n";
  }
  MeasurementTable table;
  LoadNotes notes;
  ASSERT_TRUE(ReadMeasurementFile(testing::WriteTempFile("million.csv", bytes), table, &notes).ok);
  ExpectNotes(notes, {{765'432, kTextAfter, "765,1.5 nm"}});
  ASSERT_EQ(table.count, 1'000'000);
  EXPECT_EQ(table.x[765'432], 765.0f);
  EXPECT_EQ(table.n[765'432], 1.5f);
  EXPECT_EQ(table.x[765'433], 833.25f);
}

// A note's text: valid UTF-8 whatever the line's bytes, tabs and controls shown, cut at 40
// characters.
TEST(LoadNotes, TheTextOfANote) {
  struct TextRow {
    std::string line;
    std::string text;
  };
  const TextRow rows[] = {
      {"abc", "abc"},
      {"\xC3\xA4", "\u00E4"},
      {"\xE2\x82\xAC", "\u20AC"},
      {"\xEF\xBB\xBF"
       "1",
       "\uFEFF1"},
      {"\xF0\x9F\x98\x80", "\U0001F600"},
      // Each maximal ill-formed subpart is one U+FFFD.
      {"\xC3", "\uFFFD"},
      {"\xC3(", "\uFFFD("},
      {"\xF0\x9F\x98", "\uFFFD"},
      {"\xF0\x9F\x98"
       "5",
       "\uFFFD"
       "5"},
      {"\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},  // overlong
      {"\xC0\xAF", "\uFFFD\uFFFD"},
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xFF"
       "1",
       "\uFFFD"
       "1"},
      {"\x80", "\uFFFD"},
      // A tab is shown, other control characters are not.
      {"1\t2", "1⇥2"},
      {"1\x0B"
       "2\x1B"
       "3\x7F"
       "4\xC2\x85"
       "5\xC2\xA0"
       "6",
       "1\uFFFD2\uFFFD3\uFFFD4\uFFFD5\u00A06"},
      // Forty characters stay; one more and the text is cut with "…".
      {std::string(40, 'a'), std::string(40, 'a')},
      {std::string(41, 'a'), std::string(40, 'a') + "…"},
      {std::string(39, 'a') + "\xC3\xA4\xC3\xA4", std::string(39, 'a') + "\u00E4…"},
      {std::string(39, 'a') + "\xE2\x82\xAC", std::string(39, 'a') + "\u20AC"},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(NoteText(row.line), row.text);
  }
}

}  // namespace
}  // namespace hartmann
