// The report's lenient reading: each dialect a lab's program writes gives exactly the pairs
// of its plain twin, and files that cannot be read unambiguously give a named line or an
// error instead of wrong pairs.
#include "lab_files/read_lab_pairs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/path_text.h"
#include "lab_files/find_lab_dialect.h"
#include "lab_files/read_description_wording.h"
#include "temp_file.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

using testing::Path;

std::string DialectFile(const std::string& name) {
  return std::string(HARTMANN_FIT_DIALECTS_DIR) + "/" + name;
}

// The twin's numbers by the C library's strtod (correctly rounded in glibc), apart from the
// code under test.
struct Columns {
  std::vector<double> x, n, s;
};

Columns ReadTwin(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Columns columns;
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string field;
    std::vector<double>* column[] = {&columns.x, &columns.n, &columns.s};
    for (std::size_t k = 0; std::getline(fields, field, ','); ++k) {
      column[k]->push_back(std::strtod(field.c_str(), nullptr));
    }
  }
  return columns;
}

void ExpectSameBits(const ColumnValues& got, const ColumnValues& expected, const char* what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got[k]), std::bit_cast<std::uint64_t>(expected[k]))
        << what << " of pair " << k << ": " << got[k] << " instead of " << expected[k];
  }
}

std::string Utf8(const std::u16string& text) {
  return ToUtf8(text);
}

struct DialectRow {
  const char* file;
  ColumnChoice columns;
  LabEncoding encoding;
  LabSeparator separator;
  char decimal_mark;
  bool quoted;
  HeadingUnit unit;
  std::int64_t heading_lines, comment_lines, blank_lines;
  std::int64_t first_pair_line;  // the pairs come from consecutive lines from here on
  std::string x_heading;         // the heading of the x column
};

TEST(ReadLabPairs, EachDialectGivesThePairsOfItsPlainTwin) {
  const LabEncoding utf8 = LabEncoding::kUtf8;
  const std::vector<DialectRow> rows = {
      {"german_spreadsheet.csv",
       {},
       LabEncoding::kUtf8WithBom,
       LabSeparator::kSemicolon,
       ',',
       false,
       HeadingUnit::kNm,
       1,
       0,
       0,
       2,
       "Wellenlänge (nm)"},
      {"german_spreadsheet_1252.csv",
       {},
       LabEncoding::kWindows1252,
       LabSeparator::kSemicolon,
       ',',
       false,
       HeadingUnit::kNm,
       1,
       0,
       0,
       2,
       "Wellenlänge (nm)"},
      {"unicode_text.txt",
       {},
       LabEncoding::kUtf16Le,
       LabSeparator::kTab,
       ',',
       false,
       HeadingUnit::kNone,
       1,
       0,
       0,
       2,
       "Wellenlänge"},
      {"quoted_point.csv",
       {},
       utf8,
       LabSeparator::kComma,
       '.',
       true,
       HeadingUnit::kNone,
       1,
       0,
       0,
       2,
       "wavelength"},
      {"quoted_comma.csv",
       {},
       utf8,
       LabSeparator::kComma,
       ',',
       true,
       HeadingUnit::kNone,
       1,
       0,
       0,
       2,
       "wavelength"},
      {"instrument.tsv",
       {},
       utf8,
       LabSeparator::kTab,
       '.',
       false,
       HeadingUnit::kNm,
       1,
       2,
       0,
       4,
       "lambda/nm"},
      {"numpy_savetxt.txt",
       {},
       utf8,
       LabSeparator::kBlanks,
       '.',
       false,
       HeadingUnit::kNone,
       0,
       1,
       0,
       2,
       "x"},
      {"aligned.txt",
       {},
       utf8,
       LabSeparator::kBlanks,
       '.',
       false,
       HeadingUnit::kNone,
       1,
       0,
       0,
       2,
       "lambda"},
      {"cr_line_ends.csv",
       {},
       utf8,
       LabSeparator::kComma,
       '.',
       false,
       HeadingUnit::kNone,
       1,
       0,
       0,
       2,
       "lambda"},
      {"micrometres.csv",
       {},
       utf8,
       LabSeparator::kComma,
       '.',
       false,
       HeadingUnit::kUm,
       1,
       0,
       0,
       2,
       "lambda [um]"},
      {"uncertainty.csv",
       {"", "", "3"},
       utf8,
       LabSeparator::kComma,
       '.',
       false,
       HeadingUnit::kNm,
       1,
       0,
       2,
       3,
       "wavelength_nm"},
  };
  for (const DialectRow& row : rows) {
    SCOPED_TRACE(row.file);
    PairTable table;
    ReadDescription read;
    const LoadStatus status = ReadLabPairs(Path(DialectFile(row.file)), row.columns, table, read);
    ASSERT_TRUE(status.ok) << Utf8(status.reason);
    const Columns twin = ReadTwin(DialectFile(std::string(row.file) + ".plain"));
    ASSERT_EQ(twin.x.size(), 16u);
    ExpectSameBits(table.x, twin.x, "x");
    ExpectSameBits(table.n, twin.n, "n");
    ExpectSameBits(table.s, twin.s, "s");
    EXPECT_EQ(read.encoding, row.encoding);
    EXPECT_EQ(read.separator, row.separator);
    EXPECT_EQ(read.decimal_mark, row.decimal_mark);
    EXPECT_EQ(read.quoted, row.quoted);
    EXPECT_EQ(read.unit, row.unit);
    EXPECT_EQ(read.data_lines, 16);
    EXPECT_EQ(read.skipped_lines, 0);
    EXPECT_EQ(read.heading_lines, row.heading_lines);
    EXPECT_EQ(read.comment_lines, row.comment_lines);
    EXPECT_EQ(read.blank_lines, row.blank_lines);
    EXPECT_EQ(read.lines, 16 + row.heading_lines + row.comment_lines + row.blank_lines);
    EXPECT_EQ(read.x.heading, row.x_heading);
    EXPECT_EQ(read.bad_uncertainties, 0);
    ASSERT_EQ(table.runs.size(), 1u);
    EXPECT_EQ(LineOfPair(table, 0), row.first_pair_line);
    EXPECT_EQ(LineOfPair(table, 15), row.first_pair_line + 15);
  }
}

TEST(ReadLabPairs, SaysWhatItFoundInGermanAndInKeys) {
  PairTable table;
  ReadDescription read;
  ASSERT_TRUE(ReadLabPairs(Path(DialectFile("german_spreadsheet_1252.csv")), {}, table, read).ok);
  EXPECT_EQ(DescribeDialect(read),
            "Trennzeichen Semikolon, Dezimalkomma, Kopfzeile 1 („Wellenlänge (nm);Brechzahl“), "
            "Einheit nm aus der Kopfzeile");
  EXPECT_EQ(DescribeLineNotes(read),
            (std::vector<std::string>{"1 Kopfzeile übergangen",
                                      "Zeile 1 („Wellenlänge (nm);Brechzahl“): Kopfzeile"}));
  EXPECT_EQ(EncodingKey(read.encoding), "windows-1252");
  EXPECT_EQ(SeparatorKey(read.separator), "semicolon");
  EXPECT_EQ(DecimalKey(read.decimal_mark), "comma");
  EXPECT_EQ(UnitKey(read.unit), "nm");

  ASSERT_TRUE(ReadLabPairs(Path(DialectFile("numpy_savetxt.txt")), {}, table, read).ok);
  EXPECT_EQ(DescribeDialect(read),
            "Trennzeichen Leerzeichen, Dezimalpunkt, Spaltennamen aus Kommentarzeile 1 („# x n“)");
  ASSERT_TRUE(ReadLabPairs(Path(DialectFile("uncertainty.csv")), {"", "", "u_n"}, table, read).ok);
  EXPECT_EQ(DescribeDialect(read),
            "Trennzeichen Komma, Dezimalpunkt, x aus Spalte 1, n aus Spalte 2, Unsicherheit aus "
            "Spalte 3, Kopfzeile 1 („wavelength_nm,n,u_n“), Einheit nm aus der Kopfzeile");
  EXPECT_EQ(read.s.heading, "u_n");
}

// Columns by number or by their heading's name, in any letter case, with or without the unit.
TEST(ReadLabPairs, ColumnsByNumberOrName) {
  const std::string file = DialectFile("instrument.tsv");
  struct Row {
    ColumnChoice columns;
    int x, n, s;
  };
  for (const Row& row : std::vector<Row>{{{"1", "2", ""}, 1, 2, 0},
                                         {{"LAMBDA", "n", "t"}, 1, 2, 3},
                                         {{"lambda/nm", "N", "T/°C"}, 1, 2, 3},
                                         {{"3", "", ""}, 3, 1, 0},
                                         {{"", "", "T"}, 1, 2, 3}}) {
    SCOPED_TRACE(row.columns.x + "," + row.columns.n + "," + row.columns.s);
    PairTable table;
    ReadDescription read;
    const LoadStatus status = ReadLabPairs(Path(file), row.columns, table, read);
    ASSERT_TRUE(status.ok) << Utf8(status.reason);
    EXPECT_EQ(read.x.number, row.x);
    EXPECT_EQ(read.n.number, row.n);
    EXPECT_EQ(read.s.number, row.s);
    EXPECT_EQ(table.x.size(), 16u);
  }
  PairTable table;
  ReadDescription read;
  ASSERT_TRUE(ReadLabPairs(Path(DialectFile("german_spreadsheet.csv")),
                           {"WELLENLÄNGE", "brechzahl", ""}, table, read)
                  .ok);
  EXPECT_EQ(read.n.heading, "Brechzahl");
}

struct BadRow {
  const char* what;
  std::string bytes;
  ColumnChoice columns;
  std::string error;                      // a part of the reason; empty: the file reads
  SkipReason reason = SkipReason::kNone;  // the first skipped line's reason
  std::int64_t line = 0;                  // and its number
  std::int64_t pairs = 0;
};

std::string Lines(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

TEST(ReadLabPairs, FilesThatDoNotReadPlainlyGiveANamedLineOrAnError) {
  const std::vector<std::string> semicolon = {
      "400;1,53085", "420;1,52839", "440;1,52627", "460;1,52443", "480;1,52283", "500;1,52141",
      "520;1,52016", "540;1,51905", "560;1,51806", "580;1,51718", "600;1,51638"};
  const auto with = [&semicolon](std::size_t k, const std::string& line) {
    std::vector<std::string> lines = semicolon;
    lines[k] = line;
    return Lines(lines);
  };
  const std::vector<BadRow> rows = {
      {"two separators mixed",
       Lines({"400;1,53085", "420;1,52839", "440\t1,52627", "460\t1,52443"}),
       {},
       "Trennzeichen gemischt: Semikolon (Zeile 1: „400;1,53085“) und Tabulator (Zeile 3"},
      {"one line with another separator",
       with(4, "480\t1,52283"),
       {},
       "",
       SkipReason::kOtherSeparator,
       5,
       10},
      {"decimal commas with comma separator",
       Lines({"400,1,53085", "420,1,52839", "440,1,52627"}),
       {},
       "Komma als Trennzeichen und als Dezimalkomma nicht zu unterscheiden"},
      {"one decimal comma among points",
       Lines({"400,1.53085", "420,1,52839", "440,1.52627", "460,1.52443", "480,1.52283",
              "500,1.52141", "520,1.52016", "540,1.51905", "560,1.51806", "580,1.51718",
              "600,1.51638"}),
       {},
       "",
       SkipReason::kTooManyFields,
       2,
       10},
      {"an empty column",
       Lines({"400;;1,53085", "420;;1,52839", "440;;1,52627"}),
       {},
       "Spalte 2 ist in allen Datenzeilen leer"},
      {"an empty column, the columns chosen",
       Lines({"400;;1,53085", "420;;1,52839"}),
       {"1", "3", ""},
       "",
       SkipReason::kNone,
       0,
       2},
      {"a text among numbers", with(2, "440;n. a."), {}, "", SkipReason::kText, 3, 10},
      {"an empty field", with(2, "440;"), {}, "", SkipReason::kEmptyField, 3, 10},
      {"a missing field", with(2, "440"), {}, "", SkipReason::kMissingField, 3, 10},
      {"NaN by name", with(2, "440;NaN"), {}, "", SkipReason::kNamedValue, 3, 10},
      {"beyond the double range", with(2, "440;1e400"), {}, "", SkipReason::kOutOfRange, 3, 10},
      {"below the double range", with(2, "440;1e-400"), {}, "", SkipReason::kOutOfRange, 3, 10},
      {"a decimal point among commas",
       with(2, "440;1.52627"),
       {},
       "",
       SkipReason::kOtherDecimal,
       3,
       10},
      {"a quote not closed", with(2, "440;\"1,52627"), {}, "", SkipReason::kUnclosedQuote, 3, 10},
      {"decimal points and commas mixed",
       Lines({"400;1,53085", "420;1.52839", "440;1,52627"}),
       {},
       "Dezimalpunkt und Dezimalkomma gemischt"},
      {"NUL bytes",
       std::string("400,1.53085\n\0\0\0\n420,1.52839\n", 28),
       {},
       "keine Textdatei (sie enthält NUL-Bytes)"},
      {"UTF-16 without its mark",
       std::string("4\0"
                   "0\0"
                   "0\0"
                   ",\0"
                   "1\0\n\0",
                   12),
       {},
       "keine Textdatei (sie enthält NUL-Bytes)"},
      {"control bytes",
       "\x01\x02\x03\x04\x05\x06 400,1.5\n",
       {},
       "keine Textdatei (sie besteht zu einem großen Teil aus Steuerzeichen)"},
      {"no line with two numbers", Lines({"lambda;n", "400", "420"}), {}, "keine Datenzeile"},
      {"a column number beyond the columns",
       Lines({"400;1,53085", "420;1,52839"}),
       {"1", "5", ""},
       "Spalte 5 für n gibt es nicht (die Datei hat 2 Spalten)"},
      {"a name without a heading",
       Lines({"400;1,53085", "420;1,52839"}),
       {"lambda", "", ""},
       "Spalte „lambda“ für x nicht gefunden: die Datei hat keine Kopfzeile"},
      {"a name the heading lacks",
       Lines({"x;n", "400;1,53085", "420;1,52839"}),
       {"", "", "s"},
       "Spalte „s“ für die Unsicherheit nicht gefunden (Kopfzeile „x;n“)"},
  };
  for (const BadRow& row : rows) {
    SCOPED_TRACE(row.what);
    PairTable table;
    ReadDescription read;
    const LoadStatus status =
        ReadLabPairs(testing::WriteTempFile("lab_bad.csv", row.bytes), row.columns, table, read);
    if (!row.error.empty()) {
      EXPECT_FALSE(status.ok);
      EXPECT_NE(Utf8(status.reason).find(row.error), std::string::npos) << Utf8(status.reason);
      EXPECT_TRUE(table.x.empty());
      continue;
    }
    ASSERT_TRUE(status.ok) << Utf8(status.reason);
    EXPECT_EQ(static_cast<std::int64_t>(table.x.size()), row.pairs);
    const LabLineNotes& skipped = read.notes[static_cast<std::size_t>(LabLineKind::kSkipped)];
    if (row.reason == SkipReason::kNone) {
      EXPECT_EQ(skipped.count, 0);
      continue;
    }
    EXPECT_EQ(read.skipped_lines, 1);
    EXPECT_EQ(read.data_lines, row.pairs + 1);
    ASSERT_EQ(skipped.first.size(), 1u);
    EXPECT_EQ(skipped.first[0].reason, row.reason) << SkipReasonKey(skipped.first[0].reason);
    EXPECT_EQ(skipped.first[0].line, row.line);
    // The pairs around the line left out keep their lines.
    EXPECT_EQ(LineOfPair(table, row.line - 2), row.line - 1);
    EXPECT_EQ(LineOfPair(table, row.line - 1), row.line + 1);
  }
}

TEST(ReadLabPairs, UncertaintiesThatCannotWeighAreNamed) {
  struct Row {
    const char* what;
    std::string third;  // the uncertainty of line 4
    UncertaintyProblem problem;
  };
  for (const Row& row : std::vector<Row>{{"zero", "0", UncertaintyProblem::kZero},
                                         {"zero with a sign", "-0.0", UncertaintyProblem::kZero},
                                         {"negative", "-0.00002", UncertaintyProblem::kNegative},
                                         {"a text", "n/a", UncertaintyProblem::kNotANumber},
                                         {"empty", "", UncertaintyProblem::kNotANumber},
                                         {"NaN", "NaN", UncertaintyProblem::kNotANumber}}) {
    SCOPED_TRACE(row.what);
    const std::string bytes = "x,n,s\n400,1.53085,0.00002\n420,1.52839,0.00002\n440,1.52627," +
                              row.third + "\n460,1.52443,-1\n";
    PairTable table;
    ReadDescription read;
    ASSERT_TRUE(
        ReadLabPairs(testing::WriteTempFile("lab_s.csv", bytes), {"", "", "3"}, table, read).ok);
    // The pairs stay; the report refuses the weighted fit and names the line.
    EXPECT_EQ(table.x.size(), 4u);
    EXPECT_EQ(table.s.size(), 4u);
    EXPECT_EQ(read.bad_uncertainties, 2);
    EXPECT_EQ(read.first_bad_uncertainty, row.problem);
    EXPECT_EQ(read.first_bad_uncertainty_line, 4);
    EXPECT_EQ(read.first_bad_uncertainty_text, "440,1.52627," + row.third);
  }
}

// The encoding is the whole file's: a byte that is no UTF-8 long after the heading makes the
// heading Windows-1252 too.
TEST(ReadLabPairs, OneByteThatIsNoUtf8MakesTheWholeFileWindows1252) {
  std::string bytes = "Wellenl\xC3\xA4nge (nm);n\n";  // valid UTF-8 as far as it goes
  for (int k = 0; k < 300; ++k) bytes += std::to_string(400 + k) + ";1,5\n";
  bytes +=
      "# Gr\xF6\xDF"
      "e\n";
  PairTable table;
  ReadDescription read;
  ASSERT_TRUE(ReadLabPairs(testing::WriteTempFile("lab_late.csv", bytes), {}, table, read).ok);
  EXPECT_EQ(read.encoding, LabEncoding::kWindows1252);
  EXPECT_EQ(read.heading_text, "WellenlÃ¤nge (nm);n");
  const LabLineNotes& comments = read.notes[static_cast<std::size_t>(LabLineKind::kComment)];
  ASSERT_EQ(comments.first.size(), 1u);
  EXPECT_EQ(comments.first[0].text, "# Größe");
  EXPECT_EQ(comments.first[0].line, 302);
  EXPECT_EQ(table.x.size(), 300u);
}

// The UTF-8 mark says UTF-8: a byte that is none stays an error of that UTF-8 file, shown as
// U+FFFD in the heading's names too.
TEST(ReadLabPairs, AFileWithTheUtf8MarkStaysUtf8) {
  PairTable table;
  ReadDescription read;
  ASSERT_TRUE(
      ReadLabPairs(testing::WriteTempFile("lab_bom_error.csv",
                                          "\xEF\xBB\xBFWellenl\xE4nge;n\n400;1,5\n420;1,4\n"),
                   {}, table, read)
          .ok);
  EXPECT_EQ(read.encoding, LabEncoding::kUtf8WithBom);
  EXPECT_EQ(read.x.heading, "Wellenl\uFFFDnge");
  EXPECT_EQ(read.heading_text, "Wellenl\uFFFDnge;n");
  EXPECT_EQ(table.x.size(), 2u);
}

// Lines across the reader's fills, in every line end form and in the number forms a lab's file
// may hold (signs, blanks and tabs around fields, exponents, zeros, a leading decimal comma):
// the lines read straight from a fill read as the full reading reads them, and as strtod
// reads the same text with a point.
TEST(ReadLabPairs, LongFilesReadAcrossFills) {
  const auto form = [](int k, std::string& x, std::string& n) {
    const std::string i = std::to_string(k);
    const std::string d = std::to_string(100 + k % 900);
    switch (k % 8) {
      case 0:
        x = i, n = "1," + d;
        break;
      case 1:
        x = " +" + i + " ", n = " 1," + d + " ";
        break;
      case 2:
        x = i, n = "-1," + d + "e-1";
        break;
      case 3:
        x = i + ",5", n = "1," + d;
        break;
      case 4:
        x = i + "\t", n = "\t1," + d + "\t";
        break;
      case 5:
        x = i, n = "0";
        break;
      case 6:
        x = i + "E0", n = "," + d;
        break;
      default:
        x = "-" + i, n = "1," + d + "E+2";
        break;
    }
  };
  const auto as_double = [](std::string text) {
    for (char& c : text) c = c == ',' ? '.' : c;
    return std::strtod(text.c_str(), nullptr);
  };
  for (const std::string separator : {";", " "})
    for (const char* end : {"\n", "\r\n", "\r"}) {
      SCOPED_TRACE(end[0] == '\r' ? (end[1] == '\n' ? "CR LF" : "CR") : "LF");
      SCOPED_TRACE("separator \"" + separator + "\"");
      std::string bytes = "x" + separator + "n" + end;
      std::vector<double> x;
      std::vector<double> n;
      for (int k = 0; k < 100000; ++k) {
        if (k % 997 == 0) bytes += std::string("# Kommentar") + end;
        std::string x_text;
        std::string n_text;
        form(k, x_text, n_text);
        bytes += x_text + separator + n_text + end;
        x.push_back(as_double(x_text));
        n.push_back(as_double(n_text));
      }
      PairTable table;
      ReadDescription read;
      ASSERT_TRUE(ReadLabPairs(testing::WriteTempFile("lab_long.csv", bytes), {}, table, read).ok);
      ExpectSameBits(table.x, x, "x");
      ExpectSameBits(table.n, n, "n");
      EXPECT_EQ(read.skipped_lines, 0);
      EXPECT_EQ(read.comment_lines, 101);
      EXPECT_EQ(read.lines, 100000 + 101 + 1);
      // The room kept from the file's size is never more than its bytes can hold pairs (of
      // four bytes at least); the pages of room not written are never set up.
      EXPECT_LE(table.x.capacity(), bytes.size() / 4 + 2);
      // Pair k is on line k + 2 plus the comments before it.
      for (const int k : {0, 996, 997, 998, 50000, 99999}) {
        EXPECT_EQ(LineOfPair(table, k), k + 2 + k / 997 + 1);
      }
    }
}

// Long files whose numbers change their form somewhere (more decimals, an exponent, -0, a
// number beyond 32 bits, fewer decimals) in the lines read on all cores: every pair reads as
// strtod reads its text, and the columns stay compact unless a number cannot be kept so.
TEST(ReadLabPairs, NumbersThatChangeTheirFormReadBitForBit) {
  struct Row {
    const char* name;
    const char* x_from;  // the x text of the lines from kChange on ("" : as before)
    const char* n_from;
    bool x_compact;
    bool n_compact;
  };
  const Row rows[] = {
      {"the same form throughout", "", "", true, true},
      {"more decimals", "", "1.123456789", true, true},
      {"fewer decimals", "500", "1.5", true, true},
      {"an exponent that writes a short decimal", "4.5e2", "", true, true},
      {"an exponent beyond nine decimals", "4.5e-12", "", false, true},
      {"minus zero", "", "-0.0", true, false},
      {"beyond 32 bits", "3000000000", "", false, true},
      {"ten decimals", "", "1.1234567891", true, false},
  };
  constexpr int kLines = 200000;
  constexpr int kChange = 150001;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string bytes = "lambda,n\n";
    std::vector<double> x;
    std::vector<double> n;
    for (int k = 0; k < kLines; ++k) {
      char x_text[32];
      char n_text[32];
      std::snprintf(x_text, sizeof x_text, "%d.%04d", 380 + k / 1000, k % 10000);
      std::snprintf(n_text, sizeof n_text, "1.%07d", 5000000 + k);
      const bool changed = k == kChange || k == kChange + 7;
      const std::string xt = changed && *row.x_from ? row.x_from : x_text;
      const std::string nt = changed && *row.n_from ? row.n_from : n_text;
      bytes += xt + "," + nt + "\n";
      x.push_back(std::strtod(xt.c_str(), nullptr));
      n.push_back(std::strtod(nt.c_str(), nullptr));
    }
    PairTable table;
    ReadDescription read;
    ASSERT_TRUE(ReadLabPairs(testing::WriteTempFile("lab_forms.csv", bytes), {}, table, read).ok);
    EXPECT_EQ(read.skipped_lines, 0);
    ExpectSameBits(table.x, x, "x");
    ExpectSameBits(table.n, n, "n");
    EXPECT_EQ(table.x.compact(), row.x_compact);
    EXPECT_EQ(table.n.compact(), row.n_compact);
  }
}

// The room for the table is guessed from the file's size and the lines of its beginning. A
// file whose later lines are far shorter than its first ones holds more pairs than that: the
// table grows, in the pieces read on all cores and line by line alike, and loses none.
TEST(ReadLabPairs, FilesWithShorterLinesLaterGrowTheirTable) {
  // x in the first column is read straight from the fills; x in the second goes line by line.
  for (const bool x_first : {true, false}) {
    SCOPED_TRACE(x_first ? "x, n" : "n, x");
    const auto line = [x_first](const std::string& x, const std::string& n) {
      return (x_first ? x + ";" + n : n + ";" + x) + "\n";
    };
    std::string bytes;
    std::vector<double> x;
    for (int k = 0; k < 100; ++k) {
      bytes +=
          line(std::to_string(400 + k) + ".00000000000000000000000000000000000000000000", "1.5");
      x.push_back(400 + k);
    }
    for (int k = 0; k < 300000; ++k) {
      bytes += line(std::to_string(k % 10), "2");
      x.push_back(k % 10);
    }
    PairTable table;
    ReadDescription read;
    const ColumnChoice columns = x_first ? ColumnChoice{} : ColumnChoice{"2", "1", ""};
    ASSERT_TRUE(
        ReadLabPairs(testing::WriteTempFile("lab_shorter.csv", bytes), columns, table, read).ok);
    ExpectSameBits(table.x, x, "x");
    ASSERT_EQ(table.n.size(), x.size());
    EXPECT_EQ(table.n[99], 1.5);
    EXPECT_EQ(table.n[table.n.size() - 1], 2.0);
    EXPECT_EQ(LineOfPair(table, 300099), 300100);
  }
}

}  // namespace
}  // namespace hartmann

namespace hartmann {
namespace {

// Six lines of a flint glass in nm, as n;λ or λ;n with a decimal comma.
const std::vector<std::string> kFlint = {"404,66;1,64210", "435,83;1,63240", "486,13;1,62250",
                                         "546,07;1,61890", "587,56;1,61480", "656,27;1,61260"};

std::vector<std::string> Swapped(const std::vector<std::string>& lines) {
  std::vector<std::string> swapped;
  for (const std::string& line : lines) {
    const std::size_t mark = line.find(';');
    swapped.push_back(line.substr(mark + 1) + ";" + line.substr(0, mark));
  }
  return swapped;
}

std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& more,
                              bool before) {
  lines.insert(before ? lines.begin() : lines.end(), more.begin(), more.end());
  return lines;
}

std::string Codes(const ReadDescription& read) {
  std::string codes;
  for (const ReportWarning& warning : read.warnings)
    codes += (codes.empty() ? "" : " ") + warning.code;
  return codes;
}

// Each mistake a lab's file has, beside its clean twin: the columns read, the warnings' codes,
// the remarks and the footer; the twin reads without a warning.
TEST(ReadLabPairs, TheMistakesOfALabFileAreNamedAndItsCleanTwinIsNot) {
  struct Row {
    const char* what;
    std::string bytes;
    ColumnChoice columns;
    int x, n;                       // the columns read, from 1
    double first_x;                 // the first pair's x
    std::string codes;              // the warnings' codes, in order
    std::string remark;             // a part of the one remark; empty: none
    std::string warning_part = {};  // a part of the first warning's text
    std::int64_t footer_lines = 0;
    std::int64_t skipped_lines = 0;
  };
  const std::vector<Row> rows = {
      {"n first, named so",
       Lines(With(Swapped(kFlint), {"Brechzahl n;Wellenlänge / nm"}, true)),
       {},
       2,
       1,
       404.66,
       "",
       "Spalten aus der Überschrift: x aus Spalte 2 („Wellenlänge / nm“), n aus Spalte 1 "
       "(„Brechzahl n“)"},
      {"its twin, λ first",
       Lines(With(kFlint, {"Wellenlänge / nm;Brechzahl n"}, true)),
       {},
       1,
       2,
       404.66,
       "",
       ""},
      {"n first, λ by its unit",
       Lines(With(Swapped(kFlint), {"index;nm"}, true)),
       {},
       2,
       1,
       404.66,
       "",
       "Spalten aus der Überschrift"},
      {"n first, λ and refractive index in English",
       Lines(With(Swapped(kFlint), {"refractive index;wavelength"}, true)),
       {},
       2,
       1,
       404.66,
       "",
       "Spalten aus der Überschrift"},
      {"n first, no heading",
       Lines(Swapped(kFlint)),
       {},
       1,
       2,
       1.6421,
       "columns_swapped",
       "",
       "--columns 2,1"},
      {"n first, a heading that names neither",
       Lines(With(Swapped(kFlint), {"a;b"}, true)),
       {},
       1,
       2,
       1.6421,
       "columns_swapped",
       "",
       "--columns 2,1"},
      {"n first, chosen so", Lines(Swapped(kFlint)), {"2", "1", ""}, 2, 1, 404.66, "", ""},
      {"its twin, no heading", Lines(kFlint), {}, 1, 2, 404.66, "", ""},
      {"n first in µm",
       Lines({"1.6421 0.40466", "1.6324 0.43583", "1.6225 0.48613"}),
       {},
       1,
       2,
       1.6421,
       "columns_swapped",
       ""},
      {"its twin: infrared µm, x within 1 to 4 too",
       Lines({"1.0 1.4504", "1.5 1.4446", "2.0 1.4381", "2.5 1.4298"}),
       {},
       1,
       2,
       1.0,
       "",
       ""},
      {"thousands separators in Å",
       Lines({"Wellenlänge (Å);n", "4.046,56;1,64210", "4.358,3;1,63240", "4.861,3;1,62250",
              "5.460,7;1,61890", "656,3;1,61260"}),
       {},
       1,
       2,
       4046.56,
       "",
       "Spalte 1 mit Punkten als Tausendertrennzeichen (Zeile 2"},
      {"its twin without them",
       Lines({"Wellenlänge (Å);n", "4046,56;1,64210", "4358,3;1,63240", "4861,3;1,62250",
              "5460,7;1,61890", "656,3;1,61260"}),
       {},
       1,
       2,
       4046.56,
       "",
       ""},
      {"an uncertainty not used",
       Lines({"lambda_nm;n;u_n", "404,66;1,64210;0,00002", "435,83;1,63240;0,00003",
              "486,13;1,62250;0,00002"}),
       {},
       1,
       2,
       404.66,
       "unused_column",
       "",
       "--columns 1,2,3"},
      {"its twin, the uncertainty used",
       Lines({"lambda_nm;n;u_n", "404,66;1,64210;0,00002", "435,83;1,63240;0,00003",
              "486,13;1,62250;0,00002"}),
       {"", "", "3"},
       1,
       2,
       404.66,
       "",
       ""},
      {"an uncertainty named σ behind n first",
       Lines({"n;λ/nm;σ", "1,64210;404,66;0,00002", "1,63240;435,83;0,00003",
              "1,62250;486,13;0,00002"}),
       {},
       2,
       1,
       404.66,
       "unused_column",
       "Spalten aus der Überschrift",
       "--columns 2,1,3"},
      {"another column not used",
       Lines({"lambda;n;T", "404,66;1,64210;20,1", "435,83;1,63240;20,2", "486,13;1,62250;20,1"}),
       {},
       1,
       2,
       404.66,
       "",
       "Spalte 3 („T“) mit Zahlen nicht verwendet"},
      {"an instrument's footer",
       Lines(With(kFlint, {"Ende der Messung", "Summe: 6 Werte"}, false)),
       {},
       1,
       2,
       404.66,
       "",
       "",
       "",
       2,
       0},
      {"a line that does not read before the end stays one",
       Lines(With(With(kFlint, {"n. a.;1,6"}, false), {"700,0;1,61100"}, false)),
       {},
       1,
       2,
       404.66,
       "",
       "",
       "",
       0,
       1},
      {"a footer with numbers behind a label",
       Lines(With(kFlint, {"Mittelwert;546,1;1,62", "Ende"}, false)),
       {},
       1,
       2,
       404.66,
       "",
       "",
       "",
       2,
       0},
      {"a last line with n not read is no footer",
       Lines(With(kFlint, {"700,0;n. a.", "Ende"}, false)),
       {},
       1,
       2,
       404.66,
       "",
       "",
       "",
       1,
       1},
      {"a last line with two numbers that does not read is no footer",
       Lines(With(kFlint, {"700,0;1,61100;3;4"}, false)),
       {},
       1,
       2,
       404.66,
       "",
       "",
       "",
       0,
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PairTable table;
    ReadDescription read;
    const LoadStatus status = ReadLabPairs(testing::WriteTempFile("lab_mistake.csv", row.bytes),
                                           row.columns, table, read);
    ASSERT_TRUE(status.ok) << Utf8(status.reason);
    EXPECT_EQ(read.x.number, row.x);
    EXPECT_EQ(read.n.number, row.n);
    ASSERT_FALSE(table.x.empty());
    EXPECT_EQ(table.x[0], row.first_x);
    EXPECT_EQ(Codes(read), row.codes);
    if (!row.warning_part.empty()) {
      ASSERT_FALSE(read.warnings.empty());
      EXPECT_NE(read.warnings[0].text.find(row.warning_part), std::string::npos)
          << read.warnings[0].text;
    }
    for (const ReportWarning& warning : read.warnings) EXPECT_TRUE(warning.lines.empty());
    if (row.remark.empty()) {
      EXPECT_TRUE(read.remarks.empty()) << read.remarks[0];
    } else {
      ASSERT_EQ(read.remarks.size(), 1u);
      EXPECT_NE(read.remarks[0].find(row.remark), std::string::npos) << read.remarks[0];
    }
    EXPECT_EQ(read.footer_lines, row.footer_lines);
    EXPECT_EQ(read.skipped_lines, row.skipped_lines);
    EXPECT_EQ(read.data_lines, static_cast<std::int64_t>(table.x.size()) + read.skipped_lines);
  }
}

// A column of thousands separators whose points are not all of that kind is refused: which
// number "4.046" is cannot be told beside "4.358,3".
TEST(ReadLabPairs, ThousandsSeparatorsThatLeaveTheNumbersOpenAreRefused) {
  PairTable table;
  ReadDescription read;
  std::vector<std::string> mixed = {"4.358,3;1,63240", "4.046;1,64210"};
  for (int k = 0; k < 10; ++k) mixed.push_back("4.861,3;1,62250");
  const LoadStatus status =
      ReadLabPairs(testing::WriteTempFile("lab_grouping.csv", Lines(mixed)), {}, table, read);
  ASSERT_FALSE(status.ok);
  EXPECT_EQ(Utf8(status.reason),
            "Spalte 1 mit Punkten als Tausendertrennzeichen (Zeile 1: „4.358,3;1,63240“) und "
            "Punkten anderer Art (Zeile 2: „4.046;1,64210“): unklar, welche Zahlen gemeint "
            "sind; die Tausenderpunkte weglassen");
  // Beyond the lines the dialect is found from, such a point leaves its line out.
  std::vector<std::string> lines;
  for (int k = 0; k < 150; ++k) lines.push_back("4.046,5;1,6421");
  lines.push_back("4.04;1,6421");
  lines.push_back("40.465,1;1,6421");
  ASSERT_TRUE(
      ReadLabPairs(testing::WriteTempFile("lab_grouping_late.csv", Lines(lines)), {}, table, read)
          .ok);
  EXPECT_EQ(table.x.size(), 151u);
  EXPECT_EQ(table.x[150], 40465.1);
  const LabLineNotes& skipped = read.notes[static_cast<std::size_t>(LabLineKind::kSkipped)];
  ASSERT_EQ(skipped.first.size(), 1u);
  EXPECT_EQ(skipped.first[0].line, 151);
  EXPECT_EQ(skipped.first[0].reason, SkipReason::kGrouping);
}

// A footer after a long file, read on all cores, and a long run of lines without numbers that
// pairs follow: only the lines after the last pair are the footer, each counted once.
TEST(ReadLabPairs, FootersAfterManyPairs) {
  std::string bytes;
  for (int k = 0; k < 400000; ++k)
    bytes += std::to_string(400 + k % 300) + ";1,6" + std::to_string(k % 10) + "\n";
  const std::string middle = "--\n--\n--\n--\n--\n--\n--\n";
  bytes += middle;
  for (int k = 0; k < 400000; ++k) bytes += "500;1,61\n";
  bytes += "Ende\nGerät 7\n";
  PairTable table;
  ReadDescription read;
  ASSERT_TRUE(
      ReadLabPairs(testing::WriteTempFile("lab_footer_long.csv", bytes), {}, table, read).ok);
  EXPECT_EQ(table.x.size(), 800000u);
  EXPECT_EQ(read.skipped_lines, 7);
  EXPECT_EQ(read.footer_lines, 2);
  EXPECT_EQ(read.data_lines, 800007);
  const LabLineNotes& footer = read.notes[static_cast<std::size_t>(LabLineKind::kFooter)];
  ASSERT_EQ(footer.first.size(), 2u);
  EXPECT_EQ(footer.first[0].line, 800008);
  EXPECT_EQ(footer.first[1].text, "Gerät 7");
  EXPECT_EQ(read.notes[static_cast<std::size_t>(LabLineKind::kSkipped)].count, 7);
}

}  // namespace
}  // namespace hartmann

namespace hartmann {
namespace {

// n of a glass by its Sellmeier formula (λ in µm), coefficients from the makers' data sheets.
struct Glass {
  const char* name;
  double b1, b2, b3, c1, c2, c3;
  double lowest_um, highest_um;  // where its data would be taken
};

double SellmeierIndex(const Glass& g, double um) {
  const double l2 = um * um;
  return std::sqrt(1.0 + g.b1 * l2 / (l2 - g.c1) + g.b2 * l2 / (l2 - g.c2) +
                   g.b3 * l2 / (l2 - g.c3));
}

// Clean realistic files (noise only) in nm and µm, 4 to 2,000 pairs, in the dialects labs
// write, without a heading that names the columns: columns_swapped warns on at most 1 % of
// them; their swapped twins (n first) it names nearly all.
TEST(ReadLabPairs, ColumnsSwappedIsRareOnCleanFilesAndFindsTheirTwins) {
  const Glass glasses[] = {
      {"N-BK7", 1.03961212, 0.231792344, 1.01046945, 0.00600069867, 0.0200179144, 103.560653, 0.365,
       2.3},
      {"F2", 1.34533359, 0.209073176, 0.937357162, 0.00997743871, 0.0470450767, 111.886764, 0.365,
       1.014},
      {"SF11", 1.73759695, 0.313747346, 1.89878101, 0.013188707, 0.0623068142, 155.23629, 0.4,
       1.014},
      {"fused silica", 0.6961663, 0.4079426, 0.8974794, 0.0684043 * 0.0684043,
       0.1162414 * 0.1162414, 9.896161 * 9.896161, 0.25, 2.3},
  };
  // Uniform and normal draws from mt19937's outputs, which the standard fixes bit for bit
  // (its distributions it does not).
  std::mt19937 random(20270103);
  const auto uniform = [&random] { return static_cast<double>(random()) / 4294967296.0; };
  const auto normal = [&] {
    const double u = 1.0 - uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * uniform());
  };
  constexpr int kFiles = 600;
  int clean_warned = 0;
  int swapped_warned = 0;
  for (int file = 0; file < kFiles; ++file) {
    // Every sixth file in the near infrared, in µm: x within 1 to 4 as swapped n would be.
    const bool infrared = file % 6 == 5;
    const Glass& glass = infrared ? glasses[3 * (file % 12 / 6)] : glasses[file % 4];
    const bool micrometres = infrared || file % 3 == 0;
    // 4 to 2,000 pairs, as many small files as large ones on a log scale.
    const int pairs = static_cast<int>(std::lround(4.0 * std::pow(500.0, uniform())));
    const double lowest = infrared ? 1.0 : glass.lowest_um;
    const double low = lowest + uniform() * 0.3 * (glass.highest_um - lowest);
    const double high = low + (0.15 + 0.85 * uniform()) * (glass.highest_um - low);
    const double noise = std::pow(10.0, -6.0 + 2.0 * uniform());
    const int style = file % 4;  // ";" with decimal comma, ",", tab, blanks
    const char separator = style == 0 ? ';' : style == 1 ? ',' : style == 2 ? '\t' : ' ';
    std::string clean = style == 3 ? "a b\n" : "";
    std::string swapped = clean;
    for (int k = 0; k < pairs; ++k) {
      const double um =
          low + (high - low) * (pairs == 1 ? 0.0 : static_cast<double>(k) / (pairs - 1));
      const double n = SellmeierIndex(glass, um) + noise * normal();
      char x_text[32];
      char n_text[32];
      std::snprintf(x_text, sizeof x_text, micrometres ? "%.5f" : "%.2f",
                    micrometres ? um : um * 1000.0);
      std::snprintf(n_text, sizeof n_text, "%.6f", n);
      std::string xs = x_text;
      std::string ns = n_text;
      if (style == 0) {
        xs[xs.find('.')] = ',';
        ns[ns.find('.')] = ',';
      }
      clean += xs + separator + ns + "\n";
      swapped += ns + separator + xs + "\n";
    }
    const auto warned = [](const std::string& bytes) {
      PairTable table;
      ReadDescription read;
      EXPECT_TRUE(ReadLabPairs(testing::WriteTempFile("lab_sweep.csv", bytes), {}, table, read).ok);
      return Codes(read).find("columns_swapped") != std::string::npos;
    };
    if (warned(clean)) {
      ++clean_warned;
      ADD_FAILURE() << "clean file " << file << " (" << glass.name << ", " << pairs << " pairs, "
                    << (micrometres ? "µm" : "nm") << ") warns";
    }
    swapped_warned += warned(swapped);
  }
  EXPECT_LE(clean_warned * 100, kFiles);
  EXPECT_GE(swapped_warned * 100, kFiles * 99) << swapped_warned << " of " << kFiles;
  std::printf("columns_swapped: %d of %d clean files, %d of their swapped twins\n", clean_warned,
              kFiles, swapped_warned);
}

}  // namespace
}  // namespace hartmann

namespace hartmann {
namespace {

// What a heading's field names: the words of labs' spreadsheets and instruments, in German and
// English, with their units, and fields that name neither (a sample's letter is no Ångström).
TEST(FindLabDialect, WhatAHeadingFieldNames) {
  struct Row {
    const char* field;
    HeadingRole role;
    HeadingUnit unit;
  };
  const Row rows[] = {
      {"Wellenlänge / nm", HeadingRole::kWavelength, HeadingUnit::kNm},
      {"WELLENLÄNGE", HeadingRole::kWavelength, HeadingUnit::kNone},
      {"λ (nm)", HeadingRole::kWavelength, HeadingUnit::kNm},
      {"lambda [um]", HeadingRole::kWavelength, HeadingUnit::kUm},
      {"wavelength_nm", HeadingRole::kWavelength, HeadingUnit::kNm},
      {"µm", HeadingRole::kWavelength, HeadingUnit::kUm},
      {"Wellenlänge (Å)", HeadingRole::kWavelength, HeadingUnit::kAngstrom},
      {"lambda / A", HeadingRole::kWavelength, HeadingUnit::kAngstrom},
      {"x in Angström", HeadingRole::kWavelength, HeadingUnit::kAngstrom},
      {"ÅNGSTRÖM", HeadingRole::kWavelength, HeadingUnit::kAngstrom},
      {"Probe A", HeadingRole::kNone, HeadingUnit::kNone},
      {"a", HeadingRole::kNone, HeadingUnit::kNone},
      {"Brechzahl n", HeadingRole::kIndex, HeadingUnit::kNone},
      {"Brechzahlen", HeadingRole::kIndex, HeadingUnit::kNone},
      {"n_D", HeadingRole::kIndex, HeadingUnit::kNone},
      {"refractive index", HeadingRole::kIndex, HeadingUnit::kNone},
      {"Index", HeadingRole::kIndex, HeadingUnit::kNone},
      {"n(λ)", HeadingRole::kIndex, HeadingUnit::kNone},
      {"u_n", HeadingRole::kUncertainty, HeadingUnit::kNone},
      {"σ", HeadingRole::kUncertainty, HeadingUnit::kNone},
      {"Δn", HeadingRole::kUncertainty, HeadingUnit::kNone},
      {"Fehler von n", HeadingRole::kUncertainty, HeadingUnit::kNone},
      {"Unsicherheit", HeadingRole::kUncertainty, HeadingUnit::kNone},
      {"err", HeadingRole::kUncertainty, HeadingUnit::kNone},
      {"x", HeadingRole::kNone, HeadingUnit::kNone},
      {"T/°C", HeadingRole::kNone, HeadingUnit::kNone},
      {"nm oder µm", HeadingRole::kNone, HeadingUnit::kNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    EXPECT_EQ(RoleOfHeading(row.field), row.role);
    EXPECT_EQ(UnitOfHeading(row.field), row.unit);
  }
}

}  // namespace
}  // namespace hartmann
