#pragma once
// Evidence about the numeric parts of date-like values (their count, ranges, changes and which
// parts cannot be a month or a day) and the layout it points to: the order of day, month and
// year, a year with a period, times of day, or no date.
#include <cstdint>

#include "libs/common/calendar/calendar_core.h"

namespace tabrix::common {

// Layout flags.
enum date_layout_flag : uint32_t {
  kLayoutMonthDayYear = 0x2,
  kLayoutDayMonthYear = 0x4,
  kLayoutYearMonthDay = 0x8,
  kLayoutHalfYears = 0x40,
  kLayoutQuarters = 0x80,
  kLayoutYearMonth = 0x100,
  kLayoutWeeks = 0x200,
  kLayoutDaysOfYear = 0x400,
  kLayoutPeriodFirst = 0x800,
  kLayoutWithTime = 0x10000,
  kLayoutWithSeconds = 0x20000,
  kLayoutWithFractions = 0x40000,
  kLayoutDate = 0x4000000,
  kLayoutTimeOnly = 0x8000000,
  kLayoutOutsideDayNumbers = 0x10000000,
  kLayoutNotADate = 0x80000000,
};
inline constexpr uint32_t kDefaultDateLayout = 0x4000012;

struct date_part_evidence {
  int32_t not_numeric = 0, cannot_month = 0, cannot_day = 0, words = 0;
  double last = 0, maximum = 0, minimum = 0;
  int32_t changes = 0;  // 1 when the part never changed
  int32_t fewest_digits = 0, most_digits = 0;  // over the numeric values
  bool increasing = true, decreasing = true, seen = false;
};

class date_parts_stats {
 public:
  void reset() { *this = date_parts_stats(); }
  // One value's parts with their digit counts (-1 for a month name).
  void add_parts(const double* parts, const int32_t* digits, int32_t count, char separator);
  void add_text(const char* text, int32_t length);
  void add_numbers(const double* values, int32_t count);
  // Whether the layout is consistent with at least a share x of the values.
  bool decide_layout(bool check_day_numbers, double x, int32_t* inconsistent, uint32_t* default_layout,
                     int32_t* format_code);

  int32_t values() const { return values_; }
  int32_t failures() const { return failures_; }
  int32_t parts() const { return parts_; }
  uint32_t flags() const { return flags_; }
  int32_t kind() const { return kind_; }
  int32_t format_code() const { return format_code_; }
  int32_t decimal_scale() const { return decimal_scale_; }
  const int32_t* part_order() const { return order_; }
  const date_part_evidence& part(int k) const { return part_[k]; }
  bool from_single_numbers() const { return single_seen_; }

 private:
  void count_part(int k, double v, int32_t digits, bool present);
  int32_t parts_ = 0;
  double single_max_ = 0, single_min_ = 0;
  bool single_seen_ = false;
  date_part_evidence part_[3];
  int32_t valid_times_ = 0, with_seconds_ = 0, with_fractions_ = 0, time_values_ = 0;
  int32_t values_ = 0, failures_ = 0;
  char separator_ = 0;
  bool separator_set_ = false, letter_separator_ = false;
  int32_t decimal_scale_ = 1;
  int32_t kind_ = 0;
  uint32_t flags_ = 0;
  int32_t format_code_ = 43;
  int32_t order_[3] = {0, 1, 2};
};

// The date library's kind for the layout and the positions of year, period (or month) and day.
int32_t date_layout_format_code(uint32_t flags, int32_t kind, int32_t decimal_scale, bool flag, int32_t order[3]);
// A date from the parts under that kind, or the missing date.
cal::CalDate date_from_parts(int32_t format_code, int32_t count, const int32_t order[3], const double* parts);

}  // namespace tabrix::common
