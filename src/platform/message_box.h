#pragma once

#include <string>

namespace hartmann::platform {

// Shows the result of an iteration with an OK button and no icon; returns when dismissed.
void ShowResultBox(const std::u16string& title, const std::u16string& text);

// Tells the user why something failed; returns when dismissed.
void ShowErrorBox(const std::u16string& title, const std::u16string& text);

// Tells the user something worth knowing, with the information icon; returns when
// dismissed. A terminal shows the text and goes on at once.
void ShowNoteBox(const std::u16string& title, const std::u16string& text);

}  // namespace hartmann::platform
