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

void ShowBoxWithGtk(bool error, const std::u16string& title, const std::u16string& text) {
  // "Other" is the box without an icon.
  RunMessageBox(error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_OTHER, title, text);
}

}  // namespace hartmann::platform
