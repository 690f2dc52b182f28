#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hartmann {

// The CSV that a spreadsheet set to German (Excel, LibreOffice Calc) opens as numbers, for
// --csv-dialect excel-de: the byte-order mark that makes Excel read UTF-8, the semicolon as
// separator, the decimal comma in every number. The report's CSV writers write the standard
// form (RFC 4180: comma, full stop); this rewrites their rows field by field as they are
// emitted, whatever their columns: a number (as JSON writes it) gets the comma for its point,
// unless its column holds texts (a file named "1.5" stays as it is named); a field with a
// semicolon, a quote, a line end or a blank at either end is quoted. The rows may come in any
// pieces.
class GermanCsv {
 public:
  // Appends the rewritten form of the next piece of standard rows.
  void Rewrite(std::string_view standard, std::string& out);

 private:
  enum class State { kFieldStart, kPlain, kQuoted, kQuoteInQuoted };
  void EndField(std::string& out);
  void EndRow(std::string& out);

  State state_ = State::kFieldStart;
  bool started_ = false;  // the byte-order mark is out
  bool quoted_ = false;   // the field was quoted
  std::string field_;
  std::size_t column_ = 0;
  std::size_t row_ = 0;
  std::vector<bool> text_columns_;  // from the header row's names
};

}  // namespace hartmann
