/*
 * Passes free-form date text to the calendar kernel with the current pivot and copies the result
 * out. DatePair::Parse also reports the unit and count, while date_parse can move to the period's
 * end.
 */
#include "core/base/date_parse.h"

#include "core/base/date_settings.h"
#include "core/base/freq_spec.h"

namespace cal = tabrix::cal;

bool DatePair::Parse(int& unit, int& count, const char* text, int length, int* used, bool blank,
                     const FreqSpec* spec, int hints) {
  cal::FreeDateResult r;
  bool ok = cal::parse_free_date(r, text, length, used != nullptr, blank, spec, hints,
                                 CurrentDateSettings().twoDigitYearPivot);
  // The pair, unit and count are overwritten even when parsing fails, so callers must test the
  // result first.
  day = r.date.day;
  ms = r.date.ms;
  unit = r.unit;
  count = r.count;
  if (used) *used = r.used;
  return ok;
}

bool date_parse(int* day, int* ms, const char* text, int length, int* used, bool blank, bool end_of_period,
                const FreqSpec* spec, int hints) {
  cal::FreeDateResult r;
  bool ok = cal::parse_date_text(r, text, length, used != nullptr, blank, end_of_period, spec, hints,
                                 CurrentDateSettings().twoDigitYearPivot);
  if (day) *day = r.date.day;
  if (ms) *ms = r.date.ms;
  if (used) *used = r.used;
  return ok;
}
