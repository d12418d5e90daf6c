#include "core/errors/status_line.h"

#include <atomic>

#include "core/errors/thread_context.h"
#include "platform/ui/status_sink.h"

namespace {
std::atomic<bool (*)()> screen_update_allowed{nullptr};
}

void SetScreenUpdateAllowedHook(bool (*allowed)()) { screen_update_allowed.store(allowed); }

void show_status_message(const vstring& text) {
  if (!CurrentThreadContext().isInterfaceThread) return;
  StatusSink* sink = status_sink();
  if (!sink) return;
  bool (*allowed)() = screen_update_allowed.load();
  if (allowed && !allowed()) return;
  sink->SetText(text.optr(), false);
}

void show_status_progress(const vstring& text, double) {
  if (!CurrentThreadContext().isInterfaceThread) return;
  if (StatusSink* sink = status_sink()) sink->SetText(text.optr(), true);
}
