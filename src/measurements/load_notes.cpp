#include "measurements/load_notes.h"

#include <cstddef>

namespace hartmann {
namespace {

constexpr std::size_t kNoteCharacters = 40;

// The length of the well-formed UTF-8 character at text[i], or 0 when its bytes are no
// character; length then tells how many bytes its maximal ill-formed subpart takes.
std::size_t WellFormedLength(std::string_view text, std::size_t i, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[i]);
  length = 1;
  if (lead < 0x80) return 1;
  std::size_t size = 0;
  unsigned char low = 0x80;  // the range of the byte after the lead
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) size = 2;
  if (lead >= 0xE0 && lead <= 0xEF) size = 3;
  if (lead >= 0xF0 && lead <= 0xF4) size = 4;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (size == 0) return 0;
  for (; length < size && i + length < text.size(); ++length) {
    const auto byte = static_cast<unsigned char>(text[i + length]);
    if (byte < low || byte > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return length == size ? size : 0;
}

}  // namespace

void AddNote(LoadNotes& notes, std::int64_t line, NoteKind kind, std::string_view text) {
  std::int64_t& count = notes.counts[static_cast<std::size_t>(kind)];
  if (++count <= static_cast<std::int64_t>(LoadNotes::kLinesKeptPerKind)) {
    notes.lines.push_back(NotedLine{line, kind, NoteText(text)});
  }
}

std::string NoteText(std::string_view line) {
  std::string text;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < line.size(); ++characters) {
    if (characters == kNoteCharacters) return text + "…";
    std::size_t length = 0;
    const std::size_t size = WellFormedLength(line, i, length);
    const auto lead = static_cast<unsigned char>(line[i]);
    const bool control =
        lead < 0x20 || lead == 0x7F ||
        (lead == 0xC2 && size == 2 && static_cast<unsigned char>(line[i + 1]) < 0xA0);
    if (lead == '\t') {
      text += "⇥";
    } else if (size == 0 || control) {
      text += "\uFFFD";
    } else {
      text.append(line, i, size);
    }
    i += length;
  }
  return text;
}

}  // namespace hartmann
