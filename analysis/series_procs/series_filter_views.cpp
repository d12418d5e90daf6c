/*
 * Connects the smoothing, Hodrick-Prescott and band-pass procedures to the object dispatch by
 * procedure number. One hook function returns the option table for a number and the other runs the
 * procedure, using the same lookup as its guard, so both accept the same codes and only numeric
 * series.
 */
#include "analysis/series_procs/series_filter_views.h"

#include "analysis/series_procs/bandpass_proc.h"
#include "analysis/series_procs/hp_filter_proc.h"
#include "analysis/series_procs/smooth_proc.h"
#include "core/objects/object_view_hooks.h"
#include "core/objects/type_words.h"
#include "data/workfile/series/series.h"

namespace {

// Procedure numbers of the series keyword table.
constexpr int kSmoothProc = 201;
constexpr int kHpfProc = 204;
constexpr int kBandPassProc = 212;

bool is_numeric_series(const nobject& obj) {
  const auto* s = dynamic_cast<const series*>(&obj);
  return obj.TypeCode() == kObjSeries && s && !s->IsAlpha();
}

const OptionTable* series_filter_options(const nobject& obj, int code) {
  if (!is_numeric_series(obj)) return nullptr;
  switch (code) {
    case kSmoothProc: return &kSmoothOptions;
    case kHpfProc: return &kHpfOptions;
    case kBandPassProc: return &kBandPassOptions;
    default: return nullptr;
  }
}

object* run_series_filter(nobject& obj, int& code, const CommandOptions& options, const vstring& text, bool* handled) {
  // handled is left untouched here, so the dispatcher can tell an object or code that is not
  // served from a procedure that failed with null.
  if (!series_filter_options(obj, code)) return nullptr;
  auto* s = dynamic_cast<series*>(&obj);
  *handled = true;
  switch (code) {
    case kSmoothProc: return smooth_procedure(*s, options, text, nullptr);
    case kHpfProc: return hpf_proc(*s, options, text, nullptr);
    // The guard leaves only kBandPassProc for this branch; a code added to the option lookup needs
    // its own case here.
    default: return bandpass_view(*s, options, text, nullptr);
  }
}

}  // namespace

void register_series_filter_views() {
  // The static initialiser runs once, so repeated calls add a single hook.
  static const bool registered =
      (register_object_view_hook(ObjectViewHook{nullptr, series_filter_options, run_series_filter}), true);
  (void)registered;
}
