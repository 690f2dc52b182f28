#include "driver/load_note_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/message_box.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

constexpr std::size_t kLinesShown = 5;

// The parts one after another (appended in place: GCC 12 warns wrongly about a literal put in
// front of a string).
std::u16string Join(std::initializer_list<std::u16string_view> parts) {
  std::u16string text;
  for (const std::u16string_view part : parts) text += part;
  return text;
}

std::u16string Number(std::int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string CountOfLines(std::int64_t count) {
  return Number(count) + (count == 1 ? u" Zeile" : u" Zeilen");
}

// A line's text as the box shows it. Note texts are valid UTF-8 in which NoteText has already
// replaced the control characters that would act on a terminal, so they convert as they are.
std::u16string ShownText(std::string_view bytes) {
  std::u16string text;
  DecodeUtf8(bytes, text);
  return text;
}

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

std::u16string WhatTheRulesDid(const LoadNotes& notes, const NotedLine& noted) {
  switch (noted.kind) {
    case NoteKind::kNoComma:
      return HasCommaLineBefore(notes, noted.line) ? u"kein Komma, wiederholt das Paar davor"
                                                   : u"kein Komma, zählt als (0, 0)";
    case NoteKind::kNoNumber:
      return u"keine Zahl, zählt als 0";
    case NoteKind::kTextAfterNumber:
      return u"Text hinter der Zahl, übergangen";
    case NoteKind::kOutOfRange:
      return u"Zahl außerhalb des Wertebereichs, zählt als unendlich oder 0";
    case NoteKind::kNamedValue:
      return u"NaN oder unendlich als Wort";
  }
  return {};
}

std::u16string KindOfLines(NoteKind kind) {
  switch (kind) {
    case NoteKind::kNoComma:
      return u"ohne Komma";
    case NoteKind::kNoNumber:
      return u"mit einem Feld ohne Zahl";
    case NoteKind::kTextAfterNumber:
      return u"mit Text hinter einer Zahl";
    case NoteKind::kOutOfRange:
      return u"mit einer Zahl außerhalb des Wertebereichs";
    case NoteKind::kNamedValue:
      return u"mit NaN oder unendlich als Wort";
  }
  return {};
}

std::u16string EncodingLine(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf16Le:
      return u"Die Datei wurde als UTF-16 (Little Endian) gelesen.\n";
    case TextEncoding::kUtf16Be:
      return u"Die Datei wurde als UTF-16 (Big Endian) gelesen.\n";
    case TextEncoding::kUtf8:
      break;
  }
  return {};
}

// Why these pairs give no fit, or no mean errors; empty when they give both.
std::u16string FitNote(std::int64_t count, const ModelParameters& start) {
  if (count < 3) {
    return u"Für eine Anpassung sind mindestens drei Paare mit verschiedenen x-Werten nötig; "
           u"die Ergebnisse lauten daher NaN.";
  }
  if (!std::isfinite(start.n0) || !std::isfinite(start.c) || !std::isfinite(start.x0)) {
    return u"Es lassen sich keine Startwerte bestimmen: Die Kurve wird durch das erste, das "
           u"mittlere und das letzte Paar gelegt, und dafür sind drei Paare mit verschiedenen "
           u"x-Werten nötig, die nicht auf einer Geraden liegen. Die Ergebnisse lauten daher "
           u"NaN.";
  }
  if (count == 3) {
    return u"Drei Paare legen die Kurve genau fest; mittlere Fehler lassen sich nicht angeben "
           u"(kein Freiheitsgrad) und erscheinen als +Infinity oder NaN.";
  }
  return {};
}

std::u16string CountsBlock(const LoadNotes& notes) {
  std::u16string block = u"Zeilen, die anders gelesen werden, als sie vermutlich gemeint sind:";
  for (std::size_t k = 0; k < kNoteKinds; ++k) {
    if (notes.counts[k] <= 0) continue;
    block +=
        Join({u"\n", CountOfLines(notes.counts[k]), u" ", KindOfLines(static_cast<NoteKind>(k))});
  }
  return block;
}

// The first noted lines in file order, one entry each: a line of two kinds names both.
std::u16string LinesBlock(const LoadNotes& notes) {
  std::vector<NotedLine> sorted = notes.lines;
  std::stable_sort(sorted.begin(), sorted.end(), [](const NotedLine& a, const NotedLine& b) {
    return a.line != b.line ? a.line < b.line : a.kind < b.kind;
  });
  std::u16string block;
  std::size_t shown_lines = 0;
  std::int64_t shown_notes = 0;
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const NotedLine& noted = sorted[k];
    const bool same_line = k > 0 && sorted[k - 1].line == noted.line;
    if (same_line) {
      block += Join({u"; ", WhatTheRulesDid(notes, noted)});
    } else {
      if (shown_lines == kLinesShown) break;
      ++shown_lines;
      if (!block.empty()) block += u"\n";
      const std::u16string text =
          noted.text.empty() ? u"leer" : Join({u"„", ShownText(noted.text), u"“"});
      block +=
          Join({u"Zeile ", Number(noted.line), u" (", text, u"): ", WhatTheRulesDid(notes, noted)});
    }
    ++shown_notes;
  }
  std::int64_t all_notes = 0;
  for (const std::int64_t count : notes.counts) all_notes += count;
  if (all_notes > shown_notes) block.insert(0, u"Die ersten fünf davon:\n");
  return block;
}

// One line of advice, from what the noted lines suggest.
std::u16string Advice(const LoadNotes& notes) {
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
  std::vector<std::u16string> clauses;
  if (text_after_number) clauses.push_back(u"den Punkt als Dezimalzeichen schreiben");
  if (separator) clauses.push_back(u"x und n durch ein Komma trennen");
  if (quotes) clauses.push_back(u"Zahlen ohne Anführungszeichen schreiben");
  std::vector<std::u16string> left_out;
  if (headings) left_out.push_back(u"Überschriften");
  if (comments) left_out.push_back(u"Kommentare");
  if (empty_lines) left_out.push_back(u"leere Zeilen");
  if (!left_out.empty()) {
    std::u16string clause = left_out[0];
    for (std::size_t k = 1; k < left_out.size(); ++k) {
      clause += (k + 1 == left_out.size() ? u" und " : u", ") + left_out[k];
    }
    clauses.push_back(clause + u" weglassen");
  }
  if (clauses.empty()) return {};
  std::u16string advice = Join({u"Tipp: ", clauses[0]});
  for (std::size_t k = 1; k < clauses.size(); ++k) advice += Join({u", ", clauses[k]});
  return advice + u".";
}

}  // namespace

std::u16string BuildLoadNoteText(const LoadNotes& notes, std::int64_t count,
                                 const ModelParameters& start) {
  std::int64_t noted = 0;
  for (const std::int64_t lines : notes.counts) noted += lines;
  const std::u16string fit = FitNote(count, start);
  if (noted == 0 && fit.empty()) return {};

  const std::u16string pairs =
      count == 1 ? std::u16string(u"wurde 1 Paar") : Join({u"wurden ", Number(count), u" Paare"});
  std::u16string text =
      Join({EncodingLine(notes.encoding), u"Aus der Datei ", pairs, u" gelesen."});
  if (!fit.empty()) text += Join({u"\n", fit});
  if (noted > 0) text += Join({u"\n\n", CountsBlock(notes), u"\n\n", LinesBlock(notes)});
  const std::u16string advice = Advice(notes);
  if (!advice.empty()) text += Join({u"\n\n", advice});
  return text;
}

void ShowLoadNoteBox(const LoadNotes& notes, std::int64_t count, const ModelParameters& start) {
  const std::u16string text = BuildLoadNoteText(notes, count, start);
  if (!text.empty()) platform::ShowNoteBox(kLoadNoteTitle, text);
}

}  // namespace hartmann
