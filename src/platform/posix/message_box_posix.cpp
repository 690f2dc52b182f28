#include "platform/message_box.h"
#include "platform/posix/terminal_dialogs.h"

namespace hartmann::platform {

void ShowResultBox(const std::u16string& title, const std::u16string& text) {
  ShowBoxOnTerminal(title, text);
}

void ShowErrorBox(const std::u16string& title, const std::u16string& text) {
  ShowBoxOnTerminal(title, text);
}

void ShowNoteBox(const std::u16string& title, const std::u16string& text) {
  ShowBoxOnTerminal(title, text);
}

}  // namespace hartmann::platform
