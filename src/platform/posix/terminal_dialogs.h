#pragma once

#include <string>
#include <vector>

namespace hartmann::platform {

// The terminal's stand-ins for the dialogs; standard output stays free for the console lines.

// Prompts with the title on standard error and reads a path from standard input; an empty
// line or the end of input gives empty text, as a cancelled dialog does. A path that names no
// file as typed is also tried without trailing blanks, without surrounding quotes, and with a
// leading ~/ as the home folder.
std::u16string AskForPathOnTerminal(const std::u16string& title);

// Asks as AskForPathOnTerminal does for one path a line, until an empty line or the end of
// input; the paths typed before it.
std::vector<std::u16string> AskForPathsOnTerminal(const std::u16string& title);

// Writes a box's title and text to standard error and returns at once.
void ShowBoxOnTerminal(const std::u16string& title, const std::u16string& text);

}  // namespace hartmann::platform
