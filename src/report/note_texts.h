#pragma once

#include <string_view>

#include "measurements/load_notes.h"

namespace hartmann {

// The stable English name of a kind of note (JSON): "no_comma", "no_number", ...
std::string_view NoteKindKey(NoteKind kind);

// What a kind of note means, in German (text report): "keine Zahl, zählt als 0", ...
std::string_view NoteKindText(NoteKind kind);

std::string_view EncodingText(TextEncoding encoding);

}  // namespace hartmann
