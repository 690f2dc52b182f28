#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lab_files/report_warning.h"

// What the report's lenient reading found in a lab's file: its dialect, its columns, the unit
// its heading names, and the lines it left out. Texts are valid UTF-8.
namespace hartmann {

// The columns the report reads, from --columns X,N[,S]: a number (from 1) or a heading's name
// each; empty takes the default (x and n the first two numeric columns, no uncertainty).
struct ColumnChoice {
  std::string x, n, s;
};

enum class LabEncoding { kUtf8, kUtf8WithBom, kUtf16Le, kUtf16Be, kWindows1252 };
enum class LabSeparator { kComma, kSemicolon, kTab, kBlanks };
enum class HeadingUnit { kNone, kNm, kUm, kAngstrom };

// The kinds of lines that are no pair: skipped before or between the data, a data line left
// out because it does not read, and the lines after the last data line without a number in
// the first column read (an instrument's footer).
enum class LabLineKind { kHeading, kComment, kBlank, kSkipped, kFooter };
inline constexpr std::size_t kLabLineKinds = 5;

// Why a data line was left out.
enum class SkipReason {
  kNone,
  kText,            // a text where a number belongs ("400;n. a.")
  kMissingField,    // fewer fields than the columns read
  kEmptyField,      // x or n is empty ("400;")
  kTooManyFields,   // more fields than the file's columns ("400,1,53085" among "400,1.53")
  kOtherSeparator,  // the line reads with another separator than the file's
  kOtherDecimal,    // a decimal point in a file with decimal comma, or the other way round
  kNamedValue,      // NaN or an infinity by name
  kOutOfRange,      // beyond the double range, or non-zero digits that read as 0
  kUnclosedQuote,   // a quote that is not closed on its line
  kGrouping,        // a point in a column of thousands separators that groups no thousands
};

// Why an uncertainty cannot weigh its pair.
enum class UncertaintyProblem { kNone, kZero, kNegative, kNotANumber };

struct LabNotedLine {
  std::int64_t line = 0;  // from 1
  std::string text;       // as NoteText shows it
  SkipReason reason = SkipReason::kNone;
};

struct LabLineNotes {
  static constexpr std::size_t kLinesKept = 5;
  std::int64_t count = 0;
  std::vector<LabNotedLine> first;  // the first kLinesKept, in file order
};

struct UsedColumn {
  int number = 0;       // from 1; 0: none
  std::string heading;  // its heading's field, empty without a heading
};

struct ReadDescription {
  LabEncoding encoding = LabEncoding::kUtf8;
  LabSeparator separator = LabSeparator::kComma;
  char decimal_mark = '.';
  bool quoted = false;  // fields in double quotes were found
  int columns = 0;      // the fields of a data line

  std::int64_t lines = 0;
  std::int64_t data_lines = 0;  // from the first data line on, without blank and comment lines
  std::int64_t heading_lines = 0;
  std::int64_t comment_lines = 0;
  std::int64_t blank_lines = 0;
  std::int64_t skipped_lines = 0;  // data lines left out
  std::int64_t footer_lines = 0;   // after the last data line, without a number first

  UsedColumn x, n, s;
  std::int64_t heading_line = 0;          // the heading the columns' names come from; 0: none
  std::string heading_text;               // as NoteText shows it
  bool heading_is_comment = false;        // numpy's "# x n": a comment line names the columns
  HeadingUnit unit = HeadingUnit::kNone;  // the unit in the heading of the x column

  // The uncertainties that cannot weigh their pairs: how many, and the first with its text.
  std::int64_t bad_uncertainties = 0;
  std::int64_t first_bad_uncertainty_line = 0;
  std::string first_bad_uncertainty_text;
  UncertaintyProblem first_bad_uncertainty = UncertaintyProblem::kNone;

  // What the reading decided beyond the dialect (columns from the heading, columns not used,
  // thousands separators), as sentences of the read notes.
  std::vector<std::string> remarks;

  std::array<LabLineNotes, kLabLineKinds> notes;  // by LabLineKind

  // What the reading saw that may be a mistake of the file (columns that look swapped, a
  // column not used, ...), in the order found; the report lists them before its own.
  std::vector<::ReportWarning> warnings;
};

}  // namespace hartmann
