/*
 * Gathers evidence about a column's values, settles on one date layout and converts numbers under
 * it. DateLayoutStats wraps the common library's statistics and adds the date order from the
 * settings as a hint. numbers_to_dates makes two passes: the first feeds the values to the
 * statistics, the second converts them with the kind that Infer chose.
 */
#include "core/objects/date_layout.h"

#include <cmath>
#include <cstring>

#include "core/objects/object_hooks.h"
#include "libs/common/calendar/date_repr.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The date-order hint of the settings as layout flags: day first, year first, else month first.
uint32_t order_hint() {
  switch (object_environment().DateStyle()) {
    case 1: return 0x4000024;
    case 2: return 0x4000018;
    default: return tabrix::common::kDefaultDateLayout;
  }
}

}  // namespace

bool DateLayoutStats::AddText(const char* text, int length) {
  // A rejected text shows only as a rise in the failure count, so the count is compared before and
  // after.
  const int failuresBefore = stats_.failures();
  stats_.add_text(text, length < 0 ? static_cast<int32_t>(std::strlen(text)) : length);
  return stats_.failures() == failuresBefore;
}

bool DateLayoutStats::Infer(bool allowUndated, double threshold, int* misfits, unsigned* flags, int* kind) {
  int32_t inconsistent = 0, code = 43;
  uint32_t hint = order_hint();
  const bool ok = stats_.decide_layout(allowUndated, threshold, &inconsistent, &hint, &code);
  if (misfits) *misfits = inconsistent;
  // Flags found in the evidence win; otherwise the hint is reported as decide_layout left it.
  if (flags) *flags = stats_.flags() ? stats_.flags() : hint;
  if (kind) *kind = code;
  return ok;
}

double date_from_number_of_kind(int kind, double value) {
  if (IsNA(value) || !std::isfinite(value)) return dNA;
  const tabrix::cal::ReprPolicy policy{};
  tabrix::cal::CalDate d;
  bool ok = false;
  if (kind == tabrix::cal::kReprYmd) {
    // This kind takes whole years only: 2024 passes, while 2024.5 and 20240131 give NA.
    if (value != std::floor(value) || value < 1 || value > 9999) return dNA;
    ok = tabrix::cal::set_component(d, kind, static_cast<int>(value), 1, 1, false, policy);
  } else {
    ok = tabrix::cal::date_from_number(d, kind, value, 1.0, 1.0, policy);
  }
  if (!ok || d.day < 0) return dNA;
  // The milliseconds become a fraction of a day: 43200000 of 86400000 adds 0.5.
  return d.day + (d.ms > 0 ? d.ms / 86400000.0 : 0.0);
}

bool numbers_to_dates(const double* values, int count, std::vector<double>& out, int* kind) {
  DateLayoutStats stats;
  int valid = 0;
  for (int i = 0; i < count; ++i) {
    if (IsNA(values[i])) continue;
    stats.AddNumbers(&values[i], 1);
    ++valid;
  }
  int k = 43;
  unsigned flags = 0;
  // The threshold 1.0 asks for a layout that fits all values; a column of nothing but NA is
  // refused.
  if (valid == 0 || !stats.Infer(false, 1.0, nullptr, &flags, &k) || k == tabrix::cal::kReprInvalid) return false;
  std::vector<double> dates(static_cast<size_t>(count), dNA);
  for (int i = 0; i < count; ++i) {
    if (IsNA(values[i])) continue;
    dates[static_cast<size_t>(i)] = date_from_number_of_kind(k, values[i]);
    // One failed conversion rejects the column; out is assigned only after the loop, so it stays
    // untouched.
    if (IsNA(dates[static_cast<size_t>(i)])) return false;
  }
  out = std::move(dates);
  if (kind) *kind = k;
  return true;
}
