#include "formats/csv_dialect.h"

#include <algorithm>

namespace hartmann {
namespace {

// The columns of the report's CSV forms that hold texts, by their names in the header row.
bool IsTextColumn(std::string_view name) {
  for (const std::string_view text : {"file", "precision", "converged", "model", "skipped", "best",
                                      "problem", "problem_de", "warnings", "excluded"}) {
    if (name == text) return true;
  }
  return false;
}

// A number as the JSON of the report writes it: -?digits[.digits][e[+-]digits].
bool IsNumber(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&text, &i] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > from;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (!digits()) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

}  // namespace

void GermanCsv::EndField(std::string& out) {
  if (row_ == 0) text_columns_.push_back(IsTextColumn(field_));
  const bool text =
      row_ == 0 || quoted_ || (column_ < text_columns_.size() && text_columns_[column_]);
  if (!text && IsNumber(field_)) std::replace(field_.begin(), field_.end(), '.', ',');
  if (column_ > 0) out += ';';
  const bool quote = field_.find_first_of(";\"\r\n") != std::string::npos ||
                     (!field_.empty() && (field_.front() == ' ' || field_.back() == ' '));
  if (quote) {
    out += '"';
    for (const char ch : field_) {
      if (ch == '"') out += '"';
      out += ch;
    }
    out += '"';
  } else {
    out += field_;
  }
  field_.clear();
  quoted_ = false;
  ++column_;
  state_ = State::kFieldStart;
}

void GermanCsv::EndRow(std::string& out) {
  EndField(out);
  out += "\r\n";
  column_ = 0;
  ++row_;
}

void GermanCsv::Rewrite(std::string_view standard, std::string& out) {
  if (!started_ && !standard.empty()) {
    out += "\xEF\xBB\xBF";
    started_ = true;
  }
  for (const char ch : standard) {
    switch (state_) {
      case State::kQuoted:
        if (ch == '"') {
          state_ = State::kQuoteInQuoted;
        } else {
          field_ += ch;
        }
        continue;
      case State::kQuoteInQuoted:
        if (ch == '"') {  // a doubled quote inside quotes
          field_ += ch;
          state_ = State::kQuoted;
          continue;
        }
        state_ = State::kPlain;
        break;
      case State::kFieldStart:
        if (ch == '"') {
          quoted_ = true;
          state_ = State::kQuoted;
          continue;
        }
        break;
      case State::kPlain:
        break;
    }
    // Outside quotes: a comma ends the field, CR LF the row (a CR is never part of an
    // unquoted field).
    if (ch == ',') {
      EndField(out);
    } else if (ch == '\n') {
      EndRow(out);
    } else if (ch != '\r') {
      field_ += ch;
      state_ = State::kPlain;
    }
  }
}

}  // namespace hartmann
