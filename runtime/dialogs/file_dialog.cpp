/*
 * Shows the desktop's file chooser and reports the outcome through a callback. show_file_dialog
 * returns at once; the callback, moved to the heap, travels as the data of the "response" signal
 * until on_response takes it back, collects the local paths, releases the dialog and calls it. An
 * empty optional stands both for a cancelled dialog and for a choice without any local path.
 */
#include "runtime/dialogs/file_dialog.h"

#include <memory>

#include "runtime/desktop/engine_texts.h"

namespace corvel {
namespace {

using Answer = DesktopAnswer<std::optional<std::vector<std::string>>>;

struct Texts {
  GtkFileChooserAction action;
  const char* title;
  const char* accept;
};

// Gives the chooser's mode with its default title and accept label. Opening is handled after the
// switch, which also covers a value outside the cases.
Texts texts_for(FileDialogRequest::Kind kind) {
  switch (kind) {
    case FileDialogRequest::Kind::save:
      return {GTK_FILE_CHOOSER_ACTION_SAVE, engine_text("Save File"), engine_text("_Save")};
    case FileDialogRequest::Kind::folder:
      return {GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, engine_text("Select Folder"), engine_text("_Select")};
    case FileDialogRequest::Kind::open: break;
  }
  return {GTK_FILE_CHOOSER_ACTION_OPEN, engine_text("Open File"), engine_text("_Open")};
}

// A file passes a filter when it matches any one of its patterns or MIME types.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& wanted : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, wanted.name.c_str());
    for (const std::string& pattern : wanted.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
    for (const std::string& type : wanted.mime_types) gtk_file_filter_add_mime_type(filter, type.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// g_file_get_path gives null for a file with no local path, and such files are skipped: three
// chosen files of which one is remote give two paths. The list and its files belong to the caller,
// so both are freed.
std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* item = files; item; item = item->next) {
    if (char* path = g_file_get_path(G_FILE(item->data))) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_slist_free_full(files, g_object_unref);
  return paths;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes ownership, so the callback is freed when this function ends.
  std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
  std::optional<std::vector<std::string>> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
    // A choice with no local path (a remote location) is no answer a caller can use.
    if (paths->empty()) paths.reset();
  }
  // Drops the reference held since the dialog was created. The paths have been copied by now, and
  // the answer runs with the dialog released.
  g_object_unref(dialog);
  (*answer)(std::move(paths));
}

}  // namespace

void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request, Answer answer) {
  const Texts texts = texts_for(request.kind);
  const std::string title = request.title.empty() ? texts.title : request.title;
  // GTK does not own a native dialog as it does a window: the reference returned here keeps it
  // alive until on_response.
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title.c_str(), parent, texts.action, texts.accept, engine_text("_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // GTK does not allow a multiple selection in save mode.
  if (request.kind != FileDialogRequest::Kind::save) gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  if (request.kind == FileDialogRequest::Kind::save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.confirm_overwrite);
    // Only a suggestion for the name field: the file need not exist. The folder is set separately
    // below, for all kinds.
    if (request.file_name) gtk_file_chooser_set_current_name(chooser, request.file_name->c_str());
  }
  if (request.folder) gtk_file_chooser_set_current_folder(chooser, request.folder->c_str());
  add_filters(chooser, request.filters);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Answer(std::move(answer)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace corvel
