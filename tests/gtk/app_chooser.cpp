// Shows GTK's "open with" dialog for a content type (text/csv unless one is given), as a
// desktop lists the programs that open such a file: for screenshots of the installed
// desktop entry and its icon. Runs until the dialog is closed.
#include <gtk/gtk.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const char* content_type = argc > 1 ? argv[1] : "text/csv";
  GtkWidget* dialog =
      gtk_app_chooser_dialog_new_for_content_type(nullptr, GTK_DIALOG_MODAL, content_type);
  gtk_window_set_title(GTK_WINDOW(dialog), "Open with");
  gtk_window_set_default_size(GTK_WINDOW(dialog), 520, 480);
  GtkWidget* widget = gtk_app_chooser_dialog_get_widget(GTK_APP_CHOOSER_DIALOG(dialog));
  gtk_app_chooser_widget_set_show_all(GTK_APP_CHOOSER_WIDGET(widget), TRUE);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return 0;
}
