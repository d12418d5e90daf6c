/*
 * Gives the program's DayTimeRange type its operations by handing them to the calendar kernel. The
 * program's type derives from the kernel's, so ranges pass through without conversion. Only
 * day_time_range_from_texts depends on a setting.
 */
#include "core/base/day_time_range.h"

#include "core/base/date_settings.h"
#include "libs/common/calendar/freq_text.h"

namespace cal = tabrix::cal;

bool DayTimeRange::Clamp(const DayTimeRange& range, int& day, int& ms, bool forward) {
  return cal::day_time_clamp(range, day, ms, forward);
}

bool DayTimeRange::Parse(DayTimeRange& out, const char* text, int end, int* out_end) {
  return cal::parse_day_time_range(out, text, end, out_end);
}

bool DayTimeRange::ToText(char* buffer, int length, int* out_len, bool weekday_names) const {
  return cal::day_time_range_to_text(*this, buffer, length, out_len, weekday_names);
}

double day_time_measure(const DayTimeRange* range, DatePair from, DatePair to, bool no_clamp, bool* moved) {
  return cal::day_time_measure(range, from, to, no_clamp, moved);
}

bool day_time_range_from_texts(DayTimeRange& out, int first_day, int last_day, const char* first_time_text,
                               const char* last_time_text) {
  // The pivot is read at the time of the call, so the same texts are always parsed under the
  // current date settings.
  return cal::day_time_range_from_texts(out, first_day, last_day, first_time_text, last_time_text,
                                        CurrentDateSettings().twoDigitYearPivot);
}
