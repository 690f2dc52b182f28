#include "measurements/note_wording.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hartmann {
namespace {

// The text after its leading blanks; a byte-order mark counts as one, as it does for numbers.
std::string_view WithoutLeadingBlanks(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  for (;;) {
    if (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
      text.remove_prefix(1);
    } else if (text.starts_with(kByteOrderMark)) {
      text.remove_prefix(kByteOrderMark.size());
    } else {
      return text;
    }
  }
}

bool IsBlankText(std::string_view text) {
  return WithoutLeadingBlanks(text).empty();
}

// A text that begins like a number ("400 1.5", "400\t1.5", "400,n. a.") was meant as a pair;
// one that does not is a heading or a comment.
bool BeginsLikeNumber(std::string_view text) {
  text = WithoutLeadingBlanks(text);
  if (text.empty()) return false;
  const char c = text.front();
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool IsComment(std::string_view text) {
  return WithoutLeadingBlanks(text).starts_with('#');
}

std::int64_t CountOf(const LoadNotes& notes, NoteKind kind) {
  return notes.counts[static_cast<std::size_t>(kind)];
}

// A line without a comma keeps the fields of the nearest earlier line with one; when every
// line before it lacks a comma too, those fields are still empty and read as (0, 0). The
// notes keep the first lines of each kind, so all lines without a comma before a kept one
// are kept as well.
bool HasCommaLineBefore(const LoadNotes& notes, std::int64_t line) {
  std::int64_t without_comma = 0;
  for (const NotedLine& noted : notes.lines) {
    if (noted.kind == NoteKind::kNoComma && noted.line < line) ++without_comma;
  }
  return without_comma < line - 1;
}

}  // namespace

std::string WhatTheRulesDid(const LoadNotes& notes, const NotedLine& noted) {
  switch (noted.kind) {
    case NoteKind::kNoComma:
      return HasCommaLineBefore(notes, noted.line) ? "kein Komma, wiederholt das Paar davor"
                                                   : "kein Komma, zählt als (0, 0)";
    case NoteKind::kNoNumber:
      return "keine Zahl, zählt als 0";
    case NoteKind::kTextAfterNumber:
      return "Text hinter der Zahl, übergangen";
    case NoteKind::kOutOfRange:
      return "Zahl außerhalb des Wertebereichs, zählt als unendlich oder 0";
    case NoteKind::kNamedValue:
      return "NaN oder unendlich als Wort";
  }
  return {};
}

std::string_view KindOfLines(NoteKind kind) {
  switch (kind) {
    case NoteKind::kNoComma:
      return "ohne Komma";
    case NoteKind::kNoNumber:
      return "mit einem Feld ohne Zahl";
    case NoteKind::kTextAfterNumber:
      return "mit Text hinter einer Zahl";
    case NoteKind::kOutOfRange:
      return "mit einer Zahl außerhalb des Wertebereichs";
    case NoteKind::kNamedValue:
      return "mit NaN oder unendlich als Wort";
  }
  return {};
}

std::string NoteAdvice(const LoadNotes& notes) {
  const bool text_after_number = CountOf(notes, NoteKind::kTextAfterNumber) > 0;
  bool separator = text_after_number;
  bool quotes = false;
  bool headings = false;
  bool comments = false;
  bool empty_lines = false;
  for (const NotedLine& noted : notes.lines) {
    if (noted.kind == NoteKind::kNoComma && IsBlankText(noted.text)) {
      empty_lines = true;
    } else if (noted.kind == NoteKind::kNoComma && BeginsLikeNumber(noted.text)) {
      separator = true;
    } else if (noted.kind == NoteKind::kNoNumber && noted.text.find('"') != std::string::npos) {
      quotes = true;
    } else if (noted.kind == NoteKind::kNoComma ||
               (noted.kind == NoteKind::kNoNumber && !BeginsLikeNumber(noted.text))) {
      (IsComment(noted.text) ? comments : headings) = true;
    }
  }
  std::vector<std::string> clauses;
  if (text_after_number) clauses.push_back("den Punkt als Dezimalzeichen schreiben");
  if (separator) clauses.push_back("x und n durch ein Komma trennen");
  if (quotes) clauses.push_back("Zahlen ohne Anführungszeichen schreiben");
  std::vector<std::string> left_out;
  if (headings) left_out.push_back("Überschriften");
  if (comments) left_out.push_back("Kommentare");
  if (empty_lines) left_out.push_back("leere Zeilen");
  if (!left_out.empty()) {
    std::string clause = left_out[0];
    for (std::size_t k = 1; k < left_out.size(); ++k) {
      clause += (k + 1 == left_out.size() ? " und " : ", ") + left_out[k];
    }
    clauses.push_back(clause + " weglassen");
  }
  if (clauses.empty()) return {};
  std::string advice = "Tipp: ";
  for (std::size_t k = 0; k < clauses.size(); ++k) {
    if (k > 0) advice += ", ";
    advice += clauses[k];
  }
  return advice + ".";
}

}  // namespace hartmann
