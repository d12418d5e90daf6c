/*
 * Gives the frequency record its calendar operations by passing itself, as a grid, to the common
 * library's grid functions. The library does the calculation; what is added here is the choice of
 * a default record for a code without frequency, and the two-digit-year pivot taken from the
 * current date settings.
 */
#include "core/base/freq_spec.h"

#include "core/base/date_settings.h"

namespace cal = tabrix::cal;

FreqSpec FreqSpec::FromBasedate(int freq_code, const FreqSpec& embedded) {
  // With kFreqCodeNone the embedded record is ignored, whatever it contains. Any other code
  // returns it unchanged, and the two are not checked against each other.
  if (freq_code == kFreqCodeNone) return FreqSpec();
  return embedded;
}

void FreqSpec::Init(int unit_, int mult_, DatePair origin_, int offset_, bool normalise) {
  cal::grid_init(*this, unit_, mult_, origin_, offset_, normalise);
}

bool FreqSpec::Set(int unit_, int mult_, const DayTimeRange* range, DatePair anchor, int alignment_,
                   bool normalise) {
  return cal::grid_set(*this, unit_, mult_, range, anchor, alignment_, normalise);
}

bool FreqSpec::SetBounds(int first_day, int last_day, int first_ms, int last_ms, bool allow_five_day,
                         bool round_start_up) {
  return cal::grid_set_bounds(*this, first_day, last_day, first_ms, last_ms, allow_five_day, round_start_up);
}

bool FreqSpec::GetBounds(int& first_day, int& last_day, int& first_ms, int& last_ms, bool five_day_as_weekdays) const {
  return cal::grid_get_bounds(*this, first_day, last_day, first_ms, last_ms, five_day_as_weekdays);
}

bool FreqSpec::GetTimeBounds(DayTimeRange& out, bool five_day_as_weekdays) const {
  // The range's four fields are passed by reference, so they hold exactly what GetBounds writes,
  // and its result is passed on.
  return GetBounds(out.first_day, out.last_day, out.first_ms, out.last_ms, five_day_as_weekdays);
}

int FreqSpec::GetCode(int* bounds) const { return cal::grid_get_code(*this, bounds); }

bool FreqSpec::MatchesBounds(int first_day, int last_day, int first_ms, int last_ms) const {
  return cal::grid_matches_bounds(*this, first_day, last_day, first_ms, last_ms);
}

bool FreqSpec::IsSimple() const { return cal::grid_is_simple(*this); }
bool FreqSpec::HasNaturalOrigin() const { return cal::grid_has_natural_origin(*this); }
bool FreqSpec::IsShiftedUndated() const { return cal::grid_is_shifted_undated(*this); }

void FreqSpec::PeriodBounds(DatePair& start, DatePair& end, int index, bool inclusive_end) const {
  cal::grid_period_bounds(*this, start, end, index, inclusive_end);
}

int FreqSpec::IndexFrom(const FreqSpec& other, int index, bool end) const {
  return cal::grid_index_from(*this, other, index, end);
}

void FreqSpec::CyclePosition(int index, int level, int& quotient, int& remainder) const {
  cal::grid_cycle_position(*this, index, level, quotient, remainder);
}

bool FreqSpec::DateFromYearPeriod(DatePair& out, int year, int period, bool period_end, bool window_two_digit_years,
                                  bool by_end) const {
  // The pivot is read at each call, so a changed setting affects the next conversion; without
  // windowing the settings are not consulted at all.
  const int pivot = window_two_digit_years ? CurrentDateSettings().twoDigitYearPivot : cal::kNoWindow;
  return cal::grid_date_from_year_period(*this, out, year, period, period_end, pivot, by_end);
}

DatePair& freq_round_date(const FreqSpec& spec, DatePair& out, DatePair date, bool round_up, bool end, bool* moved) {
  // The date parameter is a copy, so out may be the same variable the caller passed as date.
  // Returning out lets the call stand inside an expression.
  out = cal::freq_round_date(spec, date, round_up, end, moved);
  return out;
}
