#pragma once
// Frequency grids: a calendar unit with a multiplier, an origin, an optional weekday and
// time-of-day filter and an offset that fixes period 0. Maps dates to period indexes and back;
// plain integer arithmetic, no allocation, no error state.
#include <cstdint>

#include "libs/common/calendar/period_arith.h"

namespace tabrix::cal {

inline constexpr int kFreqCodeNone = 150;
inline constexpr CalDate kDefaultDatedOrigin{kDay20010101, 0};  // 2001-01-01, a Monday
inline constexpr CalDate kMultiYearOrigin{kDay20000101, 0};     // 2000-01-01
inline constexpr CalDate kUndatedOrigin{-1, 1};                 // undated observation 1
inline constexpr CalDate kUndatedZero{-1, 0};                   // undated observation 0

// Weekdays first_day..last_day (1 = Monday) and the milliseconds first_ms..last_ms of each
// day; both ranges may wrap (through Sunday, past midnight).
struct DayTimeRange {
  int32_t first_day = 1;
  int32_t last_day = 7;
  int32_t first_ms = 0;
  int32_t last_ms = kMsPerDay - 1;
  friend bool operator==(const DayTimeRange&, const DayTimeRange&) = default;
};

bool day_time_range_is_full(const DayTimeRange& r);
bool day_time_range_has_weekday(const DayTimeRange& r, int weekday);
// Moves a date outside the range forward to the next window start, or backward to one
// millisecond past the previous window end; false when it is inside or undated.
bool day_time_clamp(const DayTimeRange& r, int& day, int& ms, bool forward);
// Milliseconds from `from` to `to` on the time line that the range keeps (plain milliseconds
// without a range or with a full one; observation numbers for undated values); NA when it
// has none. moved reports a date outside the range (unless no_clamp).
double day_time_measure(const DayTimeRange* r, CalDate from, CalDate to, bool no_clamp, bool* moved);

struct FreqGrid {
  CalDate origin = kDefaultDatedOrigin;
  int32_t unit = FreqNone;
  int32_t mult = 1;
  int32_t offset = 0;
  int32_t inner_keep = 0;
  int32_t inner_cycle = 0;
  int32_t outer_keep = 0;
  int32_t outer_cycle = 0;
  int32_t alignment = 2;
  uint8_t anchored = 0;
};

// Frequency codes 0..39 <-> unit and multiplier; 150 for none.
int freq_base_unit(int code, int& unit, int& mult);
int freq_code_from_unit(int unit, int mult);

void grid_clear(FreqGrid& g);
void grid_init(FreqGrid& g, int unit, int mult, CalDate origin, int offset, bool normalize);
bool grid_set(FreqGrid& g, int unit, int mult, const DayTimeRange* range, CalDate anchor,
              int alignment, bool normalize);
bool grid_set_bounds(FreqGrid& g, int first_day, int last_day, int first_ms, int last_ms,
                     bool allow_five_day, bool round_start_up);
bool grid_get_bounds(const FreqGrid& g, int& first_day, int& last_day, int& first_ms, int& last_ms,
                     bool five_day_as_weekdays);
int grid_get_code(const FreqGrid& g, int* bounds);
bool grid_matches_bounds(const FreqGrid& g, int first_day, int last_day, int first_ms, int last_ms);
bool grid_is_simple(const FreqGrid& g);
bool grid_has_natural_origin(const FreqGrid& g);
bool grid_is_shifted_undated(const FreqGrid& g);
bool grid_has_filter_unit(const FreqGrid& g);  // seven-day daily with multiplier 1, or intraday

// Period index of a date (kIntNA for an empty grid or a date it cannot place); moved reports
// a date in a gap carried to the next kept period.
int freq_period_of(const FreqGrid& g, CalDate date, bool round_up, bool* moved);
// Start of a period, or with end its last millisecond; missing on overflow.
CalDate freq_date_of(const FreqGrid& g, int64_t index, bool end);
void grid_period_bounds(const FreqGrid& g, CalDate& start, CalDate& end, int64_t index, bool inclusive_end);
CalDate freq_round_date(const FreqGrid& g, CalDate date, bool round_up, bool end, bool* moved);
int grid_index_from(const FreqGrid& g, const FreqGrid& other, int index, bool end);
void grid_cycle_position(const FreqGrid& g, int index, int level, int& quotient, int& remainder);
void freq_year_period(const FreqGrid& g, CalDate date, bool end, int& year, int& period);
// Start (or with period_end the last millisecond) of period `period` of the year; pivot
// windows a year below 100 (kNoWindow: none).
bool grid_date_from_year_period(const FreqGrid& g, CalDate& out, int year, int period, bool period_end,
                                int pivot, bool by_end);
// Periods of g in one period of (unit, mult); NA across dated and undated.
double freq_conversion_ratio(const FreqGrid& g, int unit, int mult);

}  // namespace tabrix::cal
