#include "analysis/series_procs/series_filter_views.h"

#include "analysis/series_procs/bandpass_proc.h"
#include "analysis/series_procs/hp_filter_proc.h"
#include "analysis/series_procs/smooth_proc.h"
#include "core/objects/object_method.h"
#include "core/objects/object_view_hooks.h"
#include "core/objects/type_words.h"
#include "data/workfile/series/series.h"

namespace {

// Procedure numbers of the series keyword table.
constexpr int kSmoothProc = 201;
constexpr int kHpfProc = 204;
constexpr int kBandPassProc = 212;

object* run_series_filter(nobject& obj, int& code, const CommandOptions& methodOptions, const vstring& text, bool* handled) {
  const vstring options = method_option_text(methodOptions);
  if (obj.TypeCode() != kObjSeries || (code != kSmoothProc && code != kHpfProc && code != kBandPassProc))
    return nullptr;
  auto* s = dynamic_cast<series*>(&obj);
  if (!s || s->IsAlpha()) return nullptr;
  *handled = true;
  switch (code) {
    case kSmoothProc: return smooth_procedure(*s, options, text, nullptr);
    case kHpfProc: return hpf_proc(*s, options, text, nullptr);
    default: return bandpass_view(*s, options, text, nullptr);
  }
}

}  // namespace

void register_series_filter_views() {
  static const bool registered = (register_object_view_hook(ObjectViewHook{nullptr, nullptr, run_series_filter}), true);
  (void)registered;
}
