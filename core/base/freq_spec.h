#pragma once
// FreqSpec: a regular grid of periods (a unit and multiplier, an origin, an optional weekday and
// time-of-day filter, an alignment and the offset of period 0) and the arithmetic between dates
// and period indexes. A plain value: callers embed and copy it whole. The arithmetic is the
// common calendar kernel's; the members add the program's settings and string class.
#include <cstdint>

#include "core/base/calendar_arith.h"
#include "core/base/date_pair.h"
#include "core/base/day_time_range.h"
#include "libs/common/calendar/freq_grid.h"
#include "platform/tabrixcommon/vstring.h"

inline constexpr int kFreqCodeNone = tabrix::cal::kFreqCodeNone;
inline constexpr DatePair kDefaultDatedOrigin = tabrix::cal::kDefaultDatedOrigin;
inline constexpr DatePair kMultiYearOrigin = tabrix::cal::kMultiYearOrigin;
inline constexpr DatePair kDefaultUndatedOrigin = tabrix::cal::kUndatedOrigin;
inline constexpr DatePair kUndatedObservationZero = tabrix::cal::kUndatedZero;

struct FreqSpec : tabrix::cal::FreqGrid {
  // The grid a calendar base (a frequency code and its embedded specification) holds, as a
  // record of its own; a base without a frequency (code kFreqCodeNone) holds no grid.
  static FreqSpec FromBasedate(int freq_code, const FreqSpec& embedded);

  // Stores the fields as given (unit and multiplier normalised when asked); no filter.
  void Init(int unit, int mult, DatePair origin, int offset, bool normalise);
  // Places the grid so that the period holding the anchor is period 0.
  bool Set(int unit, int mult, const DayTimeRange* range, DatePair anchor, int alignment, bool normalise);
  bool SetBounds(int first_day, int last_day, int first_ms, int last_ms, bool allow_five_day, bool round_start_up);
  bool SetWithAnchorText(int unit, int mult, const DayTimeRange* range, const char* anchor_text, int alignment,
                         bool normalise, int scan_flags);
  // From the text form ("Q", "2A", "A(Jul)", "W(Wed)", "D(Mon-Fri)" ...); see freq_text.h.
  bool Parse(const char* text, int end, int* out_end, const char* anchor_text, int alignment, bool normalise,
             int scan_flags);
  bool ToText(char* buffer, int length, int* out_len, bool weekday_names, bool with_alignment) const;

  bool GetBounds(int& first_day, int& last_day, int& first_ms, int& last_ms, bool five_day_as_weekdays) const;
  bool GetTimeBounds(DayTimeRange& out, bool five_day_as_weekdays) const;
  int GetCode(int* bounds) const;
  bool MatchesBounds(int first_day, int last_day, int first_ms, int last_ms) const;
  bool IsSimple() const;
  bool HasNaturalOrigin() const;
  bool IsShiftedUndated() const;
  bool IsEmpty() const { return unit == FreqNone; }

  void PeriodBounds(DatePair& start, DatePair& end, int index, bool inclusive_end) const;
  int IndexFrom(const FreqSpec& other, int index, bool end) const;
  void CyclePosition(int index, int level, int& quotient, int& remainder) const;
  // The start (or with period_end the last millisecond) of period `period` of the year,
  // counted as freq_year_period counts with by_end as its end.
  bool DateFromYearPeriod(DatePair& out, int year, int period, bool period_end, bool window_two_digit_years,
                          bool by_end) const;

  vstring DisplayName() const;
  const char* DefaultFormat(int year_style, int part_style, int date_order) const;
};

using tabrix::cal::freq_base_unit;
using tabrix::cal::freq_code_from_unit;
using tabrix::cal::freq_conversion_ratio;
using tabrix::cal::freq_date_of;
using tabrix::cal::freq_period_of;
using tabrix::cal::freq_year_period;

// Rounds a date to its period's start (or the first period starting at or after it, or with
// end that period's last millisecond); dates of the other kind (dated/undated) stay as they are.
DatePair& freq_round_date(const FreqSpec& spec, DatePair& out, DatePair date, bool round_up, bool end, bool* moved);
// The default display pattern of a specification for a display style 0..7 and a date order.
const char* freq_default_format(const FreqSpec& spec, int style, int date_order);
