#include "driver/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "fit/fraunhofer_lines.h"
#include "picture/plot_files.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

constexpr std::string_view kFlags[] = {"report", "residuals",    "help",    "version",
                                       "strict", "scale-errors", "compare", "desktop-report"};
constexpr std::string_view kValued[] = {"format",         "at",     "unit",        "iterations",
                                        "max-iterations", "plot",   "plot-dir",    "precision",
                                        "columns",        "output", "csv-dialect", "exclude"};

constexpr char kPlotKinds[] =
    "das Bild gibt es als .svg, als .png oder .pdf, wo librsvg mit cairo da ist; eine Seite "
    "mit Bericht und Bild zum Drucken: --format html";

bool IsOneOf(std::string_view name, const auto& names) {
  for (const std::string_view known : names) {
    if (name == known) return true;
  }
  return false;
}

std::string Quoted(std::string_view text) {
  return "„" + std::string(text) + "“";
}

// A whole count from 1 on, digits only.
std::optional<std::int64_t> ParseCount(std::string_view text) {
  std::int64_t value = 0;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || value < 1) return std::nullopt;
  return value;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The typographic apostrophe and the prime are taken for the ' of F' and C'.
std::string CanonicalLetter(std::string_view item) {
  std::string letter(item);
  for (const std::string_view mark : {"\u2019", "\u2032"}) {
    const std::size_t at = letter.find(mark);
    if (at != std::string::npos) {
      letter = std::string(letter, 0, at).append("'").append(letter, at + mark.size());
    }
  }
  return letter;
}

// Adds the positions of one --at list; an error text when an item is neither a number nor a
// line.
std::string ParseAtList(std::string_view list, std::vector<AtPosition>& at) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item = Trimmed(list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (item.empty()) return "--at: leerer Eintrag in " + Quoted(list);
    const std::string letter = CanonicalLetter(item);
    if (FindFraunhoferLine(letter)) {
      at.push_back(AtPosition{0.0, letter, letter});
    } else {
      // A number as C++ reads it, with a + allowed in front; no names such as inf or nan.
      std::string_view number = item;
      if (number.front() == '+') number.remove_prefix(1);
      double x = 0.0;
      const auto result = std::from_chars(number.data(), number.data() + number.size(), x);
      const bool whole = result.ec == std::errc() && result.ptr == number.data() + number.size();
      const bool signs = item.front() == '+' && !number.empty() && number.front() == '-';
      if (!whole || signs || !std::isfinite(x)) {
        return "--at: " + Quoted(item) +
               " ist weder eine Zahl noch eine Fraunhofer-Linie (i h g F' F e d D C' C r s t)";
      }
      at.push_back(AtPosition{x, "", std::string(item)});
    }
    if (comma == std::string_view::npos) return "";
    start = comma + 1;
  }
}

// X,N or X,N,S: each a column's number from 1 or its heading's name.
std::string ParseColumns(std::string_view list, ColumnChoice& columns) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    items.emplace_back(Trimmed(list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  const bool blank =
      std::any_of(items.begin(), items.end(), [](const std::string& item) { return item.empty(); });
  if (items.size() < 2 || items.size() > 3 || blank) {
    return "--columns braucht X,N oder X,N,S (Spaltennummern ab 1 oder Namen aus der "
           "Kopfzeile), nicht " +
           Quoted(list);
  }
  columns.x = items[0];
  columns.n = items[1];
  if (items.size() == 3) columns.s = items[2];
  return "";
}

// LINES: line numbers and ranges of them, "7", "3,12-14".
std::string ParseLines(std::string_view list, std::vector<LineRange>& lines) {
  const std::string error =
      "--exclude braucht Zeilennummern ab 1 oder Bereiche, etwa 7 oder "
      "3,12-14, nicht " +
      Quoted(list);
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item = Trimmed(list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    const std::size_t dash = item.find('-');
    const auto first = ParseCount(Trimmed(item.substr(0, dash)));
    const auto last =
        dash == std::string_view::npos ? first : ParseCount(Trimmed(item.substr(dash + 1)));
    if (!first || !last || *last < *first) return error;
    lines.push_back(LineRange{*first, *last});
    if (comma == std::string_view::npos) return "";
    start = comma + 1;
  }
}

// Takes one option's value into the options; an error text when it is not a valid value.
std::string TakeValue(std::string_view name, const std::string& value, CommandLine& line) {
  ReportOptions& o = line.options;
  if (name == "format") {
    if (value == "text") {
      o.format = ReportFormat::kText;
    } else if (value == "json") {
      o.format = ReportFormat::kJson;
    } else if (value == "csv") {
      o.format = ReportFormat::kCsv;
    } else if (value == "html") {
      o.format = ReportFormat::kHtml;
    } else {
      return "unbekanntes Format " + Quoted(value) + " (text, json, csv oder html)";
    }
  } else if (name == "csv-dialect") {
    if (value == "rfc4180") {
      o.csv_dialect = CsvDialect::kRfc4180;
    } else if (value == "excel-de") {
      o.csv_dialect = CsvDialect::kExcelDe;
    } else {
      return "unbekannte CSV-Form " + Quoted(value) +
             " (rfc4180, oder excel-de für eine deutsche Tabellenkalkulation)";
    }
  } else if (name == "unit") {
    if (value == "nm") {
      o.unit = UnitChoice::kNanometre;
    } else if (value == "um") {
      o.unit = UnitChoice::kMicrometre;
    } else if (value == "A" || value == "Å") {
      o.unit = UnitChoice::kAngstrom;
    } else {
      return "unbekannte Einheit " + Quoted(value) + " (nm, um oder A)";
    }
  } else if (name == "iterations" || name == "max-iterations") {
    const auto count = ParseCount(value);
    if (!count)
      return "--" + std::string(name) + " braucht eine ganze Zahl ab 1, nicht " + Quoted(value);
    (name == "iterations" ? o.iterations : o.max_iterations) = *count;
  } else if (name == "at") {
    return ParseAtList(value, o.at);
  } else if (name == "precision") {
    if (value == "double") {
      o.precision = Precision::kDouble;
    } else if (value == "float") {
      o.precision = Precision::kFloat;
    } else {
      return "unbekannte Genauigkeit " + Quoted(value) + " (double oder float)";
    }
  } else if (name == "columns") {
    return ParseColumns(value, o.columns);
  } else if (name == "exclude") {
    return ParseLines(value, o.exclude);
  }
  return "";
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::u16string>& arguments) {
  CommandLine line;
  std::set<std::string> given;
  std::string first_report_option;
  const auto fail = [&line](const std::string& error) {
    line.mode = ProgramMode::kUsageError;
    line.error = error;
    return line;
  };
  bool options_ended = false;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::u16string& argument = arguments[k];
    if (options_ended || argument.size() < 2 || argument[0] != u'-') {
      line.files.push_back(argument);
      continue;
    }
    if (argument == u"--") {
      options_ended = true;
      continue;
    }
    // -o FILE is the one short option: --output FILE, as compilers and converters write it.
    const std::string text = argument == u"-o" ? "--output" : ToUtf8(argument);
    if (text[1] != '-') return fail("unbekannte Option " + Quoted(text));
    const std::size_t equals = text.find('=');
    const std::string name =
        text.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const bool flag = IsOneOf(name, kFlags);
    if (!flag && !IsOneOf(name, kValued)) {
      return fail("unbekannte Option " + Quoted(text.substr(0, equals)));
    }
    if (given.count(name) > 0 && name != "at" && name != "exclude") {
      return fail("--" + name + (name == "output" ? " (-o)" : "") + " ist mehrfach angegeben");
    }
    given.insert(name);
    if (name != "report" && name != "help" && name != "version" && name != "desktop-report" &&
        first_report_option.empty()) {
      first_report_option = name;
    }
    if (flag) {
      if (equals != std::string::npos) return fail("--" + name + " nimmt keinen Wert");
      continue;
    }
    // The value keeps the argument's own text (a file name may hold any bytes).
    std::u16string value;
    if (equals != std::string::npos) {
      value = argument.substr(argument.find(u'=') + 1);
    } else if (k + 1 < arguments.size()) {
      value = arguments[++k];
    } else {
      return fail("--" + name + " braucht einen Wert");
    }
    std::string error;
    if (name == "plot" || name == "plot-dir" || name == "output") {
      if (value.empty()) return fail("--" + name + " braucht einen Namen");
      (name == "plot"       ? line.options.plot_file
       : name == "plot-dir" ? line.options.plot_dir
                            : line.options.output) = value;
    } else {
      error = TakeValue(name, ToUtf8(value), line);
    }
    if (!error.empty()) return fail(error);
  }

  if (given.count("help") > 0) {
    line.mode = ProgramMode::kHelp;
    return line;
  }
  if (given.count("version") > 0) {
    line.mode = ProgramMode::kVersion;
    return line;
  }
  // The desktop entry's call: the files and nothing else, the page's report is fixed.
  if (given.count("desktop-report") > 0) {
    if (given.size() > 1)
      return fail("--desktop-report nimmt nur Dateien, keine weiteren Optionen");
    line.mode = ProgramMode::kDesktopReport;
    return line;
  }
  const bool report = given.count("report") > 0;
  line.options.residuals = given.count("residuals") > 0;
  line.options.strict = given.count("strict") > 0;
  line.options.scale_errors = given.count("scale-errors") > 0;
  line.options.compare = given.count("compare") > 0;
  line.options.max_iterations_given = given.count("max-iterations") > 0;
  if (!report) {
    if (!first_report_option.empty()) {
      return fail("--" + first_report_option + " geht nur mit --report");
    }
    if (line.files.size() > 1) return fail("ohne --report nur eine Datei (mehrere: --report)");
    line.mode = ProgramMode::kInteractive;
    return line;
  }
  if (line.files.empty()) return fail("--report braucht mindestens eine Datei");
  if (given.count("iterations") > 0 && given.count("max-iterations") > 0) {
    return fail("--iterations und --max-iterations schließen einander aus");
  }
  if (given.count("plot") > 0 && given.count("plot-dir") > 0) {
    return fail("--plot und --plot-dir schließen einander aus");
  }
  if (given.count("plot") > 0 && line.files.size() > 1) {
    return fail("--plot geht nur mit einer Datei (für mehrere: --plot-dir)");
  }
  // The name says what the file holds: never an SVG picture under another name.
  if (given.count("plot") > 0 && PlotKindOf(line.options.plot_file) == PlotFileKind::kOther) {
    return fail("--plot " + Quoted(ToUtf8(line.options.plot_file)) + ": " + kPlotKinds);
  }
  if (line.options.precision == Precision::kFloat &&
      (given.count("columns") > 0 || given.count("scale-errors") > 0 ||
       given.count("compare") > 0 || given.count("exclude") > 0)) {
    return fail(
        "--precision float rechnet wie das interaktive Programm: ohne --columns, "
        "--scale-errors, --compare und --exclude");
  }
  if (given.count("csv-dialect") > 0 && line.options.format != ReportFormat::kCsv) {
    return fail("--csv-dialect geht nur mit --format csv");
  }
  // One CSV holds one table: the pairs, or the formulas of each file.
  if (line.options.residuals && line.options.compare && line.options.format == ReportFormat::kCsv) {
    return fail(
        "--residuals und --compare gehen nicht zusammen mit --format csv (eine Tabelle je "
        "CSV): die Residuen jedes Paares ohne --compare, beides mit --format json oder im Text");
  }
  if (line.options.strict && given.count("columns") > 0) {
    return fail("--strict liest jede Zeile als Paar x,n: ohne --columns");
  }
  line.mode = ProgramMode::kReport;
  return line;
}

}  // namespace hartmann
