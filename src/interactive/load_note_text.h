#pragma once

#include <cstdint>
#include <string>

#include "adjustment/model_parameters.h"
#include "measurements/load_notes.h"

namespace hartmann {

inline constexpr char16_t kLoadNoteTitle[] = u"Hinweis";

// The text of the box "Hinweis" that follows the load: how many pairs were read, how many
// lines of each kind read oddly, the first five of them, a line of advice, and why no fit or
// no mean errors can come from these pairs. Empty when there is nothing to tell.
std::u16string BuildLoadNoteText(const LoadNotes& notes, std::int64_t count,
                                 const ModelParameters& start);

// Shows that box when its text is not empty; returns when it is dismissed.
void ShowLoadNoteBox(const LoadNotes& notes, std::int64_t count, const ModelParameters& start);

}  // namespace hartmann
