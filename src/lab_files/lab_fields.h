#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lab_files/read_description.h"

// The pieces of a lab file's line for the report's lenient reading: its fields, its numbers,
// and what kind of line it is before any dialect is known.
namespace hartmann {

// A field without the blanks around it and without its double quotes; a doubled quote inside
// quotes stays doubled in text.
struct LabField {
  std::string_view text;
  bool quoted = false;
};

// Splits a line into fields at the separator (runs of spaces and tabs for kBlanks), outside
// double quotes. False when a quote is not closed on the line; fields then holds what came
// before it.
bool SplitLabFields(std::string_view line, LabSeparator separator, std::vector<LabField>& fields);

// A field read as a number: one sign or none, digits with at most one decimal mark, an
// exponent; the whole field, to the nearest double by fast_float.
enum class LabNumberStatus { kNumber, kEmpty, kText, kOtherDecimal, kNamed, kOutOfRange, kGrouped };
struct LabNumber {
  double value = 0.0;
  LabNumberStatus status = LabNumberStatus::kText;
};
LabNumber ReadLabNumber(std::string_view text, char decimal_mark);

// "4.046,56" or "-12.345,6": a sign or none, one to three digits, groups of a point and three
// digits, a decimal comma and digits. A column of a decimal-comma file whose numbers are so
// written reads its points as thousands separators.
bool IsGroupedCommaNumber(std::string_view text);

// A field of such a column: without a point as ReadLabNumber with the decimal comma, with one
// as the grouped number (its points left out); a point that groups no thousands is kGrouped.
LabNumber ReadGroupedNumber(std::string_view text);

// How a field reads before the file's decimal mark is known.
// kGroupedComma: "4.046,56" (IsGroupedCommaNumber) where a decimal comma can be.
enum class FieldShape { kEmpty, kText, kWhole, kPointDecimal, kCommaDecimal, kGroupedComma };
FieldShape ShapeOfField(const LabField& field, LabSeparator separator);

// Lines that hold no data whatever the dialect: only blanks; only blanks, separators and
// quotes (a spreadsheet's empty row); a comment after optional blanks (#, %, // or !).
bool IsBlankLine(std::string_view line);
bool IsEmptyRow(std::string_view line);
bool IsCommentLine(std::string_view line);
std::string_view WithoutCommentMark(std::string_view line);

// A line's bytes as valid UTF-8: each ill-formed sequence as U+FFFD, or each byte as its
// Windows-1252 character (the five bytes that are none as U+FFFD).
std::string TextAsUtf8(std::string_view bytes, bool windows_1252);

// Whether bytes from 0x80 in the line form valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

}  // namespace hartmann
