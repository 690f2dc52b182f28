#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/default_file.h"
#include "platform/gtk/chooser_filter.h"
#include "platform/gtk/gtk_session.h"
#include "platform/posix/utf8_text.h"

namespace hartmann::platform {
namespace {

// The folder as an absolute path when it names an existing folder, otherwise empty. A
// relative folder is taken from the current folder.
std::string ExistingFolder(const std::u16string& folder) {
  if (folder.empty()) return {};
  gchar* absolute = g_canonicalize_filename(ToSystemText(folder).c_str(), nullptr);
  std::string path = g_file_test(absolute, G_FILE_TEST_IS_DIR) ? absolute : "";
  g_free(absolute);
  return path;
}

// Starts the chooser in the default file's folder when that folder exists, and in the
// current folder otherwise (GTK's own choice would be the list of recent files, empty for a
// new user). An open dialog has no name field to fill, so the name part, when it is valid,
// selects that file if it is there.
void PlaceAtDefaultFile(GtkFileChooser* chooser, const std::u16string& default_file) {
  const DefaultFileSplit split = SplitDefaultFile(default_file);
  std::string folder = ExistingFolder(split.folder);
  if (!folder.empty()) {
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  } else {
    gchar* current = g_get_current_dir();
    gtk_file_chooser_set_current_folder(chooser, current);
    g_free(current);
  }
  if (split.file_name.empty()) return;
  if (folder.empty() && !split.folder.empty()) return;
  gchar* base = folder.empty() ? g_get_current_dir() : g_strdup(folder.c_str());
  gchar* file = g_build_filename(base, ToSystemText(split.file_name).c_str(), nullptr);
  if (g_file_test(file, G_FILE_TEST_IS_REGULAR)) gtk_file_chooser_set_filename(chooser, file);
  g_free(file);
  g_free(base);
}

void AddFilters(GtkFileChooser* chooser, const std::u16string& filter) {
  for (const ChooserFilter& entry : ChooserFiltersWithMeasurementData(filter)) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, ToDisplayText(entry.label).c_str());
    for (const std::u16string& pattern : entry.patterns) {
      gtk_file_filter_add_pattern(gtk_filter,
                                  ToSystemText(CaseInsensitivePattern(pattern)).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // the chooser takes the reference
  }
}

// The chooser, for one file or for several. The native chooser lets a desktop portal show the
// desktop's own dialog where there is one.
std::vector<std::u16string> RunChooser(const std::u16string& title,
                                       const std::u16string& default_file,
                                       const std::u16string& filter, bool several) {
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(ToDisplayText(title).c_str(), FindFocusedOwnWindow(),
                                  GTK_FILE_CHOOSER_ACTION_OPEN, "_Öffnen", "_Abbrechen");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, several ? TRUE : FALSE);
  AddFilters(chooser, filter);  // the first filter added is the one selected
  PlaceAtDefaultFile(chooser, default_file);

  std::vector<std::u16string> paths;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    // The file names' bytes go over unchanged, whatever their encoding.
    for (GSList* name = names; name != nullptr; name = name->next) {
      if (name->data != nullptr) paths.push_back(FromSystemText(static_cast<gchar*>(name->data)));
    }
    g_slist_free_full(names, g_free);
  }
  g_object_unref(native);
  SettlePendingEvents();
  return paths;
}

}  // namespace

std::u16string ChooseDataFileWithGtk(const std::u16string& title,
                                     const std::u16string& default_file,
                                     const std::u16string& filter) {
  const std::vector<std::u16string> paths = RunChooser(title, default_file, filter, false);
  return paths.empty() ? std::u16string() : paths.front();
}

std::vector<std::u16string> ChooseDataFilesWithGtk(const std::u16string& title,
                                                   const std::u16string& filter) {
  return RunChooser(title, u"", filter, true);
}

}  // namespace hartmann::platform
