/*
 * Asks registered hooks, in order of registration, to name, describe or run a view of an object.
 * The first hook that answers wins, and a missing callback is skipped. The code found for a word
 * is what the other two lookups take.
 */
#include "core/objects/object_view_hooks.h"

#include <mutex>
#include <vector>

namespace {

std::vector<ObjectViewHook>& hooks() {
  static std::vector<ObjectViewHook> list;
  return list;
}

std::mutex& hooks_mutex() {
  static std::mutex m;
  return m;
}

}  // namespace

void register_object_view_hook(const ObjectViewHook& hook) {
  std::lock_guard<std::mutex> lock(hooks_mutex());
  hooks().push_back(hook);
}

int object_view_code_from_hooks(const nobject& obj, const vstring& word) {
  for (const ObjectViewHook& h : hooks()) {
    if (!h.code) continue;
    const int code = h.code(obj, word);
    // Zero is a valid code; only a negative one passes the word on.
    if (code >= 0) return code;
  }
  return -1;
}

const OptionTable* object_view_options_from_hooks(const nobject& obj, int code) {
  for (const ObjectViewHook& h : hooks()) {
    if (!h.options) continue;
    if (const OptionTable* table = h.options(obj, code)) return table;
  }
  return nullptr;
}

object* object_view_from_hooks(nobject& obj, int& code, const CommandOptions& options, const vstring& text,
                               bool* handled) {
  *handled = false;
  for (const ObjectViewHook& h : hooks()) {
    if (!h.run) continue;
    object* view = h.run(obj, code, options, text, handled);
    // handled decides, not the pointer, so a hook can finish the work and return null.
    if (*handled) return view;
  }
  return nullptr;
}
