#pragma once

#include <string_view>

#include "measurements/load_notes.h"

namespace hartmann {

// The stable English name of a kind of note (JSON): "no_comma", "no_number", ...
std::string_view NoteKindKey(NoteKind kind);

std::string_view EncodingText(TextEncoding encoding);

}  // namespace hartmann
