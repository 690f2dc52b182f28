/*
 * Turns the findings of a reading into words and changes nothing in them. Small switch functions
 * map one enumerator each, either to German wording for people or to an ASCII key for JSON.
 * DescribeDialect joins such words into a single line, and DescribeLineNotes builds a list from
 * counts, kept sample lines, the first bad uncertainty and the remarks. Both expect a finished
 * description, whose quoted texts they insert as they stand.
 */
#include "lab_files/read_description_wording.h"
#include "text/counted.h"

#include <cstddef>
#include <cstdint>

namespace hartmann {
namespace {

// Only a skipped line has its own reason to show; the other kinds are named by the kind alone.
std::string_view WhatTheLineIs(LabLineKind kind, const LabNotedLine& noted) {
  switch (kind) {
    case LabLineKind::kHeading:
      return "Kopfzeile";
    case LabLineKind::kComment:
      return "Kommentar";
    case LabLineKind::kBlank:
      return "leer";
    case LabLineKind::kSkipped:
      return SkipReasonText(noted.reason);
    case LabLineKind::kFooter:
      return "Fußzeile";
  }
  // Reached only by a value outside the enumerators. Without a default label, a compiler that
  // warns about switches can point to a newly added enumerator.
  return {};
}

}  // namespace

// The views returned here and by the other switch functions refer to string literals, so callers
// may keep them for as long as the program runs.
std::string_view SeparatorName(LabSeparator separator) {
  switch (separator) {
    case LabSeparator::kComma:
      return "Komma";
    case LabSeparator::kSemicolon:
      return "Semikolon";
    case LabSeparator::kTab:
      return "Tabulator";
    case LabSeparator::kBlanks:
      return "Leerzeichen";
  }
  return {};
}

// A pure ASCII file is named UTF-8 too, because EncodingOf turns to Windows-1252 only after
// ill-formed bytes.
std::string_view EncodingName(LabEncoding encoding) {
  switch (encoding) {
    case LabEncoding::kUtf8:
      return "UTF-8";
    case LabEncoding::kUtf8WithBom:
      return "UTF-8 mit Byte-Order-Mark";
    case LabEncoding::kUtf16Le:
      return "UTF-16 LE";
    case LabEncoding::kUtf16Be:
      return "UTF-16 BE";
    case LabEncoding::kWindows1252:
      return "Windows-1252";
  }
  return {};
}

std::string_view SkipReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::kNone:
      return "";
    case SkipReason::kText:
      return "Text statt Zahl";
    case SkipReason::kMissingField:
      return "Feld fehlt";
    case SkipReason::kEmptyField:
      return "leeres Feld";
    case SkipReason::kTooManyFields:
      return "mehr Felder als Spalten";
    case SkipReason::kOtherSeparator:
      return "anderes Trennzeichen";
    case SkipReason::kOtherDecimal:
      return "anderes Dezimalzeichen";
    case SkipReason::kNamedValue:
      return "NaN oder unendlich als Wort";
    case SkipReason::kOutOfRange:
      return "Zahl außerhalb des Wertebereichs";
    case SkipReason::kUnclosedQuote:
      return "Anführungszeichen nicht geschlossen";
    case SkipReason::kGrouping:
      return "Punkt, der keine Tausender trennt, in einer Spalte mit Tausenderpunkten";
  }
  return {};
}

std::string_view UncertaintyProblemText(UncertaintyProblem problem) {
  switch (problem) {
    case UncertaintyProblem::kNone:
      return "";
    case UncertaintyProblem::kZero:
      return "null";
    case UncertaintyProblem::kNegative:
      return "negativ";
    // Covers more than words: TakeDataLine sets this for every status but kNumber, so also for an
    // empty or absent field and a number out of range.
    case UncertaintyProblem::kNotANumber:
      return "keine Zahl";
  }
  return {};
}

std::string DescribeDialect(const ReadDescription& read) {
  // The view becomes a string first, since a literal and a string_view cannot be joined with +.
  std::string text = "Trennzeichen " + std::string(SeparatorName(read.separator));
  text += read.decimal_mark == ',' ? ", Dezimalkomma" : ", Dezimalpunkt";
  if (read.quoted) text += ", Felder in Anführungszeichen";
  // Columns are mentioned only when they differ from x in 1, n in 2 and no uncertainty. With x 1,
  // n 3 and s 0 the text gains ", x aus Spalte 1, n aus Spalte 3".
  if (read.x.number != 1 || read.n.number != 2 || read.s.number != 0) {
    text += ", x aus Spalte " + std::to_string(read.x.number) + ", n aus Spalte " +
            std::to_string(read.n.number);
    if (read.s.number != 0) text += ", Unsicherheit aus Spalte " + std::to_string(read.s.number);
  }
  if (read.heading_line > 0) {
    text += (read.heading_is_comment ? ", Spaltennamen aus Kommentarzeile " : ", Kopfzeile ") +
            std::to_string(read.heading_line) + " („" + read.heading_text + "“)";
  }
  if (read.unit != HeadingUnit::kNone) {
    // The last branch takes whatever is neither nm nor µm, so a further HeadingUnit needs a branch
    // of its own here.
    text += read.unit == HeadingUnit::kNm   ? ", Einheit nm aus der Kopfzeile"
            : read.unit == HeadingUnit::kUm ? ", Einheit µm aus der Kopfzeile"
                                            : ", Einheit Å aus der Kopfzeile";
  }
  return text;
}

std::vector<std::string> DescribeLineNotes(const ReadDescription& read) {
  std::vector<std::string> lines;
  const auto& notes = read.notes;
  // The enumerator's value is the index into notes, as in NoteLine, so both depend on the order of
  // LabLineKind.
  const auto count = [&notes](LabLineKind kind) {
    return notes[static_cast<std::size_t>(kind)].count;
  };
  // The count covers all lines of the kind, not just the few kept as samples; a kind that did not
  // occur adds no sentence.
  if (const std::int64_t c = count(LabLineKind::kHeading); c > 0) {
    lines.push_back(Counted(c, "Kopfzeile", "Kopfzeilen") + " übergangen");
  }
  if (const std::int64_t c = count(LabLineKind::kComment); c > 0) {
    lines.push_back(Counted(c, "Kommentarzeile", "Kommentarzeilen") + " übergangen");
  }
  if (const std::int64_t c = count(LabLineKind::kBlank); c > 0) {
    lines.push_back(Counted(c, "leere Zeile", "leere Zeilen") + " übergangen");
  }
  if (const std::int64_t c = count(LabLineKind::kSkipped); c > 0) {
    // The total puts the loss in proportion: 2 of 120 gives "2 Datenzeilen von 120 ausgelassen".
    // The verb in the relative clause must agree with the count as well, hence the two endings.
    lines.push_back(Counted(c, "Datenzeile", "Datenzeilen") + " von " +
                    std::to_string(read.data_lines) +
                    (c == 1 ? " ausgelassen, die sich nicht lesen lässt"
                            : " ausgelassen, die sich nicht lesen lassen"));
  }
  if (const std::int64_t c = count(LabLineKind::kFooter); c > 0) {
    lines.push_back(Counted(c, "Fußzeile", "Fußzeilen") +
                    " nach der letzten Datenzeile übergangen");
  }
  for (std::size_t kind = 0; kind < kLabLineKinds; ++kind) {
    for (const LabNotedLine& noted : notes[kind].first) {
      lines.push_back("Zeile " + std::to_string(noted.line) + " („" + noted.text +
                      "“): " + std::string(WhatTheLineIs(static_cast<LabLineKind>(kind), noted)));
    }
  }
  // These lines are not among the skipped ones: TakeDataLine still appends their pairs to the
  // table.
  if (read.bad_uncertainties > 0) {
    std::string line = "Unsicherheit in Zeile " + std::to_string(read.first_bad_uncertainty_line) +
                       " („" + read.first_bad_uncertainty_text + "“) ist " +
                       std::string(UncertaintyProblemText(read.first_bad_uncertainty));
    // The number in brackets includes the line already quoted, so it starts at 2.
    if (read.bad_uncertainties > 1) {
      line +=
          " (" + std::to_string(read.bad_uncertainties) + " Zeilen mit unbrauchbarer Unsicherheit)";
    }
    lines.push_back(line);
  }
  // Remarks come last and are added even if no line was left out.
  lines.insert(lines.end(), read.remarks.begin(), read.remarks.end());
  return lines;
}

// Keys are part of the JSON output, so a changed spelling changes what its readers must match.
std::string_view EncodingKey(LabEncoding encoding) {
  switch (encoding) {
    case LabEncoding::kUtf8:
      return "utf-8";
    case LabEncoding::kUtf8WithBom:
      return "utf-8-bom";
    case LabEncoding::kUtf16Le:
      return "utf-16le";
    case LabEncoding::kUtf16Be:
      return "utf-16be";
    case LabEncoding::kWindows1252:
      return "windows-1252";
  }
  return {};
}

std::string_view SeparatorKey(LabSeparator separator) {
  switch (separator) {
    case LabSeparator::kComma:
      return "comma";
    case LabSeparator::kSemicolon:
      return "semicolon";
    case LabSeparator::kTab:
      return "tab";
    case LabSeparator::kBlanks:
      return "blanks";
  }
  return {};
}

// Any mark other than the comma counts as a point, the same rule as in DescribeDialect.
std::string_view DecimalKey(char decimal_mark) {
  return decimal_mark == ',' ? "comma" : "point";
}

std::string_view UnitKey(HeadingUnit unit) {
  switch (unit) {
    case HeadingUnit::kNone:
      return "none";
    case HeadingUnit::kNm:
      return "nm";
    case HeadingUnit::kUm:
      return "um";
    case HeadingUnit::kAngstrom:
      return "A";
  }
  return {};
}

std::string_view LineKindKey(LabLineKind kind) {
  switch (kind) {
    case LabLineKind::kHeading:
      return "heading";
    case LabLineKind::kComment:
      return "comment";
    case LabLineKind::kBlank:
      return "blank";
    case LabLineKind::kSkipped:
      return "skipped";
    case LabLineKind::kFooter:
      return "footer";
  }
  return {};
}

std::string_view SkipReasonKey(SkipReason reason) {
  switch (reason) {
    // The key spells out the absence of a reason, where SkipReasonText returns an empty text.
    case SkipReason::kNone:
      return "none";
    case SkipReason::kText:
      return "text";
    case SkipReason::kMissingField:
      return "missing-field";
    case SkipReason::kEmptyField:
      return "empty-field";
    case SkipReason::kTooManyFields:
      return "too-many-fields";
    case SkipReason::kOtherSeparator:
      return "other-separator";
    case SkipReason::kOtherDecimal:
      return "other-decimal";
    case SkipReason::kNamedValue:
      return "named-value";
    case SkipReason::kOutOfRange:
      return "out-of-range";
    case SkipReason::kUnclosedQuote:
      return "unclosed-quote";
    case SkipReason::kGrouping:
      return "grouping";
  }
  return {};
}

std::string_view UncertaintyProblemKey(UncertaintyProblem problem) {
  switch (problem) {
    case UncertaintyProblem::kNone:
      return "none";
    case UncertaintyProblem::kZero:
      return "zero";
    case UncertaintyProblem::kNegative:
      return "negative";
    case UncertaintyProblem::kNotANumber:
      return "not-a-number";
  }
  return {};
}

}  // namespace hartmann
