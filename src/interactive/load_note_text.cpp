#include "interactive/load_note_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "measurements/note_wording.h"
#include "platform/message_box.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

constexpr std::size_t kLinesShown = 5;

// Where the tip says the file's lines are not as the rules read them, the report reads them:
// the way there, in the menu and in a terminal.
constexpr char16_t kReportReadsIt[] =
    u"Der Bericht liest solche Dateien, wie sie sind: „Hartmann-Fit Bericht“ im Menü oder in "
    u"„Öffnen mit“, im Terminal hartmann-fit --report DATEI.";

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

// The box's text from UTF-8: the words of the notes, and the note texts, which are valid UTF-8
// in which NoteText has already replaced the control characters that would act on a terminal.
std::u16string Utf16(std::string_view bytes) {
  std::u16string text;
  DecodeUtf8(bytes, text);
  return text;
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
    block += Join(
        {u"\n", CountOfLines(notes.counts[k]), u" ", Utf16(KindOfLines(static_cast<NoteKind>(k)))});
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
      block += Join({u"; ", Utf16(WhatTheRulesDid(notes, noted))});
    } else {
      if (shown_lines == kLinesShown) break;
      ++shown_lines;
      if (!block.empty()) block += u"\n";
      const std::u16string text =
          noted.text.empty() ? u"leer" : Join({u"„", Utf16(noted.text), u"“"});
      block += Join({u"Zeile ", Number(noted.line), u" (", text, u"): ",
                     Utf16(WhatTheRulesDid(notes, noted))});
    }
    ++shown_notes;
  }
  std::int64_t all_notes = 0;
  for (const std::int64_t count : notes.counts) all_notes += count;
  if (all_notes > shown_notes) block.insert(0, u"Die ersten fünf davon:\n");
  return block;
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
  const std::u16string advice = Utf16(NoteAdvice(notes));
  if (!advice.empty()) text += Join({u"\n\n", advice, u"\n", kReportReadsIt});
  return text;
}

void ShowLoadNoteBox(const LoadNotes& notes, std::int64_t count, const ModelParameters& start) {
  const std::u16string text = BuildLoadNoteText(notes, count, start);
  if (!text.empty()) platform::ShowNoteBox(kLoadNoteTitle, text);
}

}  // namespace hartmann
