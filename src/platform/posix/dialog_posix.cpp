#include "platform/file_dialog.h"
#include "platform/posix/terminal_dialogs.h"

namespace hartmann::platform {

std::u16string ChooseDataFile(const std::u16string& title, const std::u16string& /*default_file*/,
                              const std::u16string& /*filter*/) {
  return AskForPathOnTerminal(title);
}

std::vector<std::u16string> ChooseDataFiles(const std::u16string& title,
                                            const std::u16string& /*filter*/) {
  return AskForPathsOnTerminal(title);
}

}  // namespace hartmann::platform
