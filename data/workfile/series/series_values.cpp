/*
 * Turns stored levels into the values shown under a display code, and a value typed under such a
 * code back into levels. series_cell sends the difference, percent and log codes to
 * series_transformed_value and handles levels, mapped values and alpha texts itself. The
 * transforming and storing functions first ask the page through accepts whether the observation
 * exists, and give NA or store nothing when it does not. Undefined results, such as the log of a
 * value that is not positive, come out as NA.
 */
#include "data/workfile/series/series_values.h"

#include <cmath>

#include "core/base/display_format.h"
#include "core/base/number_text.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"

namespace {

bool accepts(const series& s, int base, int offset) { return s.Page() && s.Page()->HasObs(base, offset); }

double periods_per_year(const series& s) {
  return s.Page() ? freq_periods_per_year_real(s.Page()->Frequency()) : 1.0;
}

int whole_periods_per_year(const series& s) { return s.Page() ? freq_periods_per_year(s.Page()->FrequencyCode()) : 1; }

}  // namespace

const char* transformation_name(int code) {
  static const char* const kNames[] = {"Level", "Differenced", "Year Differenced", "% Change", "% Change (Annual Rate)",
                                       "Year % Change", "Log", "Log Differenced", ""};
  return code >= 0 && code <= 8 ? kNames[code] : "";
}

vstring transformation_expression(int code, const vstring& name, int freqCode) {
  static const char* const kPrefix[] = {"", "D(", "D(", "@PC(", "@PCA(", "@PCY(", "LOG(", "DLOG("};
  // Codes 0 and 8 leave the name as it is; the test also keeps the index inside the eight
  // prefixes.
  if (code <= 0 || code > 7) return name;
  vstring close = ")";
  if (code == kTransformYearDiff) {
    if (freqCode == 12) close = ",0,4)";
    else if (freqCode == 13) close = ",0,12)";
    else if (freqCode == 11) close = ",0,2)";
  }
  return vstring(kPrefix[code]) + name + close;
}

const char* transformation_suffix(int bits) {
  switch (bits) {
    case 4: return " (% ch.)";
    case 8: return " (year % ch.)";
    case 16: return " (% ch. a.r.)";
    case 64: return " (dif)";
    case 128: return " (year dif)";
    default: return "";
  }
}

double series_transformed_value(const series& s, int base, int offset, int code) {
  if (!accepts(s, base, offset)) return dNA;
  const int t = base + offset;
  const double x = s.Value(t);
  if (IsNA(x)) return dNA;
  if (code == kTransformLevel || code == kTransformMapped) return x;
  if (code == kTransformLog) return x > 0 ? std::log(x) : dNA;
  const double p = periods_per_year(s);
  const double lag = (code == kTransformYearDiff || code == kTransformYearPctChange) ? p : 1.0;
  // Rounding up gives the older of the two observations a fractional lag falls between: a lag of
  // 52.25 gives e = 53 and w = 0.75, so the base is 0.75 times the value 52 back plus 0.25 times
  // the value 53 back.
  const int e = static_cast<int>(std::ceil(lag));
  if (!accepts(s, base, offset - e)) return dNA;
  double o = s.Value(t - e);
  if (IsNA(o)) return dNA;
  if (lag != e) {
    // A fractional year (weekly, daily): interpolate between the lags e - 1 and e.
    const double w = e - lag;
    o = w * s.Value(t - e + 1) + (1 - w) * o;
    if (IsNA(o)) return dNA;
  }
  switch (code) {
    case kTransformLogDiff: return (x > 0 && o > 0) ? std::log(x / o) : dNA;
    case kTransformDiff:
    case kTransformYearDiff: return x - o;
    case kTransformPctChange:
    case kTransformPctChangeAnnual:
    case kTransformYearPctChange: {
      if (o == 0) return dNA;
      double r = x / o;
      // Compounded over a year: 102 after 100 with p = 4 gives 1.02 to the fourth power, about
      // 8.24 percent.
      if (code == kTransformPctChangeAnnual) r = std::pow(r, p);
      return (r - 1) * 100;
    }
    default: return dNA;
  }
}

void series_store_transformed(series& s, double v, int base, int offset, int code) {
  if (!accepts(s, base, offset)) return;
  int t = base + offset;
  // An NA typed under a transformed code blanks the level itself and leaves the later levels
  // alone.
  if (code == kTransformLevel || code == kTransformMapped || IsNA(v)) {
    s.SetValue(t, v);
    s.MarkModified();
    return;
  }
  if (code == kTransformLog) {
    s.SetValue(t, v > 350 ? dNA : std::exp(v));
    s.MarkModified();
    return;
  }
  const int periods = whole_periods_per_year(s);
  const int lag = (code == kTransformYearDiff || code == kTransformYearPctChange) ? periods : 1;
  if (code >= kTransformPctChange && code <= kTransformYearPctChange) {
    // From here on the percent codes work in ratios: a typed 5 becomes 1.05, and an annual rate of
    // 8.24 with four periods becomes its fourth root, about 1.02.
    v = v / 100 + 1;
    if (code == kTransformPctChangeAnnual) v = std::pow(v, 1.0 / periods);
  }
  if (!accepts(s, base, offset - lag)) return;
  const int n = s.Length();
  // With a lag of 1 the later levels are rebuilt one by one: for differences on levels 10, 12, 15,
  // typing 5 at the second gives 15, and the old difference of 3, saved in g, then gives 18. An NA
  // in g or the end of the series stops the loop.
  while (t < n && !IsNA(v)) {
    // The next observation's transformed value, read before this level changes.
    double g = dNA;
    if (t + 1 < n && s.Page()->HasObs(t + 1, -lag)) {
      const double next = s.Value(t + 1), prev = s.Value(t + 1 - lag);
      if (code == kTransformLogDiff) {
        if (next > 0 && prev > 0) g = std::log(next) - std::log(prev);
      } else if (code >= kTransformPctChange && code <= kTransformYearPctChange) {
        if (!IsNA(next) && !IsNA(prev) && prev != 0) g = next / prev;
      } else if (!IsNA(next) && !IsNA(prev)) {
        g = next - prev;
      }
    }
    const double before = s.Value(t - lag);
    double level;
    if (code == kTransformLogDiff) level = before * std::exp(v);
    else if (code >= kTransformPctChange && code <= kTransformYearPctChange) level = v * before;
    else level = v + before;
    s.SetValue(t, level);
    v = g;
    ++t;
  }
  s.MarkModified();
}

SeriesCell series_cell(const series& s, int obs, int lag, int code) {
  SeriesCell cell;
  const long at = static_cast<long>(obs) + lag;
  const bool inside = at >= 0 && at < s.Length();
  // An alpha series shows its text under the difference and log codes too; outside the series the
  // cell counts as text but is given none.
  if (const auto* alpha = dynamic_cast<const seriesAlpha*>(&s)) {
    cell.hasText = true;
    cell.number = false;
    if (!inside) return cell;
    cell.text = alpha->Get(static_cast<int>(at));
    vstring label;
    if (code == kTransformMapped && s.ValueMap() && s.ValueMap()->LabelOfText(cell.text, label)) cell.text = label;
    return cell;
  }
  if (code != kTransformLevel && code != kTransformMapped) {
    cell.value = series_transformed_value(s, obs, lag, code);
    return cell;
  }
  cell.value = inside ? s.Value(static_cast<int>(at)) : dNA;
  if (code == kTransformMapped && s.ValueMap()) {
    vstring label;
    // A label wins over the date format; a value the map does not know falls through to it.
    if (s.ValueMap()->LabelOf(cell.value, label)) {
      cell.hasText = true;
      cell.number = false;
      cell.text = label;
      return cell;
    }
  }
  if (IsNA(cell.value) || !s.HasDateFormat()) return cell;
  cell.hasText = true;
  if (code == kTransformMapped) {
    const ::FormatCode format = s.FormatCode();
    cell.text = vstring(format_value(cell.value, &format, false));
  } else {
    cell.text = number_to_text(cell.value, "g.9");
  }
  return cell;
}

vstring series_first_last(const series& s, bool last) {
  const int n = s.Length();
  const auto* alpha = s.IsAlpha() ? static_cast<const seriesAlpha*>(&s) : nullptr;
  for (int k = 0; k < n; ++k) {
    const int t = last ? n - 1 - k : k;
    const bool missing = alpha ? alpha->IsEmptyAt(t) : IsNA(s.Value(t));
    if (!missing) return s.Page()->ObsText(t);
  }
  return vstring("None");
}
