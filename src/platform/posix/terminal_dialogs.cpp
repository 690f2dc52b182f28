#include "platform/posix/terminal_dialogs.h"

#include "platform/posix/terminal.h"
#include "platform/posix/utf8_text.h"

namespace hartmann::platform {

// No path the system can open is longer than this (PATH_MAX, with its NUL), so a longer line
// is not kept in memory however long it runs.
constexpr std::size_t kLongestPath = 4095;

std::u16string AskForPathOnTerminal(const std::u16string& title) {
  for (;;) {
    WriteToStandardError(ToSystemText(title) + ": ");
    std::string line;
    bool too_long = false;
    // A path typed without a line end before the input ended still counts.
    const bool complete = ReadInputLine(&line, kLongestPath, &too_long);
    if (!complete) WriteToStandardError("\n");
    if (!too_long) return FromSystemText(line);
    WriteToStandardError(ToSystemText(u"Der Pfad ist zu lang: höchstens 4095 Bytes.") + "\n");
    if (!complete) return {};
  }
}

void ShowBoxOnTerminal(const std::u16string& title, const std::u16string& text) {
  WriteToStandardError(ToSystemText(title) + "\n" + ToSystemText(text) + "\n");
}

}  // namespace hartmann::platform
