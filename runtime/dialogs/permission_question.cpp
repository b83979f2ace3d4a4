/*
 * Asks for a permission in an info bar placed just before the web view in the box that holds it,
 * and reports whether it was allowed. A Question on the heap holds the callback and gives it up on
 * first use, so the response and destroy handlers can both call give while only the first has an
 * effect. Destroying the view destroys the bar, which counts as a refusal; a view whose parent is
 * not a box is refused at once.
 */
#include "runtime/dialogs/permission_question.h"

#include <gtk/gtk.h>

#include <memory>

#include "runtime/desktop/engine_texts.h"

namespace corvel {
namespace {

// Positive, so they cannot collide with GTK's own negative response ids. Any response other than
// kAllow refuses.
enum Response { kAllow = 1, kBlock = 2 };

// What the question names: the host, with its port when it has one ("127.0.0.1:8080").
std::string site_of(const std::string& origin) {
  const auto scheme_end = origin.find("://");
  return scheme_end == std::string::npos ? origin : origin.substr(scheme_end + 3);
}

// The result is used as a printf format with one string argument, so each text, translated or not,
// must keep exactly one %s and no other conversion.
const char* question_format(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::Notifications: return engine_text("%s wants to show notifications");
    case PermissionKind::Geolocation: return engine_text("%s wants to know your location");
    case PermissionKind::Camera: return engine_text("%s wants to use your camera");
    case PermissionKind::Microphone: return engine_text("%s wants to use your microphone");
    case PermissionKind::CameraAndMicrophone: return engine_text("%s wants to use your camera and microphone");
    case PermissionKind::ScreenCapture: return engine_text("%s wants to see your screen");
    case PermissionKind::ClipboardRead: return engine_text("%s wants to read your clipboard");
    case PermissionKind::DeviceInfo: return engine_text("%s wants to know your cameras and microphones");
    case PermissionKind::MediaKeys: return engine_text("%s wants to play protected media");
    case PermissionKind::PointerLock: return engine_text("%s wants to take over your mouse pointer");
    case PermissionKind::StorageAccess: return engine_text("%s wants to use its stored data here");
    case PermissionKind::Other: break;
  }
  return engine_text("%s wants a permission");
}

struct Question {
  std::function<void(bool)> answer;
  // The callback is moved to a local and the member cleared before the call: a moved-from
  // std::function has an unspecified state, and a second give, even from within the callback, must
  // find nothing.
  void give(bool allowed) {
    if (auto a = std::move(answer)) {
      answer = nullptr;
      a(allowed);
    }
  }
};

// Answers before destroying the bar: the destruction runs on_bar_destroy, whose refusal then finds
// the callback used up.
void on_response(GtkInfoBar* bar, gint response, gpointer data) {
  static_cast<Question*>(data)->give(response == kAllow);
  gtk_widget_destroy(GTK_WIDGET(bar));
}

void on_bar_destroy(GtkWidget*, gpointer data) { static_cast<Question*>(data)->give(false); }

void delete_question(gpointer data, GClosure*) { delete static_cast<Question*>(data); }

GtkWidget* question_bar(const std::string& text) {
  GtkWidget* bar = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_QUESTION);
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), label);
  gtk_info_bar_add_button(GTK_INFO_BAR(bar), engine_text("_Allow"), kAllow);
  gtk_info_bar_add_button(GTK_INFO_BAR(bar), engine_text("_Block"), kBlock);
  // The bar speaks for itself to screen readers: its text is its accessible description.
  atk_object_set_description(gtk_widget_get_accessible(bar), text.c_str());
  return bar;
}

}  // namespace

std::string permission_question_text(PermissionKind kind, const std::string& origin) {
  gchar* text = g_strdup_printf(question_format(kind), site_of(origin).c_str());
  std::string result = text;
  g_free(text);
  return result;
}

void ask_permission_question(WebKitWebView* view, PermissionKind kind, const std::string& origin,
                             std::function<void(bool allowed)> answer) {
  GtkWidget* box = gtk_widget_get_parent(GTK_WIDGET(view));
  // GTK_IS_BOX is false for null too, so a view without a parent is refused as well.
  if (!GTK_IS_BOX(box)) return answer(false);
  GtkWidget* bar = question_bar(permission_question_text(kind, origin));
  auto* question = new Question{std::move(answer)};
  // The "response" connection owns the question and deletes it when the handler goes. The
  // "destroy" handler only borrows it, which works because GTK emits "destroy" before the bar's
  // handlers are dropped.
  g_signal_connect_data(bar, "response", G_CALLBACK(on_response), question, delete_question, GConnectFlags(0));
  g_signal_connect(bar, "destroy", G_CALLBACK(on_bar_destroy), question);
  // Gone with the web view: a question about a page that is no longer there.
  g_signal_connect_object(view, "destroy", G_CALLBACK(gtk_widget_destroy), bar, G_CONNECT_SWAPPED);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  // Packing put the bar last, so it is moved to the view's place, pushing the view down by one. A
  // first bar goes to 0 and the view to 1; a second asked meanwhile goes to 1 and the view to 2,
  // so bars stand in the order they were asked.
  gint position = 0;
  gtk_container_child_get(GTK_CONTAINER(box), GTK_WIDGET(view), "position", &position, nullptr);
  gtk_box_reorder_child(GTK_BOX(box), bar, position);
  gtk_widget_show_all(bar);
}

}  // namespace corvel
