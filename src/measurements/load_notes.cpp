#include "measurements/load_notes.h"

#include <cstddef>

#include "text/utf8.h"

namespace hartmann {
namespace {

constexpr std::size_t kNoteCharacters = 40;

}  // namespace

void AddNote(LoadNotes& notes, std::int64_t line, NoteKind kind, std::string_view text) {
  std::int64_t& count = notes.counts[static_cast<std::size_t>(kind)];
  if (++count <= static_cast<std::int64_t>(LoadNotes::kLinesKeptPerKind)) {
    notes.lines.push_back(NotedLine{line, kind, NoteText(text)});
  }
}

std::string NoteText(std::string_view line) {
  std::string text;
  for (std::size_t characters = 0; !line.empty(); ++characters) {
    if (characters == kNoteCharacters) return text + "…";
    const Utf8Character character = DecodeUtf8Character(line);
    const char32_t code = character.code;
    if (code == U'\t') {
      text += "⇥";
    } else if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
      AppendUtf8(text, kReplacementCharacter);
    } else {
      AppendUtf8(text, code);
    }
    line.remove_prefix(character.length);
  }
  return text;
}

}  // namespace hartmann
