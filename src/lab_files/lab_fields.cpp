#include "lab_files/lab_fields.h"

#include <fast_float/fast_float.h>

#include <cmath>
#include <cstddef>

#include "text/utf8.h"

namespace hartmann {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char SeparatorChar(LabSeparator separator) {
  switch (separator) {
    case LabSeparator::kComma:
      return ',';
    case LabSeparator::kSemicolon:
      return ';';
    case LabSeparator::kTab:
      return '\t';
    case LabSeparator::kBlanks:
      break;
  }
  return ' ';
}

// The end of the quoted text that begins after the quote at open: the closing quote's index,
// or npos. A doubled quote inside is one quote of the text.
std::size_t ClosingQuote(std::string_view line, std::size_t open) {
  for (std::size_t k = open + 1; k < line.size(); ++k) {
    if (line[k] != '"') continue;
    if (k + 1 < line.size() && line[k + 1] == '"') {
      ++k;
      continue;
    }
    return k;
  }
  return std::string_view::npos;
}

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

// NaN and the infinities by a name that fast_float or a spreadsheet would write.
bool IsNamedValue(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  for (std::string_view name : {"nan", "inf", "infinity", "unendlich", "#num!"}) {
    if (EqualsIgnoringAsciiCase(text, name)) return true;
  }
  return false;
}

// Windows-1252 from 0x80 to 0x9F; 0 for the five bytes that stand for no character.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

bool SplitLabFields(std::string_view line, LabSeparator separator, std::vector<LabField>& fields) {
  fields.clear();
  const bool blanks = separator == LabSeparator::kBlanks;
  const char mark = SeparatorChar(separator);
  std::size_t i = 0;
  if (blanks) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return true;
  }
  for (;;) {
    // One field from i: blanks, a quoted text or plain text, blanks, then the separator.
    std::size_t start = i;
    while (start < line.size() && IsBlank(line[start]) && line[start] != mark) ++start;
    std::size_t end = start;
    bool quoted = false;
    if (start < line.size() && line[start] == '"') {
      const std::size_t close = ClosingQuote(line, start);
      if (close == std::string_view::npos) return false;
      std::size_t after = close + 1;
      while (after < line.size() && IsBlank(line[after]) && line[after] != mark) ++after;
      if (after == line.size() || line[after] == mark || (blanks && IsBlank(line[after]))) {
        quoted = true;
        fields.push_back(LabField{line.substr(start + 1, close - start - 1), true});
        end = after;
      }
    }
    if (!quoted) {
      // Text up to the separator; a quote inside plain text is text.
      end = start;
      while (end < line.size() && line[end] != mark && !(blanks && IsBlank(line[end]))) ++end;
      fields.push_back(LabField{Trimmed(line.substr(start, end - start)), false});
    }
    if (end >= line.size()) return true;
    // At the separator: past it (a run of blanks for kBlanks, where the line may end too).
    i = end + 1;
    if (blanks) {
      while (i < line.size() && IsBlank(line[i])) ++i;
      if (i == line.size()) return true;
    }
  }
}

LabNumber ReadLabNumber(std::string_view text, char decimal_mark) {
  LabNumber number;
  text = Trimmed(text);
  if (text.empty()) {
    number.status = LabNumberStatus::kEmpty;
    return number;
  }
  if (IsNamedValue(text)) {
    number.status = LabNumberStatus::kNamed;
    return number;
  }
  const bool negative = text.front() == '-';
  std::string_view rest = text;
  if (text.front() == '+' || text.front() == '-') rest.remove_prefix(1);
  // A digit, or the mark before one, begins the number (fast_float would read "inf" too).
  const bool begins =
      !rest.empty() &&
      (IsDigit(rest[0]) || (rest.size() > 1 && rest[0] == decimal_mark && IsDigit(rest[1])));
  double magnitude = 0.0;
  const char* end = rest.data();
  if (begins) {
    end = fast_float::from_chars_advanced(
              rest.data(), rest.data() + rest.size(), magnitude,
              fast_float::parse_options{fast_float::chars_format::general, decimal_mark})
              .ptr;
  }
  if (!begins || end != rest.data() + rest.size()) {
    const char other = decimal_mark == '.' ? ',' : '.';
    const bool other_reads =
        rest.find(other) != std::string_view::npos &&
        ReadLabNumber(std::string(rest).replace(rest.find(other), 1, 1, decimal_mark), decimal_mark)
                .status == LabNumberStatus::kNumber;
    number.status = other_reads ? LabNumberStatus::kOtherDecimal : LabNumberStatus::kText;
    return number;
  }
  number.value = negative ? -magnitude : magnitude;
  // Infinity beyond the range, or 0 from digits that are not all 0 (below the smallest
  // subnormal): neither is the number written.
  const std::string_view digits = rest.substr(0, rest.find_first_of("eE"));
  if (std::isinf(magnitude) ||
      (magnitude == 0.0 && digits.find_first_of("123456789") != std::string_view::npos)) {
    number.status = LabNumberStatus::kOutOfRange;
    return number;
  }
  number.status = LabNumberStatus::kNumber;
  return number;
}

bool IsGroupedCommaNumber(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  std::size_t k = 0;
  while (k < text.size() && IsDigit(text[k])) ++k;
  if (k == 0 || k > 3) return false;
  std::size_t groups = 0;
  while (k + 4 <= text.size() && text[k] == '.' && IsDigit(text[k + 1]) && IsDigit(text[k + 2]) &&
         IsDigit(text[k + 3])) {
    k += 4;
    ++groups;
  }
  if (groups == 0 || k + 1 >= text.size() || text[k] != ',') return false;
  for (++k; k < text.size(); ++k) {
    if (!IsDigit(text[k])) return false;
  }
  return true;
}

LabNumber ReadGroupedNumber(std::string_view text) {
  if (text.find('.') == std::string_view::npos) return ReadLabNumber(text, ',');
  if (!IsGroupedCommaNumber(text)) return LabNumber{0.0, LabNumberStatus::kGrouped};
  std::string digits;
  for (const char c : Trimmed(text)) {
    if (c != '.') digits.push_back(c);
  }
  return ReadLabNumber(digits, ',');
}

FieldShape ShapeOfField(const LabField& field, LabSeparator separator) {
  if (Trimmed(field.text).empty()) return FieldShape::kEmpty;
  const bool point = field.text.find('.') != std::string_view::npos;
  const bool comma = field.text.find(',') != std::string_view::npos;
  if (ReadLabNumber(field.text, '.').status == LabNumberStatus::kNumber) {
    return point ? FieldShape::kPointDecimal : FieldShape::kWhole;
  }
  // A decimal comma needs a separator that is not the comma, or quotes around the field.
  if (comma && (separator != LabSeparator::kComma || field.quoted) &&
      ReadLabNumber(field.text, ',').status == LabNumberStatus::kNumber) {
    return FieldShape::kCommaDecimal;
  }
  if (comma && point && (separator != LabSeparator::kComma || field.quoted) &&
      IsGroupedCommaNumber(field.text)) {
    return FieldShape::kGroupedComma;
  }
  return FieldShape::kText;
}

bool IsBlankLine(std::string_view line) {
  return Trimmed(line).empty();
}

bool IsEmptyRow(std::string_view line) {
  for (const char c : line) {
    if (!IsBlank(c) && c != ',' && c != ';' && c != '"') return false;
  }
  return true;
}

bool IsCommentLine(std::string_view line) {
  line = Trimmed(line);
  return line.starts_with('#') || line.starts_with('%') || line.starts_with("//") ||
         line.starts_with('!');
}

std::string_view WithoutCommentMark(std::string_view line) {
  line = Trimmed(line);
  line.remove_prefix(line.starts_with("//") ? 2 : (line.empty() ? 0 : 1));
  return Trimmed(line);
}

std::string TextAsUtf8(std::string_view bytes, bool windows_1252) {
  if (!windows_1252) return ValidUtf8(bytes);  // a UTF-8 file (with its mark) may hold errors
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else if (byte < 0xA0) {
      const char16_t code = kWindows1252High[byte - 0x80];
      AppendUtf8(text, code == 0 ? kReplacementCharacter : code);
    } else {
      AppendUtf8(text, byte);  // Latin-1 from 0xA0 on
    }
  }
  return text;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t k = 0;
  while (k < bytes.size()) {
    if (static_cast<unsigned char>(bytes[k]) < 0x80) {
      ++k;
      continue;
    }
    const Utf8Character character = DecodeUtf8Character(bytes.substr(k));
    if (!character.well_formed) return false;
    k += character.length;
  }
  return true;
}

}  // namespace hartmann
