// Arbitrary bytes as a data file through the lab report (--report), as the program reports a
// file: read from a memory file as a disk file is, loaded and fitted once by the report's own
// step (LoadAndFit), and that report written by its writers (WriteReport) into a captured
// output in text, JSON and CSV. The first byte chooses the reading (lenient double, --strict,
// --precision float), one of sixteen sets of further options and the file's name; the options
// are taken through the command line as a user gives them. The outputs are read back by
// readers of their own, written here from the formats' rules and sharing nothing with the
// program, and the JSON's numbers are checked against each other and against the formula.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../tests/support/memory_file_access.h"
#include "driver/command_line.h"
#include "driver/run_lab_report.h"
#include "fit/models.h"
#include "formats/csv_report.h"
#include "formats/report_output.h"
#include "fuzz_checks.h"

namespace {

// Larger files find nothing the small ones do not, and cost their fit's time.
constexpr std::size_t kLongestFile = 1 << 14;
// Rounding may carry a correlation of ±1 that far past it, no farther.
constexpr double kCorrelationSlack = 1e-12;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// ---- UTF-8, by its definition: no overlong forms, no surrogates, nothing past U+10FFFF.

NO_COVERAGE bool ValidUtf8Text(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t size = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      size = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      size = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      size = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (i + size > text.size()) return false;
    for (std::size_t k = 1; k < size; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if ((byte & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += size;
  }
  return true;
}

// A file name as UTF-8, an unpaired surrogate as U+FFFD.
NO_COVERAGE std::string NameAsUtf8(std::u16string_view name) {
  std::u32string codes;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t code = name[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
        name[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (name[++i] - 0xDC00);
    }
    codes.push_back(code);
  }
  return Utf8OfCodes(codes);
}

// ---- JSON as RFC 8259 has it, strictly: one value, no duplicate keys, no lone surrogates.

struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  double number = 0.0;
  std::string text;  // a string's characters, a number's own text
  std::vector<Json> items;
  // An object's keys and values, in the order written (two lists: Json is not complete here).
  std::vector<std::string> keys;
  std::vector<Json> values;

  NO_COVERAGE const Json* Find(std::string_view key) const {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (keys[k] == key) return &values[k];
    }
    return nullptr;
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // The one value of the text, or nothing when the text is no JSON.
  NO_COVERAGE std::optional<Json> ReadDocument() {
    Json value;
    SkipSpace();
    if (!ReadValue(value, 0)) return std::nullopt;
    SkipSpace();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  NO_COVERAGE void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  NO_COVERAGE bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  NO_COVERAGE bool ReadValue(Json& value, int depth) {
    if (depth > 32 || at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return ReadObject(value, depth);
    if (c == '[') return ReadArray(value, depth);
    if (c == '"') {
      value.kind = Json::Kind::kString;
      return ReadString(value.text);
    }
    if (c == 't' || c == 'f') {
      value.kind = Json::Kind::kBool;
      value.boolean = c == 't';
      return Literal(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      value.kind = Json::Kind::kNull;
      return Literal("null");
    }
    return ReadNumber(value);
  }

  NO_COVERAGE bool Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  NO_COVERAGE bool ReadNumber(Json& value) {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (at_ >= text_.size() || text_[at_] < '1' || text_[at_] > '9' || !Digits()) {
      return false;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!Digits()) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!Digits()) return false;
    }
    value.kind = Json::Kind::kNumber;
    value.text = std::string(text_.substr(start, at_ - start));
    value.number = std::strtod(value.text.c_str(), nullptr);
    return true;
  }

  NO_COVERAGE bool Hex4(char32_t& unit) {
    if (at_ + 4 > text_.size()) return false;
    unit = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[at_++];
      unit <<= 4;
      if (h >= '0' && h <= '9') {
        unit |= static_cast<char32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        unit |= static_cast<char32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        unit |= static_cast<char32_t>(h - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  NO_COVERAGE bool ReadString(std::string& out) {
    ++at_;  // the opening quote
    for (;;) {
      if (at_ >= text_.size()) return false;
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') break;
      if (c < 0x20) return false;
      if (c != '\\') {
        out += static_cast<char>(c);
        ++at_;
        continue;
      }
      if (++at_ >= text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          char32_t unit = 0;
          if (!Hex4(unit)) return false;
          if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // a low surrogate alone
          std::u16string units(1, static_cast<char16_t>(unit));
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            char32_t low = 0;
            if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            units += static_cast<char16_t>(low);
          }
          out += NameAsUtf8(units);
          break;
        }
        default:
          return false;
      }
    }
    ++at_;  // the closing quote
    return ValidUtf8Text(out);
  }

  NO_COVERAGE bool ReadArray(Json& value, int depth) {
    value.kind = Json::Kind::kArray;
    ++at_;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      Json item;
      SkipSpace();
      if (!ReadValue(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      SkipSpace();
      if (at_ >= text_.size()) return false;
      if (text_[at_] == ']') {
        ++at_;
        return true;
      }
      if (text_[at_++] != ',') return false;
    }
  }

  NO_COVERAGE bool ReadObject(Json& value, int depth) {
    value.kind = Json::Kind::kObject;
    ++at_;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] != '"') return false;
      std::string key;
      if (!ReadString(key)) return false;
      if (value.Find(key) != nullptr) return false;  // a key twice
      SkipSpace();
      if (at_ >= text_.size() || text_[at_++] != ':') return false;
      SkipSpace();
      Json member;
      if (!ReadValue(member, depth + 1)) return false;
      value.keys.push_back(std::move(key));
      value.values.push_back(std::move(member));
      SkipSpace();
      if (at_ >= text_.size()) return false;
      if (text_[at_] == '}') {
        ++at_;
        return true;
      }
      if (text_[at_++] != ',') return false;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

NO_COVERAGE bool IsNull(const Json& v) {
  return v.kind == Json::Kind::kNull;
}
NO_COVERAGE bool IsNumber(const Json& v) {
  return v.kind == Json::Kind::kNumber;
}
NO_COVERAGE bool IsInteger(const Json& v) {
  return IsNumber(v) && v.text.find_first_of(".eE") == std::string::npos;
}

NO_COVERAGE void CheckKeys(const Json& object, const std::vector<std::string_view>& keys,
                           const char* what) {
  Check(object.kind == Json::Kind::kObject, what);
  Check(object.keys.size() == keys.size(), what);
  std::size_t k = 0;
  for (const std::string_view key : keys) Check(object.keys[k++] == key, what);
}

NO_COVERAGE const Json& Member(const Json& object, std::string_view key) {
  const Json* value = object.Find(key);
  Check(value != nullptr, "a documented key is there");
  return *value;
}

// An error, m0, an RMS or χ²: not below 0 (a square root or a sum of squares), or null.
NO_COVERAGE void CheckNotNegative(const Json& v, const char* what) {
  Check(IsNull(v) || (IsNumber(v) && std::isfinite(v.number) && v.number >= 0.0), what);
}

NO_COVERAGE void CheckCorrelation(const Json& v) {
  Check(IsNull(v) || (IsNumber(v) && std::fabs(v.number) <= 1.0 + kCorrelationSlack),
        "a correlation lies within [-1, 1], or is null");
}

NO_COVERAGE void CheckNumberOrNull(const Json& v, const char* what) {
  Check(IsNull(v) || IsNumber(v), what);
}

NO_COVERAGE void CheckBoolOrNull(const Json& v, const char* what) {
  Check(IsNull(v) || v.kind == Json::Kind::kBool, what);
}

// A float quantity's text (the parameters, x and n of a pair with --precision float) read back
// as a float, as the format says; any other number as a double.
NO_COVERAGE double Real(const Json& v, bool floats) {
  return floats ? static_cast<double>(std::strtof(v.text.c_str(), nullptr)) : v.number;
}

// n = n0 + c / (x - x0), evaluated here from the JSON's own numbers: the report writes each as
// the shortest text that reads back to the value it computed with (a float's for a float), so
// the same sum in double gives its number bit for bit, and null where that is not finite.
NO_COVERAGE void CheckSame(const Json& v, double computed, const char* what) {
  Check(std::isfinite(computed) ? IsNumber(v) && v.number == computed : IsNull(v), what);
}

// ---- What one file's report is asked for.

struct Case {
  hartmann::ReportOptions options;
  std::u16string path;
};

constexpr std::array<const char16_t*, 4> kPaths = {
    u"fuzz.csv",
    u"Messung \"1\", Glas; n(\u03BB).csv",
    u" f\u00FChrend und folgend ",
    u"kaputt\xD800name.txt",
};

// The further options, as a user writes them.
const std::vector<std::vector<std::u16string>> kOptionSets = {
    {},
    {u"--residuals"},
    {u"--at", u"d,F,C,632.8"},
    {u"--residuals", u"--at", u"d,F,C,632.8"},
    {u"--columns", u"1,2,3"},
    {u"--columns", u"1,2,3", u"--scale-errors", u"--residuals"},
    {u"--unit", u"um", u"--at", u"d,F,0.6328"},
    {u"--unit", u"nm", u"--residuals", u"--exclude", u"2,5-7"},
    {u"--max-iterations", u"5"},
    {u"--iterations", u"2", u"--residuals"},
    // Every fit of the comparison from each of its many starts: ten iterations take each of
    // them down its paths as a hundred would, in a tenth of the time.
    {u"--compare", u"--max-iterations", u"10", u"--at", u"e"},
    {u"--columns", u"2,1"},
    {u"--columns", u"1,2,3", u"--at", u"C',-1e300,0"},
    {u"--unit", u"um", u"--residuals", u"--at", u"i,t"},
    {u"--iterations", u"1", u"--at", u"d"},
    {u"--max-iterations", u"1", u"--columns", u"x,n,s", u"--at", u"D"},
};

// The case of the first byte: its low two bits choose the reading, the next four the further
// options, the top two the file's name; at most 30 iterations unless the set says otherwise. A
// set the command line refuses beside --strict or --precision float is read leniently instead.
std::optional<Case> CaseOfByte(unsigned byte) {
  static const std::vector<std::u16string> kReadings[] = {
      {}, {u"--strict"}, {u"--precision", u"float"}, {u"--precision", u"double"}};
  Case c;
  c.path = kPaths[byte >> 6];
  for (const bool with_reading : {true, false}) {
    std::vector<std::u16string> arguments = {u"--report"};
    if (with_reading) {
      for (const auto& a : kReadings[byte & 3]) arguments.push_back(a);
    }
    bool counted = false;
    for (const auto& a : kOptionSets[(byte >> 2) & 15]) {
      arguments.push_back(a);
      counted = counted || a == u"--iterations" || a == u"--max-iterations";
    }
    // A fit that runs away takes every iteration it may; 30 show what the default 100 do.
    if (!counted) arguments.insert(arguments.end(), {u"--max-iterations", u"30"});
    arguments.push_back(c.path);
    const hartmann::CommandLine line = hartmann::ParseCommandLine(arguments);
    if (line.mode == hartmann::ProgramMode::kReport) {
      c.options = line.options;
      return c;
    }
  }
  return std::nullopt;
}

const std::optional<Case>& CaseFor(unsigned byte) {
  static const auto cases = [] {
    std::array<std::optional<Case>, 256> all;
    for (unsigned b = 0; b < 256; ++b) all[b] = CaseOfByte(b);
    return all;
  }();
  return cases[byte];
}

// ---- The three outputs.

// The object of one file, on one line, with every key in the writer's order; the values as the
// report's rules have them.
NO_COVERAGE Json CheckJson(const std::string& out, const Case& c) {
  Check(!out.empty() && out.back() == '\n', "the JSON report ends its line");
  Check(out.find('\n') == out.size() - 1, "the JSON report is one line");
  std::optional<Json> parsed =
      JsonReader(std::string_view(out).substr(0, out.size() - 1)).ReadDocument();
  Check(parsed.has_value(), "the JSON report parses");
  const Json& j = *parsed;
  const hartmann::ReportOptions& o = c.options;
  // The keys of every report, then those of --residuals or of --compare (the formulas side by
  // side and the best of them).
  std::vector<std::string_view> keys = {"schema",
                                        "precision",
                                        "file",
                                        "pairs",
                                        "notes",
                                        "read",
                                        "iterations",
                                        "profile_evaluations",
                                        "converged",
                                        "n0",
                                        "c",
                                        "x0",
                                        "n0_error",
                                        "c_error",
                                        "x0_error",
                                        "m0",
                                        "dof",
                                        "weighted",
                                        "errors_scaled",
                                        "chi2",
                                        "chi2_dof",
                                        "chi2_p",
                                        "correlation",
                                        "residual_rms",
                                        "residual_max",
                                        "residual_max_line",
                                        "unit",
                                        "at",
                                        "abbe",
                                        "problem",
                                        "excluded",
                                        "warnings"};
  if (o.residuals) {
    keys.push_back("residuals");
  } else if (o.compare) {
    keys.insert(keys.end(), {"models", "best_model"});
  }
  CheckKeys(j, keys, "the JSON keys stand in the writer's order");
  const Json& schema = Member(j, "schema");
  Check(IsNumber(schema) && schema.text == "2", "schema is 2");
  const Json& precision = Member(j, "precision");
  const bool floats = o.precision == hartmann::Precision::kFloat;
  Check(precision.kind == Json::Kind::kString && precision.text == (floats ? "float" : "double"),
        "precision names the option's arithmetic");
  const Json& file = Member(j, "file");
  Check(file.kind == Json::Kind::kString && file.text == NameAsUtf8(c.path),
        "file is the name as given, in UTF-8");

  const Json& pairs = Member(j, "pairs");
  Check(IsNull(pairs) || (IsInteger(pairs) && pairs.number >= 0), "pairs is a count or null");
  const bool loaded = !IsNull(pairs);
  const Json& iterations = Member(j, "iterations");
  Check(loaded ? IsInteger(iterations) && iterations.number >= 0 : IsNull(iterations),
        "iterations is a count when the file was read");
  const Json& evaluations = Member(j, "profile_evaluations");
  Check(loaded && !floats ? IsInteger(evaluations) && evaluations.number >= 0 : IsNull(evaluations),
        "profile_evaluations is a count when the file was read in double");
  const std::int64_t most_iterations = o.iterations > 0 ? o.iterations : o.max_iterations;
  Check(!loaded || iterations.number <= static_cast<double>(most_iterations),
        "no more iterations than the options allow");
  const Json& converged = Member(j, "converged");
  CheckBoolOrNull(converged, "converged is true, false or null");
  if (o.iterations > 0) {
    Check(!(converged.kind == Json::Kind::kBool && converged.boolean),
          "with --iterations the fit is never called converged");
  } else {
    Check(!IsNull(converged), "without --iterations converged is true or false");
  }

  // The parameters, their errors, m0 and dof are there together, or not at all.
  const Json& n0 = Member(j, "n0");
  const bool fit = !IsNull(n0);
  for (const char* key : {"n0", "c", "x0"}) {
    const Json& v = Member(j, key);
    Check(fit ? IsNumber(v) && std::isfinite(v.number) : IsNull(v),
          "a fit has finite parameters, no fit none");
  }
  for (const char* key :
       {"n0_error", "c_error", "x0_error", "m0", "residual_rms", "chi2", "chi2_dof"}) {
    CheckNotNegative(Member(j, key), "an error, m0, an RMS, chi2 is not negative, or null");
  }
  const Json& chi2_p = Member(j, "chi2_p");
  Check(IsNull(chi2_p) || (IsNumber(chi2_p) && chi2_p.number >= 0.0 && chi2_p.number <= 1.0),
        "chi2_p is a probability, or null");
  CheckNumberOrNull(Member(j, "residual_max"), "residual_max is a number or null");
  // The RMS of N residuals lies between the largest magnitude / √N and the largest magnitude,
  // where their squares neither underflow nor overflow.
  const Json& rms = Member(j, "residual_rms");
  const Json& largest = Member(j, "residual_max");
  if (IsNumber(rms) && IsNumber(largest) && IsInteger(pairs) && pairs.number > 0) {
    const double most = std::fabs(largest.number);
    Check(most < 1e-150 || most > 1e150 ||
              (rms.number <= most * (1 + 1e-12) &&
               rms.number >= most / std::sqrt(pairs.number) * (1 - 1e-12)),
          "residual_rms lies between residual_max / sqrt(N) and residual_max");
  }
  const Json& dof = Member(j, "dof");
  Check(fit ? IsInteger(dof) && dof.number == pairs.number - 3 : IsNull(dof),
        "dof is pairs - 3 for a fit");
  const Json& line = Member(j, "residual_max_line");
  Check(fit ? IsInteger(line) && line.number >= 1 : IsNull(line),
        "residual_max_line is a line from 1 for a fit");
  const Json& weighted = Member(j, "weighted");
  const Json& scaled = Member(j, "errors_scaled");
  Check(weighted.kind == Json::Kind::kBool && scaled.kind == Json::Kind::kBool,
        "weighted and errors_scaled are true or false");
  Check(!scaled.boolean || (o.scale_errors && weighted.boolean),
        "errors are scaled only with --scale-errors in a weighted fit");
  Check(weighted.boolean || IsNull(Member(j, "chi2")), "chi2 only for a weighted fit");
  const Json& chi2 = Member(j, "chi2");
  const Json& chi2_dof = Member(j, "chi2_dof");
  if (IsNumber(chi2) && IsNumber(chi2_dof) && IsInteger(dof) && dof.number > 0) {
    Check(std::fabs(chi2_dof.number - chi2.number / dof.number) <= 1e-12 * chi2_dof.number,
          "chi2_dof is chi2 / dof");
  }
  if (weighted.boolean && fit) Check(IsNumber(Member(j, "chi2")), "a weighted fit has chi2");

  const Json& correlation = Member(j, "correlation");
  if (fit) {
    CheckKeys(correlation, {"n0_c", "n0_x0", "c_x0"}, "the correlations' keys");
    for (const Json& value : correlation.values) CheckCorrelation(value);
  } else {
    Check(IsNull(correlation), "no fit, no correlations");
  }

  const Json& notes = Member(j, "notes");
  Check(loaded ? notes.kind == Json::Kind::kArray : IsNull(notes), "notes is an array or null");
  for (const Json& note : notes.items) {
    CheckKeys(note, {"line", "kind", "text"}, "a note's keys");
    Check(IsInteger(Member(note, "line")) && Member(note, "line").number >= 1,
          "a note's line counts from 1");
  }
  const Json& read = Member(j, "read");
  if (!loaded) {
    Check(IsNull(read), "an unread file has no read");
  } else if (o.precision == hartmann::Precision::kFloat || o.strict) {
    CheckKeys(read, {"strict", "encoding"}, "the strict reading's keys");
  } else {
    CheckKeys(read,
              {"strict", "encoding", "separator", "decimal", "quoted", "lines", "data_lines",
               "heading_lines", "comment_lines", "blank_lines", "skipped_lines", "footer_lines",
               "columns", "unit", "remarks", "skipped"},
              "the lenient reading's keys");
    CheckKeys(Member(read, "columns"), {"x", "n", "s"}, "the columns' keys");
    for (const Json& skipped : Member(read, "skipped").items) {
      CheckKeys(skipped, {"line", "reason", "text"}, "a skipped line's keys");
    }
  }
  const Json& unit = Member(j, "unit");
  Check(IsNull(unit) || (unit.kind == Json::Kind::kString &&
                         (unit.text == "nm" || unit.text == "um" || unit.text == "A")),
        "unit is nm, um, A or null");

  const Json& at = Member(j, "at");
  Check(at.kind == Json::Kind::kArray, "at is an array");
  bool beyond_pole = false;
  for (const Json& warning : Member(j, "warnings").items) {
    beyond_pole = beyond_pole || Member(warning, "code").text == "at_beyond_pole";
  }
  Check(at.items.size() == (loaded ? o.at.size() : 0), "one at entry per position");
  for (const Json& entry : at.items) {
    CheckKeys(entry, {"x", "name", "n", "error", "extrapolated"}, "an at entry's keys");
    CheckNumberOrNull(Member(entry, "x"), "an at entry's x is a number or null");
    CheckNumberOrNull(Member(entry, "n"), "an at entry's n is a number or null");
    CheckNotNegative(Member(entry, "error"), "an at entry's error is not negative, or null");
    CheckBoolOrNull(Member(entry, "extrapolated"), "extrapolated is true, false or null");
    Check(fit || IsNull(Member(entry, "n")), "no fit, no n at a position");
    const Json& x = Member(entry, "x");
    // A position beyond the pole from the data has no n, and a warning says why.
    if (fit && IsNumber(x) && IsNull(Member(entry, "n")) && beyond_pole) {
      Check(!floats && IsNull(Member(entry, "error")), "no n beyond the pole, and no error");
    } else if (fit && IsNumber(x)) {
      const double computed =
          Real(Member(j, "n0"), floats) +
          Real(Member(j, "c"), floats) / (x.number - Real(Member(j, "x0"), floats));
      CheckSame(Member(entry, "n"), computed, "n at a position is n0 + c / (x - x0)");
    }
  }
  const Json& abbe = Member(j, "abbe");
  if (!IsNull(abbe)) {
    Check(fit, "Abbe numbers only for a fit");
    CheckKeys(abbe, {"nd", "vd", "vd_error", "ne", "ve", "ve_error"}, "the Abbe keys");
    for (const Json& value : abbe.values) CheckNumberOrNull(value, "an Abbe number");
    CheckNotNegative(Member(abbe, "vd_error"), "vd_error is not negative, or null");
    CheckNotNegative(Member(abbe, "ve_error"), "ve_error is not negative, or null");
    // With n at d, F and C asked for: n_d as there, ν_d = (n_d - 1) / (n_F - n_C).
    const auto index_at = [&at](std::string_view name) -> const Json* {
      for (const Json& entry : at.items) {
        const Json& n = Member(entry, "name");
        if (n.kind == Json::Kind::kString && n.text == name) return &Member(entry, "n");
      }
      return nullptr;
    };
    const Json* d = index_at("d");
    const Json* f = index_at("F");
    const Json* c_line = index_at("C");
    // The Abbe numbers are given as ever; --at d beyond the pole has no n.
    if (d != nullptr && !(beyond_pole && IsNull(*d))) {
      Check(Member(abbe, "nd").text == d->text, "nd is n at d");
      if (f != nullptr && c_line != nullptr && IsNumber(*d) && IsNumber(*f) && IsNumber(*c_line)) {
        CheckSame(Member(abbe, "vd"), (d->number - 1.0) / (f->number - c_line->number),
                  "vd is (n_d - 1) / (n_F - n_C)");
      }
    }
  }
  const Json& problem = Member(j, "problem");
  Check(IsNull(problem) || problem.kind == Json::Kind::kString, "problem is a string or null");
  Check(fit || !IsNull(problem), "no fit says why");
  const Json& excluded = Member(j, "excluded");
  Check(excluded.kind == Json::Kind::kArray, "excluded is an array");
  const auto named = [&o](double line) {
    for (const hartmann::LineRange& range : o.exclude) {
      if (line >= static_cast<double>(range.first) && line <= static_cast<double>(range.last)) {
        return true;
      }
    }
    return false;
  };
  double last_excluded = 0;
  for (const Json& line : excluded.items) {
    Check(IsInteger(line) && line.number > last_excluded && named(line.number),
          "the excluded lines rise and are those --exclude names");
    last_excluded = line.number;
  }
  if (o.residuals && !IsNull(Member(j, "residuals"))) {
    for (const Json& r : Member(j, "residuals").items) {
      Check(!named(Member(r, "line").number), "an excluded line is no pair of the fit");
    }
  }
  const Json& warnings = Member(j, "warnings");
  Check(warnings.kind == Json::Kind::kArray, "warnings are an array");
  for (const Json& warning : warnings.items) {
    CheckKeys(warning, {"code", "text", "lines"}, "a warning's keys");
    Check(Member(warning, "code").kind == Json::Kind::kString &&
              !Member(warning, "code").text.empty(),
          "a warning has its code");
    Check(Member(warning, "text").kind == Json::Kind::kString &&
              !Member(warning, "text").text.empty(),
          "a warning has its sentence");
    for (const Json& line : Member(warning, "lines").items) {
      Check(IsInteger(line) && line.number >= 1, "a warning's line counts from 1");
    }
  }
  // Every exit status 1 of the report is listed as a warning.
  Check(fit || !warnings.items.empty(), "no fit is a warning");

  if (o.residuals) {
    const Json& residuals = Member(j, "residuals");
    Check(fit ? residuals.kind == Json::Kind::kArray : IsNull(residuals),
          "residuals are an array for a fit, else null");
    if (fit) {
      Check(residuals.items.size() == static_cast<std::size_t>(pairs.number),
            "one residual per pair");
    }
    double last_line = 0;
    for (const Json& r : residuals.items) {
      CheckKeys(r, {"line", "x", "n", "n_fit", "residual"}, "a residual's keys");
      const Json& l = Member(r, "line");
      Check(IsInteger(l) && l.number > last_line, "the residuals' lines rise from 1");
      last_line = l.number;
      for (const Json& value : r.values) CheckNumberOrNull(value, "a residual's number");
      const Json& x = Member(r, "x");
      const Json& n = Member(r, "n");
      const Json& fitted = Member(r, "n_fit");
      if (IsNumber(x)) {
        const double computed =
            Real(Member(j, "n0"), floats) +
            Real(Member(j, "c"), floats) / (Real(x, floats) - Real(Member(j, "x0"), floats));
        CheckSame(fitted, computed, "n_fit is n0 + c / (x - x0)");
      }
      if (IsNumber(n) && IsNumber(fitted)) {
        CheckSame(Member(r, "residual"), Real(n, floats) - fitted.number, "residual is n - n_fit");
      }
    }
    // The largest residual is one of the list, of the largest magnitude; null when one is.
    bool any_null = false;
    double most = 0.0;  // the largest magnitude in the list
    const Json* at_line = nullptr;
    for (const Json& r : residuals.items) {
      const Json& residual = Member(r, "residual");
      any_null = any_null || IsNull(residual);
      if (IsNumber(residual)) most = std::max(most, std::fabs(residual.number));
      if (Member(r, "line").number == line.number) at_line = &residual;
    }
    if (fit && any_null) Check(IsNull(largest), "a residual that is not finite shows");
    if (fit && !any_null && !residuals.items.empty()) {
      Check(IsNumber(largest) && std::fabs(largest.number) == most,
            "residual_max has the largest magnitude of the residuals");
      Check(at_line != nullptr && at_line->text == largest.text,
            "residual_max is the residual of residual_max_line");
    }

    // The range of x is that of the pairs listed: a position outside it is extrapolated (in
    // the precision the x were read in), and without --unit or a unit in the heading the unit
    // is nm when every x lies within [180, 3000], um within [0.18, 3], and unknown otherwise.
    bool all_x = !residuals.items.empty();
    double lo = 0.0;
    double hi = 0.0;
    for (const Json& r : residuals.items) {
      const Json& x = Member(r, "x");
      all_x = all_x && IsNumber(x);
      if (!IsNumber(x)) break;
      const double value = Real(x, floats);
      lo = &r == &residuals.items.front() ? value : std::min(lo, value);
      hi = &r == &residuals.items.front() ? value : std::max(hi, value);
    }
    if (all_x) {
      for (const Json& entry : at.items) {
        const Json& x = Member(entry, "x");
        if (!IsNumber(x)) continue;
        const double position = floats ? static_cast<float>(x.number) : x.number;
        const Json& extrapolated = Member(entry, "extrapolated");
        Check(extrapolated.kind == Json::Kind::kBool &&
                  extrapolated.boolean == !(position >= lo && position <= hi),
              "a position outside the range of x is extrapolated, one inside is not");
      }
      const bool heading_unit = read.kind == Json::Kind::kObject && read.Find("unit") != nullptr &&
                                !IsNull(Member(read, "unit"));
      if (o.unit == hartmann::UnitChoice::kGuess && !heading_unit) {
        const char* guess = lo >= 180 && hi <= 3000 ? "nm" : lo >= 0.18 && hi <= 3 ? "um" : nullptr;
        Check(guess == nullptr ? IsNull(unit)
                               : unit.kind == Json::Kind::kString && unit.text == guess,
              "the unit is guessed from the range of x");
      }
    }
  }
  return std::move(*parsed);
}

// Records as RFC 4180 has them: fields split by commas, CR LF after each record, a quoted
// field with its quotes doubled; an unquoted field holds no quote and no line end.
NO_COVERAGE std::optional<std::vector<std::vector<std::string>>> ReadCsv(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::size_t i = 0;
  while (i < text.size()) {
    std::vector<std::string> record;
    for (;;) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) return std::nullopt;
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field += text[i++];
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
          if (text[i] == '"') return std::nullopt;
          field += text[i++];
        }
      }
      record.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (text.substr(i, 2) != "\r\n") return std::nullopt;
      i += 2;
      break;
    }
    records.push_back(std::move(record));
  }
  return records;
}

// --compare: a header and a row per formula, in the JSON's order, with its values.
NO_COVERAGE void CheckComparisonCsv(const std::vector<std::vector<std::string>>& records,
                                    const Case& c, const Json& json) {
  const std::size_t formulas = hartmann::DispersionModels().size();
  Check(records.size() == formulas + 1, "the comparison's CSV has one header and a row a formula");
  const std::vector<std::string>& header = records[0];
  Check(header.size() == 31 && header[0] == "file" && header[1] == "model" && header[4] == "best" &&
            header[30] == "p6_error",
        "the comparison's CSV header");
  const Json& models = Member(json, "models");
  const Json& best = Member(json, "best_model");
  Check(models.kind == Json::Kind::kArray, "models is a list");
  const bool listed = models.items.size() == formulas;
  Check(listed || models.items.empty(), "models lists every formula, or none without pairs");
  static const char* const kNumbers[] = {
      "ss",           "m0",     "aicc",   "bic",           "delta_aicc",
      "weight",       "runs_z", "runs_p", "durbin_watson", "residual_rms",
      "residual_max", "nd",     "vd",     "vd_error"};
  for (std::size_t m = 0; m < 6; ++m) {
    const std::vector<std::string>& row = records[m + 1];
    Check(row.size() == header.size(), "a comparison row has a field per column");
    Check(row[0] == NameAsUtf8(c.path), "the file as named");
    for (const std::string& field : row) Check(ValidUtf8Text(field), "a CSV field is UTF-8");
    if (!listed) {
      Check(!row[3].empty(), "a file without a comparison gives its reason in every row");
      continue;
    }
    const Json& entry = models.items[m];
    Check(row[1] == Member(entry, "name").text, "the formula's name");
    const Json* skipped = entry.Find("skipped");
    if (skipped != nullptr) {
      Check(row[3] == skipped->text, "a skipped formula's reason");
      continue;
    }
    Check(row[3].empty(), "a fitted formula has no reason");
    Check(row[4] == (best.kind == Json::Kind::kString && best.text == row[1] ? "true" : "false"),
          "best marks the best formula");
    for (std::size_t k = 0; k < 14; ++k) {
      const Json& value = Member(entry, kNumbers[k]);
      Check(row[5 + k] == (IsNull(value) ? "" : value.text),
            "a comparison field is the JSON report's value");
    }
  }
}

// --residuals: the table of pairs, a row per pair of the JSON's residuals with its numbers.
NO_COVERAGE void CheckResidualsCsv(const std::vector<std::vector<std::string>>& records,
                                   const Case& c, const Json& json) {
  const std::vector<std::string> names = {"file", "line", "x", "n", "n_fit", "residual"};
  Check(!records.empty() && records[0] == names, "the pairs' header");
  const Json& residuals = Member(json, "residuals");
  const std::size_t pairs = IsNull(residuals) ? 0 : residuals.items.size();
  Check(records.size() == pairs + 1, "a row per pair of the JSON's residuals");
  for (std::size_t i = 0; i < pairs && i + 1 < records.size(); ++i) {
    const std::vector<std::string>& row = records[i + 1];
    Check(row.size() == names.size() && row[0] == NameAsUtf8(c.path), "a pair's row");
    for (std::size_t k = 1; k < names.size() && k < row.size(); ++k) {
      const Json& value = Member(residuals.items[i], names[k]);
      Check(row[k] == (IsNull(value) ? "" : value.text), "a pair's field is the JSON's value");
    }
  }
}

// A header and one row, as many fields in both, the values the JSON report gives.
NO_COVERAGE void CheckCsv(const std::string& out, const Case& c, const Json& json) {
  const auto records = ReadCsv(out);
  Check(records.has_value(), "the CSV reads by RFC 4180");
  if (c.options.compare) {
    CheckComparisonCsv(*records, c, json);
    return;
  }
  if (c.options.residuals) {
    CheckResidualsCsv(*records, c, json);
    return;
  }
  Check(records->size() == 2, "the CSV has one header and one row");
  const std::vector<std::string>& header = (*records)[0];
  const std::vector<std::string>& row = (*records)[1];
  Check(header.size() == row.size(), "header and row have as many fields");
  const std::vector<std::string> names = {
      "file",       "precision", "pairs",        "iterations", "converged", "n0",     "n0_error",
      "c",          "c_error",   "x0",           "x0_error",   "m0",        "dof",    "corr_n0_c",
      "corr_n0_x0", "corr_c_x0", "residual_rms", "chi2",       "chi2_dof",  "chi2_p", "nd",
      "vd",         "vd_error",  "ne",           "ve",         "ve_error"};
  Check(header.size() == names.size() + 2 * c.options.at.size() + 4, "one column per value");
  for (std::size_t k = 0; k < names.size(); ++k) Check(header[k] == names[k], "the CSV header");
  Check(header[header.size() - 4] == "excluded" && header[header.size() - 3] == "problem" &&
            header[header.size() - 2] == "problem_de" && header.back() == "warnings",
        "the exclusion, the problem in English and German and the warnings' codes last");
  for (const std::string& field : row) Check(ValidUtf8Text(field), "a CSV field is UTF-8");
  Check(row[0] == NameAsUtf8(c.path), "the file as named");

  // A value's text in the JSON, as the CSV gives it: null an empty field.
  const auto same = [&row](std::size_t column, const Json& value) {
    const std::string text = IsNull(value)                     ? ""
                             : IsNumber(value)                 ? value.text
                             : value.kind == Json::Kind::kBool ? (value.boolean ? "true" : "false")
                             : value.kind == Json::Kind::kString ? value.text
                                                                 : "?";
    Check(row[column] == text, "a CSV field is the JSON report's value");
  };
  for (std::size_t k = 1; k < 13; ++k) same(k, Member(json, names[k]));
  const Json& correlation = Member(json, "correlation");
  for (std::size_t k = 0; k < 3; ++k) {
    same(13 + k, IsNull(correlation) ? correlation : correlation.values[k]);
  }
  for (std::size_t k = 16; k < 20; ++k) same(k, Member(json, names[k]));
  const Json& abbe = Member(json, "abbe");
  for (std::size_t k = 0; k < 6; ++k) {
    same(20 + k, IsNull(abbe) ? abbe : abbe.values[k]);
  }
  const Json& at = Member(json, "at");
  for (std::size_t k = 0; k < c.options.at.size(); ++k) {
    if (k < at.items.size()) {
      same(26 + 2 * k, Member(at.items[k], "n"));
      same(27 + 2 * k, Member(at.items[k], "error"));
    }
  }
  const Json& problem = Member(json, "problem");
  Check(row[row.size() - 3] == (IsNull(problem) ? std::string() : problem.text),
        "the CSV's problem is the JSON's");
  std::string codes;
  for (const Json& warning : Member(json, "warnings").items) {
    if (!codes.empty()) codes += ' ';
    codes += Member(warning, "code").text;
  }
  Check(row.back() == codes, "the CSV's warnings are the JSON's codes");
}

// Valid UTF-8 without control characters but the line ends, in blocks that end in an empty
// line.
NO_COVERAGE void CheckText(const std::string& out) {
  Check(ValidUtf8Text(out), "the text report is valid UTF-8");
  for (const char ch : out) {
    const auto b = static_cast<unsigned char>(ch);
    Check(b == '\n' || (b >= 0x20 && b != 0x7F), "the text report holds no control characters");
  }
  Check(out.size() >= 2 && out.compare(out.size() - 2, 2, "\n\n") == 0,
        "the text report ends in an empty line");
}

// The file's section of the HTML page: valid UTF-8 without the characters HTML forbids, every
// < the start of a tag and every & a reference (whatever the file held is text), one section.
NO_COVERAGE void CheckHtml(const std::string& out) {
  Check(ValidUtf8Text(out), "the HTML page is valid UTF-8");
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    Check(b == '\n' || b == '\t' || (b >= 0x20 && b != 0x7F),
          "the HTML page holds no control characters");
    if (b == 0xC2 && i + 1 < out.size()) {
      const auto next = static_cast<unsigned char>(out[i + 1]);
      Check(next < 0x80 || next > 0x9F, "the HTML page holds no C1 control characters");
    }
    if (b == '<') {
      const char next = i + 1 < out.size() ? out[i + 1] : ' ';
      Check((next >= 'a' && next <= 'z') || next == '/', "every < in the HTML page opens a tag");
    }
    if (b == '&') {
      std::size_t end = i + 1;
      while (end < out.size() && end - i < 8 &&
             ((out[end] >= 'a' && out[end] <= 'z') || (out[end] >= '0' && out[end] <= '9') ||
              out[end] == '#')) {
        ++end;
      }
      Check(end > i + 1 && end < out.size() && out[end] == ';',
            "every & in the HTML page is a reference");
    }
  }
  const auto count = [&out](std::string_view tag) {
    std::size_t n = 0;
    for (std::size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at + 1)) ++n;
    return n;
  };
  Check(count("<section") == 1 && count("</section>") == 1, "one section for the file");
  Check(count("<svg") == count("</svg>") && count("<table") == count("</table>"),
        "the HTML page's pictures and tables are closed");
}

// The file loaded and fitted once, as the program does for each file, and that report written
// in each format: nothing the fit computes depends on the format.
struct Outputs {
  std::string text, json, csv, html;
};

Outputs Report(const Case& c) {
  hartmann::LoadedTables tables;
  const hartmann::FileReport report = hartmann::LoadAndFit(c.path, tables, c.options);
  Check(hartmann::testing::OpenMemoryFileCount() == 0, "the reading closes the file");
  Outputs outputs;
  for (const auto& [format, captured] : {std::pair{hartmann::ReportFormat::kText, &outputs.text},
                                         std::pair{hartmann::ReportFormat::kJson, &outputs.json},
                                         std::pair{hartmann::ReportFormat::kCsv, &outputs.csv},
                                         std::pair{hartmann::ReportFormat::kHtml, &outputs.html}}) {
    hartmann::ReportOptions options = c.options;
    options.format = format;
    hartmann::ReportOutput out;
    out.capture = captured;
    if (format == hartmann::ReportFormat::kCsv) hartmann::WriteCsvHeader(options, out);
    hartmann::WriteReport(report, options, out);
    Check(hartmann::FlushOutput(out), "a captured output is never lost");
  }
  return outputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kLongestFile + 1) return 0;
  const std::optional<Case>& c = CaseFor(data[0]);
  if (!c) return 0;
  hartmann::testing::MemoryFileVersion version;
  version.bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  hartmann::testing::SetMemoryFile(c->path, {version});
  const Outputs outputs = Report(*c);
  const Json json = CheckJson(outputs.json, *c);
  CheckCsv(outputs.csv, *c, json);
  CheckText(outputs.text);
  CheckHtml(outputs.html);
  hartmann::testing::ClearMemoryFiles();
  return 0;
}
