#include "lab_files/find_lab_dialect.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include "lab_files/lab_fields.h"
#include "lab_files/read_description_wording.h"
#include "measurements/load_notes.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

// On equal support the more specific separator wins: a tab file also splits at blanks.
constexpr std::array<LabSeparator, 4> kCandidates = {LabSeparator::kTab, LabSeparator::kSemicolon,
                                                     LabSeparator::kComma, LabSeparator::kBlanks};

bool IsNumeric(FieldShape shape) {
  return shape == FieldShape::kWhole || shape == FieldShape::kPointDecimal ||
         shape == FieldShape::kCommaDecimal || shape == FieldShape::kGroupedComma;
}

// A sample line split at one candidate separator.
struct SplitLine {
  bool closed = true;  // every quote closed
  std::vector<FieldShape> shapes;
  int numeric = 0;
  int effective = 0;  // fields without the empty ones at the end
  bool quoted = false;
  bool whole_digits_only = true;  // every number is digits with a sign at most
};

SplitLine SplitSampleLine(std::string_view text, LabSeparator separator,
                          std::vector<LabField>& fields) {
  SplitLine split;
  split.closed = SplitLabFields(text, separator, fields);
  for (const LabField& field : fields) {
    const FieldShape shape = ShapeOfField(field, separator);
    split.shapes.push_back(shape);
    split.quoted = split.quoted || field.quoted;
    if (!IsNumeric(shape)) continue;
    ++split.numeric;
    split.whole_digits_only =
        split.whole_digits_only &&
        (shape == FieldShape::kWhole && field.text.find_first_of("eE") == std::string_view::npos);
  }
  split.effective = static_cast<int>(split.shapes.size());
  while (split.effective > 0 && split.shapes[split.effective - 1] == FieldShape::kEmpty) {
    --split.effective;
  }
  return split;
}

bool IsDataLine(const SplitLine& split) {
  return split.closed && split.numeric >= 2;
}

std::u16string U16(std::string_view utf8) {
  std::u16string text;
  DecodeUtf8(utf8, text);
  return text;
}

std::string Quoted(const SampleLine& line, bool windows_1252) {
  return "Zeile " + std::to_string(line.line) + ": „" +
         NoteText(TextAsUtf8(line.text, windows_1252)) + "“";
}

DialectFinding Refuse(std::string reason) {
  DialectFinding finding;
  finding.reason = U16(reason);
  return finding;
}

bool IsAllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ASCII and the Latin-1 capitals (Ä, Ö, Ü …, in UTF-8 C3 80 to C3 9E but not ×) in lower case.
std::string Folded(std::string_view text) {
  std::string folded(text);
  for (std::size_t k = 0; k < folded.size(); ++k) {
    auto& c = folded[k];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    } else if (static_cast<unsigned char>(c) == 0xC3 && k + 1 < folded.size()) {
      const auto next = static_cast<unsigned char>(folded[k + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) {
        folded[k + 1] = static_cast<char>(next + 0x20);
      }
      ++k;
    }
  }
  return folded;
}

std::string_view TrimmedText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A heading's name without the unit behind it: "Wellenlänge (nm)", "lambda [um]",
// "wavelength/µm", "x in nm" all name "Wellenlänge", "lambda", "wavelength", "x".
std::string_view WithoutUnit(std::string_view name) {
  name = TrimmedText(name);
  if (!name.empty() && (name.back() == ')' || name.back() == ']')) {
    const std::size_t open = name.find_last_of(name.back() == ')' ? '(' : '[');
    if (open != std::string_view::npos && open > 0) return TrimmedText(name.substr(0, open));
  }
  if (const std::size_t slash = name.find_last_of('/');
      slash != std::string_view::npos && slash > 0) {
    return TrimmedText(name.substr(0, slash));
  }
  if (const std::size_t in = name.rfind(" in "); in != std::string_view::npos && in > 0) {
    return TrimmedText(name.substr(0, in));
  }
  return name;
}

// The column a choice names: a number from 1, or a heading's name. -1 with the reason when
// it names none.
int ResolveChoice(const std::string& text, const char* what, const std::vector<std::string>& names,
                  bool have_heading, std::string_view heading_shown, int columns,
                  std::string& reason) {
  if (IsAllDigits(text)) {
    const long number = text.size() > 6 ? 0 : std::stol(text);
    if (number >= 1 && number <= columns) return static_cast<int>(number) - 1;
    reason = std::string("Spalte ") + text + " für " + what + " gibt es nicht (die Datei hat " +
             std::to_string(columns) + (columns == 1 ? " Spalte)" : " Spalten)");
    return -1;
  }
  const std::string shown = NoteText(text);
  if (!have_heading) {
    reason =
        "Spalte „" + shown + "“ für " + what + " nicht gefunden: die Datei hat keine Kopfzeile";
    return -1;
  }
  const int column = ColumnOfName(names, text);
  if (column == -2) {
    reason = "Spalte „" + shown + "“ für " + what + " ist mehrdeutig (Kopfzeile „" +
             std::string(heading_shown) + "“)";
    return -1;
  }
  if (column < 0 || column >= columns) {
    reason = "Spalte „" + shown + "“ für " + what + " nicht gefunden (Kopfzeile „" +
             std::string(heading_shown) + "“)";
    return -1;
  }
  return column;
}

// Calls take(word, as_written) for each word of a heading field: a run of letters (and of
// bytes from 0x80, the letters beyond ASCII: µ, λ, Å …) between other characters, in lower
// case (Folded) and as written.
template <typename Take>
void ForEachWord(std::string_view field, Take take) {
  const std::string folded = Folded(field);
  const auto is_word = [](char c) {
    return (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
  };
  std::size_t k = 0;
  while (k < folded.size()) {
    if (!is_word(folded[k])) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < folded.size() && is_word(folded[end])) ++end;
    take(std::string_view(folded).substr(k, end - k), field.substr(k, end - k));
    k = end;
  }
}

// The number of a sample line's field, with the points of a column of thousands separators
// left out; kEmpty where the line has no such field.
LabNumber SampleNumber(const SampleLine& line, const LabDialect& dialect, int column,
                       std::vector<LabField>& fields) {
  SplitLabFields(line.text, dialect.separator, fields);
  const auto k = static_cast<std::size_t>(column);
  if (k >= fields.size()) return LabNumber{0.0, LabNumberStatus::kEmpty};
  return column < 64 && (dialect.grouped >> column & 1U) != 0
             ? ReadGroupedNumber(fields[k].text)
             : ReadLabNumber(fields[k].text, dialect.decimal_mark);
}

// Marks the columns of a decimal-comma file that write thousands separators ("4.046,56"):
// those with such a number and no point of another kind ("4.046" beside it leaves open which
// the points are). The reason when a column has both; empty else.
std::string FindGroupedColumns(const std::vector<SampleLine>& sample,
                               const std::vector<SplitLine>& lines, DialectFinding& finding,
                               bool windows_1252) {
  LabDialect& dialect = finding.dialect;
  std::vector<LabField> fields;
  for (int j = 0; j < dialect.columns && j < 64; ++j) {
    std::size_t grouped = 0;
    std::size_t other = 0;
    const auto column = static_cast<std::size_t>(j);
    for (std::size_t k = finding.first_data; k < sample.size(); ++k) {
      if (!IsDataLine(lines[k]) || column >= lines[k].shapes.size()) continue;
      if (lines[k].shapes[column] == FieldShape::kGroupedComma) {
        if (grouped == 0) grouped = k + 1;
        continue;
      }
      SplitLabFields(sample[k].text, dialect.separator, fields);
      if (other == 0 && column < fields.size() &&
          fields[column].text.find('.') != std::string_view::npos) {
        other = k + 1;
      }
    }
    if (grouped == 0) continue;
    if (other != 0) {
      return "Spalte " + std::to_string(j + 1) + " mit Punkten als Tausendertrennzeichen (" +
             Quoted(sample[grouped - 1], windows_1252) + ") und Punkten anderer Art (" +
             Quoted(sample[other - 1], windows_1252) +
             "): unklar, welche Zahlen gemeint sind; die Tausenderpunkte weglassen";
    }
    dialect.grouped |= std::uint64_t{1} << j;
    finding.remarks.push_back("Spalte " + std::to_string(j + 1) +
                              " mit Punkten als Tausendertrennzeichen (" +
                              Quoted(sample[grouped - 1], windows_1252) + ")");
  }
  return {};
}

// Whether the columns read as x and n look the other way round: every x within 1 to 4, as
// indices of glass are, every n within a range of wavelengths (0.18 to 3 µm, 180 nm to
// 30000 Å), and the x spread over a smaller ratio than the n (an index changes by percents
// over a spectrum, a wavelength by tens of them; so x of 1 to 3 µm beside n of 1.4 to 1.5 do
// not look swapped).
bool LooksSwapped(const std::vector<SampleLine>& sample, const std::vector<SplitLine>& lines,
                  const DialectFinding& finding) {
  const LabDialect& dialect = finding.dialect;
  std::vector<LabField> fields;
  double x_low = 0.0;
  double x_high = 0.0;
  double n_low = 0.0;
  double n_high = 0.0;
  std::size_t pairs = 0;
  for (std::size_t k = finding.first_data; k < sample.size(); ++k) {
    if (!IsDataLine(lines[k])) continue;
    const LabNumber x = SampleNumber(sample[k], dialect, dialect.x, fields);
    const LabNumber n = SampleNumber(sample[k], dialect, dialect.n, fields);
    if (x.status != LabNumberStatus::kNumber || n.status != LabNumberStatus::kNumber) continue;
    if (pairs++ == 0) {
      x_low = x_high = x.value;
      n_low = n_high = n.value;
    }
    x_low = std::min(x_low, x.value);
    x_high = std::max(x_high, x.value);
    n_low = std::min(n_low, n.value);
    n_high = std::max(n_high, n.value);
  }
  if (pairs < 2 || !(x_low >= 1.0 && x_high <= 4.0)) return false;
  const bool wavelengths =
      (n_low >= 0.18 && n_high <= 3.0) || (n_low >= 180.0 && n_high <= 30000.0);
  return wavelengths && x_high / x_low < n_high / n_low;
}

// Numeric columns that are read as none of x, n and s: an uncertainty by its heading, when no
// --columns chose, is a warning (the fit is unweighted, the user may have meant otherwise);
// any other a remark.
void DescribeUnusedColumns(const std::vector<int>& numeric_columns,
                           const std::vector<std::string>& names, const ColumnChoice& choice,
                           DialectFinding& finding) {
  const LabDialect& dialect = finding.dialect;
  const bool chosen = !choice.x.empty() || !choice.n.empty() || !choice.s.empty();
  for (const int j : numeric_columns) {
    if (j == dialect.x || j == dialect.n || j == dialect.s) continue;
    const auto k = static_cast<std::size_t>(j);
    const std::string name = k < names.size() ? NoteText(names[k]) : std::string{};
    const std::string shown =
        "Spalte " + std::to_string(j + 1) + (name.empty() ? "" : " („" + name + "“)");
    if (!chosen && !name.empty() && RoleOfHeading(names[k]) == HeadingRole::kUncertainty) {
      finding.warnings.push_back(
          ReportWarning{"unused_column",
                        shown +
                            " nennt eine Unsicherheit, ist aber nicht verwendet (die Anpassung ist "
                            "ungewichtet); --columns " +
                            std::to_string(dialect.x + 1) + "," + std::to_string(dialect.n + 1) +
                            "," + std::to_string(j + 1) + " gewichtet die Paare mit ihr",
                        {}});
    } else {
      finding.remarks.push_back(shown + " mit Zahlen nicht verwendet");
    }
  }
}

}  // namespace

std::vector<std::string> HeadingFields(std::string_view heading_bytes, bool is_comment,
                                       LabSeparator separator, bool windows_1252) {
  const std::string text = TextAsUtf8(heading_bytes, windows_1252);
  std::string_view line = text;
  if (is_comment) line = WithoutCommentMark(line);
  std::vector<LabField> fields;
  SplitLabFields(line, separator, fields);
  std::vector<std::string> names;
  for (const LabField& field : fields) {
    std::string name(field.text);
    if (field.quoted) {
      for (std::size_t k = name.find("\"\""); k != std::string::npos;
           k = name.find("\"\"", k + 1)) {
        name.erase(k, 1);
      }
    }
    names.push_back(std::move(name));
  }
  return names;
}

int ColumnOfName(const std::vector<std::string>& fields, std::string_view name) {
  const std::string wanted = Folded(TrimmedText(name));
  const std::string wanted_bare = Folded(WithoutUnit(name));
  int found = -1;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::string full = Folded(TrimmedText(fields[k]));
    const std::string bare = Folded(WithoutUnit(fields[k]));
    if (full.empty()) continue;
    if (wanted == full || wanted == bare || wanted_bare == bare) {
      if (found >= 0) return -2;
      found = static_cast<int>(k);
    }
  }
  return found;
}

HeadingUnit UnitOfHeading(std::string_view field) {
  bool nm = false;
  bool um = false;
  bool angstrom = false;
  // Where the unit's part begins: "(A)", "/ A" or " in A" after the name.
  const std::string_view name = WithoutUnit(field);
  const char* const unit_part = name.data() + name.size();
  ForEachWord(field, [&](std::string_view word, std::string_view as_written) {
    for (std::string_view unit : {"nm", "nanometer", "nanometre"}) nm = nm || word == unit;
    for (std::string_view unit :
         {"um", "µm", "μm", "micron", "microns", "mikrometer", "micrometer", "micrometre"}) {
      um = um || word == unit;
    }
    // "A" only as a capital in the unit's part: a lower-case "a", or "Probe A", is rather a
    // word than the unit.
    for (std::string_view unit : {"\xC3\xA5", "\xE2\x84\xAB", "\xC3\xA5ngstr\xC3\xB6m",
                                  "angstr\xC3\xB6m", "angstrom", "\xC3\xA5ngstrom", "angstroem"}) {
      angstrom = angstrom || word == unit;
    }
    angstrom = angstrom || (as_written == "A" && as_written.data() >= unit_part);
  });
  if (nm + um + angstrom != 1) return HeadingUnit::kNone;
  return nm ? HeadingUnit::kNm : (um ? HeadingUnit::kUm : HeadingUnit::kAngstrom);
}

HeadingRole RoleOfHeading(std::string_view field) {
  bool wavelength = UnitOfHeading(field) != HeadingUnit::kNone;
  bool index = false;
  bool uncertainty = false;
  ForEachWord(field, [&](std::string_view word, std::string_view) {
    for (std::string_view name : {"u", "\xCF\x83", "sigma", "s", "unsicherheit", "fehler", "err",
                                  "error", "dn", "\xCE\x94n", "\xCE\xB4n", "uncertainty", "std"}) {
      uncertainty = uncertainty || word == name;
    }
    uncertainty = uncertainty || word.starts_with("unsicherheit") || word.starts_with("fehler");
    for (std::string_view name : {"n", "brechzahl", "brechungsindex", "index", "refractive"}) {
      index = index || word == name;
    }
    index = index || word.starts_with("brechzahl");
    for (std::string_view name :
         {"wellenl\xC3\xA4nge", "wellenlaenge", "\xCE\xBB", "lambda", "wavelength", "wl"}) {
      wavelength = wavelength || word == name;
    }
  });
  if (uncertainty) return HeadingRole::kUncertainty;
  if (index) return HeadingRole::kIndex;
  return wavelength ? HeadingRole::kWavelength : HeadingRole::kNone;
}

DialectFinding FindLabDialect(const std::vector<SampleLine>& sample,
                              const std::vector<SampleLine>& comments, const ColumnChoice& choice,
                              bool windows_1252) {
  if (sample.empty()) return Refuse("keine Datenzeile (die Datei hat keine Zeile mit Zahlen)");
  // Each sample line at each candidate separator; the one under which most lines hold two
  // numbers or more is the file's.
  std::vector<LabField> fields;
  std::array<std::vector<SplitLine>, kCandidates.size()> splits;
  std::array<std::size_t, kCandidates.size()> support{};
  std::size_t best = 0;
  for (std::size_t c = 0; c < kCandidates.size(); ++c) {
    for (const SampleLine& line : sample) {
      splits[c].push_back(SplitSampleLine(line.text, kCandidates[c], fields));
      support[c] += IsDataLine(splits[c].back());
    }
    if (support[c] > support[best]) best = c;
  }
  if (support[best] == 0) {
    return Refuse(
        "keine Datenzeile (keine Zeile mit zwei Zahlen, getrennt durch Komma, "
        "Semikolon, Tabulator oder Leerzeichen)");
  }
  const std::vector<SplitLine>& lines = splits[best];
  DialectFinding finding;
  LabDialect& dialect = finding.dialect;
  dialect.separator = kCandidates[best];
  while (!IsDataLine(lines[finding.first_data])) ++finding.first_data;

  // Lines that read as data only at another separator: a few (a tenth of the data lines at
  // most) are left out one by one, more make the file ambiguous.
  std::size_t data = 0;
  std::size_t other = 0;
  std::size_t first_other = 0;
  std::size_t other_separator = 0;
  // Lines before the first data line count too: at another separator they would be data.
  for (std::size_t k = 0; k < sample.size(); ++k) {
    if (IsDataLine(lines[k])) {
      ++data;
      continue;
    }
    for (std::size_t c = 0; c < kCandidates.size(); ++c) {
      if (c == best || !IsDataLine(splits[c][k])) continue;
      if (other++ == 0) {
        first_other = k;
        other_separator = c;
      }
      break;
    }
  }
  if (other * 10 > data + other) {
    // Both named in file order.
    const bool other_first = first_other < finding.first_data;
    const std::string found = std::string(SeparatorName(dialect.separator)) + " (" +
                              Quoted(sample[finding.first_data], windows_1252) + ")";
    const std::string also = std::string(SeparatorName(kCandidates[other_separator])) + " (" +
                             Quoted(sample[first_other], windows_1252) + ")";
    return Refuse("Trennzeichen gemischt: " + (other_first ? also : found) + " und " +
                  (other_first ? found : also));
  }

  // The decimal mark, the quotes and the number of columns, from the data lines.
  std::size_t points = 0;
  std::size_t commas = 0;
  std::size_t first_point = 0;
  std::size_t first_comma = 0;
  bool whole_digits_only = true;
  std::map<int, std::size_t> widths;
  for (std::size_t k = finding.first_data; k < sample.size(); ++k) {
    dialect.quoted = dialect.quoted || lines[k].quoted;
    if (!IsDataLine(lines[k])) continue;
    for (const FieldShape shape : lines[k].shapes) {
      if (shape == FieldShape::kPointDecimal && points++ == 0) first_point = k;
      if ((shape == FieldShape::kCommaDecimal || shape == FieldShape::kGroupedComma) &&
          commas++ == 0) {
        first_comma = k;
      }
    }
    whole_digits_only = whole_digits_only && lines[k].whole_digits_only;
    ++widths[lines[k].effective];
  }
  for (std::size_t k = 0; k < finding.first_data; ++k) {
    dialect.quoted = dialect.quoted || lines[k].quoted;
  }
  if (std::min(points, commas) * 10 > points + commas) {
    return Refuse("Dezimalpunkt und Dezimalkomma gemischt (" +
                  Quoted(sample[first_point], windows_1252) + "; " +
                  Quoted(sample[first_comma], windows_1252) + ")");
  }
  dialect.decimal_mark = commas > points ? ',' : '.';
  std::size_t most = 0;
  for (const auto& [width, count] : widths) {
    if (count >= most) {
      most = count;
      dialect.columns = width;
    }
  }
  // "400,1,53085": commas that separate fields and commas that mark decimals cannot be told
  // apart when no field is quoted and no number has a point.
  if (dialect.separator == LabSeparator::kComma && !dialect.quoted && dialect.columns >= 3 &&
      whole_digits_only) {
    return Refuse("Komma als Trennzeichen und als Dezimalkomma nicht zu unterscheiden (" +
                  Quoted(sample[finding.first_data], windows_1252) +
                  "): Zahlen mit Dezimalkomma in Anführungszeichen setzen oder Semikolon als "
                  "Trennzeichen nehmen");
  }

  // The heading that names the columns: the last heading line, or else a comment line right
  // before the data with as many fields as the data (numpy's "# x n").
  if (finding.first_data > 0) {
    finding.heading_line = sample[finding.first_data - 1].line;
    finding.heading_bytes = sample[finding.first_data - 1].text;
  } else {
    for (const SampleLine& comment : comments) {
      if (comment.line > sample[finding.first_data].line) break;
      if (HeadingFields(comment.text, true, dialect.separator, windows_1252).size() ==
          static_cast<std::size_t>(dialect.columns)) {
        finding.heading_line = comment.line;
        finding.heading_bytes = comment.text;
        finding.heading_is_comment = true;
      }
    }
  }
  const bool have_heading = finding.heading_line > 0;
  const std::vector<std::string> names =
      have_heading ? HeadingFields(finding.heading_bytes, finding.heading_is_comment,
                                   dialect.separator, windows_1252)
                   : std::vector<std::string>{};
  const std::string heading_shown = NoteText(TextAsUtf8(finding.heading_bytes, windows_1252));

  // The columns: those chosen, and for the others the first numeric columns not taken.
  std::vector<int> numeric_columns;
  for (int j = 0; j < dialect.columns; ++j) {
    std::size_t numbers = 0;
    for (std::size_t k = finding.first_data; k < sample.size(); ++k) {
      const std::vector<FieldShape>& shapes = lines[k].shapes;
      numbers += IsDataLine(lines[k]) && static_cast<std::size_t>(j) < shapes.size() &&
                 IsNumeric(shapes[static_cast<std::size_t>(j)]);
    }
    if (numbers * 2 >= data) numeric_columns.push_back(j);
  }
  if (dialect.decimal_mark == ',') {
    if (std::string refusal = FindGroupedColumns(sample, lines, finding, windows_1252);
        !refusal.empty()) {
      return Refuse(refusal);
    }
  }
  std::string reason;
  int x = -1;
  int n = -1;
  int s = -1;
  for (auto [text, what, column] : {std::tuple{&choice.x, "x", &x}, std::tuple{&choice.n, "n", &n},
                                    std::tuple{&choice.s, "die Unsicherheit", &s}}) {
    if (text->empty()) continue;
    *column =
        ResolveChoice(*text, what, names, have_heading, heading_shown, dialect.columns, reason);
    if (*column < 0) return Refuse(reason);
    finding.named_columns = finding.named_columns || !IsAllDigits(*text);
  }
  // A heading that names the wavelength and the index, in either order, says which is which.
  bool roles_from_heading = false;
  if (choice.x.empty() && choice.n.empty() && have_heading) {
    int wavelength = -1;
    int index = -1;
    int wavelengths = 0;
    int indices = 0;
    for (const int j : numeric_columns) {
      if (j == s || static_cast<std::size_t>(j) >= names.size()) continue;
      const HeadingRole role = RoleOfHeading(names[static_cast<std::size_t>(j)]);
      if (role == HeadingRole::kWavelength && wavelengths++ == 0) wavelength = j;
      if (role == HeadingRole::kIndex && indices++ == 0) index = j;
    }
    if (wavelengths == 1 && indices == 1) {
      roles_from_heading = true;
      x = wavelength;
      n = index;
      if (x != numeric_columns[0] || n != numeric_columns[1]) {
        finding.remarks.push_back(
            "Spalten aus der Überschrift: x aus Spalte " + std::to_string(x + 1) + " („" +
            NoteText(names[static_cast<std::size_t>(x)]) + "“), n aus Spalte " +
            std::to_string(n + 1) + " („" + NoteText(names[static_cast<std::size_t>(n)]) + "“)");
      }
    }
  }
  for (int* column : {&x, &n}) {
    if (*column >= 0) continue;
    for (const int j : numeric_columns) {
      if (j != x && j != n && j != s) {
        *column = j;
        break;
      }
    }
    if (*column < 0) {
      return Refuse("keine zwei Spalten mit Zahlen (" +
                    Quoted(sample[finding.first_data], windows_1252) + ")");
    }
  }
  if (x == n || x == s || n == s) {
    return Refuse("x, n und die Unsicherheit brauchen verschiedene Spalten");
  }
  // An empty column before n taken by default: was it n, left empty, or no column at all?
  if (choice.x.empty() || choice.n.empty()) {
    for (int j = 0; j < std::max(x, n); ++j) {
      if (j == x || j == n || j == s) continue;
      bool empty = true;
      for (std::size_t k = finding.first_data; k < sample.size() && empty; ++k) {
        const std::vector<FieldShape>& shapes = lines[k].shapes;
        empty = !IsDataLine(lines[k]) || static_cast<std::size_t>(j) >= shapes.size() ||
                shapes[static_cast<std::size_t>(j)] == FieldShape::kEmpty;
      }
      if (empty) {
        return Refuse("Spalte " + std::to_string(j + 1) +
                      " ist in allen Datenzeilen leer, so ist unklar, welche Spalten x und n "
                      "sind (" +
                      Quoted(sample[finding.first_data], windows_1252) +
                      "): die Spalten mit --columns X,N wählen");
      }
    }
  }
  dialect.x = x;
  dialect.n = n;
  dialect.s = s;
  if (!roles_from_heading && choice.x.empty() && choice.n.empty() &&
      LooksSwapped(sample, lines, finding)) {
    finding.warnings.push_back(
        ReportWarning{"columns_swapped",
                      "Spalten vertauscht? Spalte " + std::to_string(x + 1) +
                          " (als x gelesen) liegt zwischen 1 und 4 wie Brechzahlen, Spalte " +
                          std::to_string(n + 1) +
                          " (als n gelesen) wie Wellenlängen; angepasst wie gelesen, --columns " +
                          std::to_string(n + 1) + "," + std::to_string(x + 1) + " tauscht sie",
                      {}});
  }
  DescribeUnusedColumns(numeric_columns, names, choice, finding);
  finding.ok = true;
  return finding;
}

}  // namespace hartmann
