#include "platform/posix/terminal_dialogs.h"

#include "platform/posix/terminal.h"
#include "platform/posix/utf8_text.h"

namespace hartmann::platform {

std::u16string AskForPathOnTerminal(const std::u16string& title) {
  WriteToStandardError(ToSystemText(title) + ": ");
  std::string line;
  // A path typed without a line end before the input ended still counts.
  const bool complete = ReadInputLine(&line);
  if (!complete) WriteToStandardError("\n");
  return FromSystemText(line);
}

void ShowBoxOnTerminal(const std::u16string& title, const std::u16string& text) {
  WriteToStandardError(ToSystemText(title) + "\n" + ToSystemText(text) + "\n");
}

}  // namespace hartmann::platform
