#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hartmann {

// Lines that the line rules read in a way a user may not expect. The pairs stay exactly what
// the rules make of them; the notes only tell the user so.
enum class NoteKind {
  kNoComma,          // no comma (an empty line too): repeats the pair before it, or (0, 0)
  kNoNumber,         // a field without a number reads as 0 (a heading, a comment, quotes)
  kTextAfterNumber,  // text after the number is ignored ("400;1", "1,5", "1.5 nm")
  kOutOfRange,       // a number beyond the float range, read as infinity or 0
  kNamedValue,       // NaN or an infinity written by name
};
inline constexpr std::size_t kNoteKinds = 5;

// One noted line: its number (from 1), its kind and its text as valid UTF-8, cut to about
// 40 characters. A line of two kinds is noted once for each.
struct NotedLine {
  std::int64_t line = 0;
  NoteKind kind = NoteKind::kNoComma;
  std::string text;
};

// How the file's bytes were taken: UTF-8, or UTF-16 after its byte-order mark.
enum class TextEncoding { kUtf8, kUtf16Le, kUtf16Be };

// What the load noticed: how many lines of each kind, and the first few of each kind in file
// order (the first few of all kinds together are among them).
struct LoadNotes {
  static constexpr std::size_t kLinesKeptPerKind = 5;
  std::array<std::int64_t, kNoteKinds> counts{};
  std::vector<NotedLine> lines;
  TextEncoding encoding = TextEncoding::kUtf8;
};

}  // namespace hartmann

namespace hartmann {

// Notes the line of that number (from 1) as one of the kind: counted, and kept with its text
// while fewer than kLinesKeptPerKind of the kind are kept.
void AddNote(LoadNotes& notes, std::int64_t line, NoteKind kind, std::string_view text);

// A line's text as a note shows it: valid UTF-8 (each ill-formed sequence as U+FFFD, once for
// each maximal subpart), a tab as "⇥", other control characters as U+FFFD, and cut to 40
// characters with "…" behind when it is longer.
std::string NoteText(std::string_view line);

}  // namespace hartmann
