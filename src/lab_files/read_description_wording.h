#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lab_files/read_description.h"

// The words for what the lenient reading found: German for the text report and the messages,
// stable English keys for JSON.
namespace hartmann {

// German names: "Komma", "Semikolon", "Tabulator", "Leerzeichen"; "UTF-8", "Windows-1252" …
std::string_view SeparatorName(LabSeparator separator);
std::string_view EncodingName(LabEncoding encoding);
std::string_view SkipReasonText(SkipReason reason);
std::string_view UncertaintyProblemText(UncertaintyProblem problem);

// One line saying what was found: "Trennzeichen Semikolon, Dezimalkomma, Kopfzeile 1
// („Wellenlänge (nm);Brechzahl“), Einheit nm aus der Kopfzeile".
std::string DescribeDialect(const ReadDescription& read);

// The note lines for the text report: each kind of line with its count ("2 Kommentarzeilen
// übergangen"), then its first lines ("Zeile 3 („400;n. a.“): Text statt Zahl"); the bad
// uncertainty, if any. Empty when every line was a pair.
std::vector<std::string> DescribeLineNotes(const ReadDescription& read);

// Keys for JSON: "utf-8", "utf-8-bom", "utf-16le", "utf-16be", "windows-1252"; "comma",
// "semicolon", "tab", "blanks"; "point", "comma"; "none", "nm", "um"; "heading", "comment",
// "blank", "skipped"; "text", "missing-field" …; "zero", "negative", "not-a-number".
std::string_view EncodingKey(LabEncoding encoding);
std::string_view SeparatorKey(LabSeparator separator);
std::string_view DecimalKey(char decimal_mark);
std::string_view UnitKey(HeadingUnit unit);
std::string_view LineKindKey(LabLineKind kind);
std::string_view SkipReasonKey(SkipReason reason);
std::string_view UncertaintyProblemKey(UncertaintyProblem problem);

}  // namespace hartmann
