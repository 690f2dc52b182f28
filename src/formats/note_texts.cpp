/*
 * Maps enumerators to fixed texts, with a fallback after each switch for a value that has no case.
 */
#include "formats/note_texts.h"

namespace hartmann {

std::string_view NoteKindKey(NoteKind kind) {
  switch (kind) {
    case NoteKind::kNoComma:
      return "no_comma";
    case NoteKind::kNoNumber:
      return "no_number";
    case NoteKind::kTextAfterNumber:
      return "text_after_number";
    case NoteKind::kOutOfRange:
      return "out_of_range";
    case NoteKind::kNamedValue:
      return "named_value";
  }
  // A new NoteKind without a case of its own would appear in the JSON under this word.
  return "unknown";
}

std::string_view EncodingText(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return "UTF-8";
    case TextEncoding::kUtf16Le:
      return "UTF-16 LE";
    case TextEncoding::kUtf16Be:
      return "UTF-16 BE";
  }
  return "";
}

}  // namespace hartmann
