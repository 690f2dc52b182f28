#include "platform/gtk/gtk_session.h"

#include "platform/posix/utf8_text.h"

namespace hartmann::platform {

GtkWindow* FindFocusedOwnWindow() {
  GtkWindow* owner = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_window_is_active(window)) {
      owner = window;
      break;
    }
  }
  g_list_free(windows);
  return owner;
}

void SettlePendingEvents() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

std::string ToDisplayText(const std::u16string& text) {
  const std::string bytes = ToSystemText(text);
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string shown(valid);
  g_free(valid);
  return shown;
}

}  // namespace hartmann::platform
