#pragma once
// A weekday range and a daily time window (both may wrap), with its text form and the time
// line measure that keeps only the range.
#include "core/base/date_pair.h"
#include "libs/common/calendar/freq_grid.h"

struct DayTimeRange : tabrix::cal::DayTimeRange {
  constexpr DayTimeRange() = default;
  constexpr DayTimeRange(int first_day_, int last_day_, int first_ms_, int last_ms_)
      : tabrix::cal::DayTimeRange{first_day_, last_day_, first_ms_, last_ms_} {}
  constexpr DayTimeRange(const tabrix::cal::DayTimeRange& r) : tabrix::cal::DayTimeRange(r) {}

  bool IsFull() const { return tabrix::cal::day_time_range_is_full(*this); }
  // Moves a date outside the range forward to the next window start or backward to one
  // millisecond past the previous window end; false when it is inside or undated.
  static bool Clamp(const DayTimeRange& range, int& day, int& ms, bool forward);
  // "Mon-Fri", "1-5", "Mon-Fri,09:00-17:59:59"; end < 0: up to the NUL.
  static bool Parse(DayTimeRange& out, const char* text, int end, int* out_end);
  bool ToText(char* buffer, int length, int* out_len, bool weekday_names) const;
};

// Milliseconds from `from` to `to` on the time line that the range keeps; NA when none.
double day_time_measure(const DayTimeRange* range, DatePair from, DatePair to, bool no_clamp, bool* moved);
// A range from weekday numbers and two time-of-day texts; a text that is no time gives -1.
bool day_time_range_from_texts(DayTimeRange& out, int first_day, int last_day, const char* first_time_text,
                               const char* last_time_text);
