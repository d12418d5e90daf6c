/*
 * Fetches the settings afresh on each call from an installed function, and turns the graph size
 * code into a factor.
 */
#include "output/filters/filter_settings.h"

#include <atomic>

namespace {
std::atomic<OutputFilterSettingsSource> settings_source{nullptr};
}  // namespace

void set_output_filter_settings_source(OutputFilterSettingsSource source) { settings_source = source; }

OutputFilterSettings output_filter_settings() {
  // One load serves both the null test and the call, even if another thread swaps the source.
  const OutputFilterSettingsSource source = settings_source;
  return source ? source() : OutputFilterSettings{};
}

double graph_size_factor(int graphSize, double scale) {
  switch (graphSize) {
    case kGraphSizeSmall: return 0.75;
    case kGraphSizeLarge: return 1.25;
    case kGraphSizeCustom: return scale;
    default: return 1.0;
  }
}
