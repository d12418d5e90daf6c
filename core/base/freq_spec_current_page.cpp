#include "core/base/freq_spec_current_page.h"

#include <atomic>

namespace {

// Installed once at start-up but read from any thread.
std::atomic<CurrentPageFrequencyHook> g_hook{nullptr};

}  // namespace

void set_current_page_frequency_hook(CurrentPageFrequencyHook hook) { g_hook.store(hook); }

const FreqSpec* current_page_frequency() {
  const CurrentPageFrequencyHook hook = g_hook.load();
  return hook ? hook() : nullptr;
}
