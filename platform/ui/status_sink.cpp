/*
 * Holds the current status sink in an atomic pointer that owns nothing.
 */
#include "platform/ui/status_sink.h"

#include <atomic>

namespace {
std::atomic<StatusSink*> installed{nullptr};
}

StatusSink* status_sink() { return installed.load(); }

void SetStatusSink(StatusSink* sink) { installed.store(sink); }
