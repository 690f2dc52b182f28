// The dialogs of the desktop back end: GTK's where the module came up, the terminal's
// stand-ins otherwise.
#include "platform/file_dialog.h"
#include "platform/gtk/desktop_loader.h"
#include "platform/message_box.h"
#include "platform/posix/terminal_dialogs.h"

namespace hartmann::platform {

std::u16string ChooseDataFile(const std::u16string& title, const std::u16string& default_file,
                              const std::u16string& filter) {
  const GtkDesktop* desktop = LoadedDesktop();
  if (desktop == nullptr) return AskForPathOnTerminal(title);
  return desktop->choose_data_file(title, default_file, filter);
}

std::vector<std::u16string> ChooseDataFiles(const std::u16string& title,
                                            const std::u16string& filter) {
  const GtkDesktop* desktop = LoadedDesktop();
  if (desktop == nullptr) return AskForPathsOnTerminal(title);
  return desktop->choose_data_files(title, filter);
}

void ShowResultBox(const std::u16string& title, const std::u16string& text) {
  const GtkDesktop* desktop = LoadedDesktop();
  if (desktop == nullptr) return ShowBoxOnTerminal(title, text);
  desktop->show_box(BoxIcon::kNone, title, text);
}

void ShowErrorBox(const std::u16string& title, const std::u16string& text) {
  const GtkDesktop* desktop = LoadedDesktop();
  if (desktop == nullptr) return ShowBoxOnTerminal(title, text);
  desktop->show_box(BoxIcon::kError, title, text);
}

void ShowNoteBox(const std::u16string& title, const std::u16string& text) {
  const GtkDesktop* desktop = LoadedDesktop();
  if (desktop == nullptr) return ShowBoxOnTerminal(title, text);
  desktop->show_box(BoxIcon::kInformation, title, text);
}

}  // namespace hartmann::platform
