#include "runtime/loop/loop_turn_end.h"

#include <utility>
#include <vector>

namespace corvel {
namespace {

struct Work {
  void (*run)(gpointer);
  gpointer data;
};

// Two lists that swap, so that a turn's work costs no allocation once they have grown, and work
// asked for while the list runs waits for the next turn's end.
std::vector<Work>& waiting() {
  static std::vector<Work> list;
  return list;
}

std::vector<Work>& running() {
  static std::vector<Work> list;
  return list;
}

gboolean turn_end_prepare(GSource*, gint* timeout) {
  *timeout = -1;
  if (waiting().empty()) return FALSE;
  std::swap(waiting(), running());
  for (const Work& work : running()) work.run(work.data);
  running().clear();
  return FALSE;
}

gboolean never_ready(GSource*) { return FALSE; }
gboolean never_dispatched(GSource*, GSourceFunc, gpointer) { return G_SOURCE_CONTINUE; }

GSourceFuncs turn_end_funcs = {turn_end_prepare, never_ready, never_dispatched, nullptr, nullptr, nullptr};

void attach_turn_end_source() {
  GSource* source = g_source_new(&turn_end_funcs, sizeof(GSource));
  g_source_set_name(source, "corvel loop turn end");
  // GLib stops preparing sources less urgent than one already ready.
  g_source_set_priority(source, G_MININT);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace

void at_loop_turn_end(void (*work)(gpointer), gpointer data) {
  static const bool attached = (attach_turn_end_source(), true);
  (void)attached;
  waiting().push_back({work, data});
}

}  // namespace corvel
