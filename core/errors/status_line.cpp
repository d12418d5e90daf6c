/*
 * Forwards texts to the UI host's status line when called on the interface thread; an optional
 * hook can hold back messages but not progress texts.
 */
#include "core/errors/status_line.h"

#include <atomic>

#include "core/errors/thread_context.h"
#include "platform/ui/ui_host.h"

namespace {
std::atomic<bool (*)()> screen_update_allowed{nullptr};
}

void set_screen_update_allowed_hook(bool (*allowed)()) { screen_update_allowed.store(allowed); }

void show_status_message(const vstring& text) {
  if (!CurrentThreadContext().isInterfaceThread) return;
  // Loaded once, so the pointer tested is the one called even if another thread replaces the hook.
  bool (*allowed)() = screen_update_allowed.load();
  if (allowed && !allowed()) return;
  ui_host().SetStatusText(text.str(), false);
}

void show_status_progress(const vstring& text, double) {
  if (!CurrentThreadContext().isInterfaceThread) return;
  ui_host().SetStatusText(text.str(), true);
}
