/*
 * Supplies the current two-digit-year pivot to the calendar kernel, which does the date arithmetic
 * on the pair in place. The pivot is read anew on each call, so a changed setting applies from the
 * next one.
 */
#include "core/base/date_pair.h"

#include "core/base/date_settings.h"
#include "libs/common/calendar/period_arith.h"

namespace cal = tabrix::cal;

namespace {
cal::ReprPolicy program_policy() {
  cal::ReprPolicy p;
  p.pivot = CurrentDateSettings().twoDigitYearPivot;
  return p;
}
}  // namespace

int window_two_digit_year(int year) { return cal::window_year(year, CurrentDateSettings().twoDigitYearPivot); }

bool date_from_ymd(DatePair& date, int year, int month, int day_of_month, bool window) {
  // Without windowing kNoWindow replaces the pivot, so a year such as 24 is not moved into a
  // century.
  return cal::date_from_ymd(date, year, month, day_of_month,
                            window ? CurrentDateSettings().twoDigitYearPivot : cal::kNoWindow);
}

void DatePair::AddSeconds(int seconds) { cal::add_seconds(*this, seconds); }

bool DatePair::Shift(int unit, int n, bool roll) { return cal::date_shift(*this, unit, n, roll); }

bool DatePair::SetComponent(int kind, int a, int b, int c, bool window) {
  return cal::set_component(*this, kind, a, b, c, window, program_policy());
}
