#include <gtk/gtk.h>

#include "platform/gtk/gtk_session.h"

namespace hartmann::platform {
namespace {

// A modal box with one OK button; returns when it is dismissed and gone from the screen.
void RunMessageBox(GtkMessageType icon, const std::u16string& title, const std::u16string& text) {
  GtkWidget* box = gtk_message_dialog_new(FindFocusedOwnWindow(), GTK_DIALOG_MODAL, icon,
                                          GTK_BUTTONS_OK, "%s", ToDisplayText(text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), ToDisplayText(title).c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  SettlePendingEvents();
}

}  // namespace

void ShowBoxWithGtk(BoxIcon icon, const std::u16string& title, const std::u16string& text) {
  switch (icon) {
    case BoxIcon::kError:
      return RunMessageBox(GTK_MESSAGE_ERROR, title, text);
    case BoxIcon::kInformation:
      return RunMessageBox(GTK_MESSAGE_INFO, title, text);
    case BoxIcon::kNone:
      break;
  }
  // "Other" is the box without an icon.
  RunMessageBox(GTK_MESSAGE_OTHER, title, text);
}

}  // namespace hartmann::platform
