#pragma once

#include <string>

namespace hartmann::platform {

// Writes the text and a line end to the console and flushes it. False when the console no
// longer takes output.
bool PrintLine(const std::u16string& text);

// Blocks until the user has entered a line, and throws the line away. False when the input
// has ended: the console is gone.
bool WaitForEnter();

}  // namespace hartmann::platform
