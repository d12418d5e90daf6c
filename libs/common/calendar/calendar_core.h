#pragma once
// Calendar kernel: day numbers in the proleptic Gregorian calendar (day 0 = Monday 0001-01-01,
// day 3652058 = 9999-12-31), milliseconds of the day, weeks, business days, two-digit years and
// the English month and weekday names. Plain functions without state; failures are reported by
// result, never by an error state.
#include <bit>
#include <cstdint>

namespace tabrix::cal {

inline constexpr int32_t kMsPerSecond = 1000;
inline constexpr int32_t kMsPerMinute = 60000;
inline constexpr int32_t kMsPerHour = 3600000;
inline constexpr int32_t kMsPerDay = 86400000;
inline constexpr int32_t kMaxDay = 3652058;        // 9999-12-31
inline constexpr int32_t kDay19000101 = 693595;
inline constexpr int32_t kDay20010101 = 730485;
inline constexpr int32_t kDay20000101 = 730119;
inline constexpr int32_t kNoWindow = -1;           // pivot value: leave two-digit years alone
inline constexpr int32_t kDefaultPivot = 30;
inline constexpr int32_t kIntNA = INT32_MIN;

// The NA double (bits 0xFFF8000000000000); every NaN and infinity counts as NA.
inline double na_double() { return std::bit_cast<double>(uint64_t{0xFFF8000000000000ull}); }
inline bool is_na(double x) {
  return (std::bit_cast<uint64_t>(x) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

// A date and time of day. day < 0 with ms >= 0 is a time-only value (an undated observation
// number); (-1, -1) is the missing date.
struct CalDate {
  int32_t day = -1;
  int32_t ms = -1;
  friend bool operator==(const CalDate&, const CalDate&) = default;
};

inline constexpr CalDate kMissingDate{-1, -1};
inline bool day_in_range(int64_t day) { return day >= 0 && day <= kMaxDay; }
// The failure path of the conversions: d becomes the missing date and false is returned.
inline bool fail_date(CalDate& d) {
  d = kMissingDate;
  return false;
}
// Stores a day computed in 64 bits, failing outside the calendar.
inline bool store_day(CalDate& d, int64_t day) {
  if (!day_in_range(day)) return fail_date(d);
  d.day = static_cast<int32_t>(day);
  return true;
}

// Floor division and remainder for b > 0: remainder in 0..b-1.
struct DivMod { int64_t quot; int64_t rem; };
inline DivMod floor_divmod(int64_t a, int64_t b) {
  int64_t q = a / b, r = a % b;
  if (r < 0) { r += b; --q; }
  return {q, r};
}

// The time-only pair of observation number n >= 0, and its inverse.
inline CalDate undated_pair(int64_t n) {
  return CalDate{static_cast<int32_t>(-1 - n / kMsPerDay), static_cast<int32_t>(n % kMsPerDay)};
}
inline int64_t undated_number(const CalDate& d) {
  return (-static_cast<int64_t>(d.day) - 1) * kMsPerDay + d.ms;
}

bool is_leap_year(int year);
int days_in_year(int year);
int days_in_month(int year, int month);             // 28..31; 0 for a month outside 1..12
// First day of year (1-based) of each month and of the next year, by the year's kind.
const int* month_starts(int year);

// Years below 100 become 2000 + y below the pivot, 1900 + y from it; kNoWindow or year >= 100:
// unchanged.
int window_year(int year, int pivot);

void year_and_day_of_year(int day, int& year, int& day_of_year);
void month_and_day(int year, int day_of_year, int& month, int& day_of_month);
void date_ymd(int day, int& year, int& month, int& day_of_month);
inline int weekday_of(int day) { return static_cast<int>(floor_divmod(day, 7).rem) + 1; }
inline int fortnight_day(int day) { return static_cast<int>(floor_divmod(int64_t{day} + 7, 14).rem) + 1; }

// Day number of a year (1..9999) and day of year (1..365/366), or -1.
int date_from_ydoy(int year, int day_of_year);
// Day of year of a date; a day beyond the month's end gives the month's last day and false;
// parts out of range give -1 and false.
bool day_of_year_from_ymd(int& day_of_year, int year, int month, int day_of_month);
// Sets out.day (ms untouched) from year, month, day; a year below 100 is windowed by pivot.
// A clipped day (31 April -> 30 April) is stored but gives false; parts out of range give the
// missing date and false.
bool date_from_ymd(CalDate& out, int year, int month, int day_of_month, int pivot);

void iso_week_of(int day, int& iso_year, int& week);
void iso_week_date_of(int day, int& iso_year, int& week, int& weekday);
void simple_week_of(int day, int& year, int& week, int& weekday);
bool year_has_53_iso_weeks(int year);
bool date_from_iso_week(CalDate& out, int year, int week);
bool date_from_iso_week_date(CalDate& out, int year, int week, int weekday);
// The n-th occurrence of the weekday in the year (n <= 0 reaches back before 1 January).
bool date_from_week(CalDate& out, int year, int n, int weekday);

// Business-day number within the year (Monday-Friday days up to and including the date); a
// Saturday or Sunday gets the number of the following Monday.
int business_day_of(int day_of_year, int weekday);
bool date_from_business_day(CalDate& out, int year, int n);

bool hms_to_ms(int& ms, int hour, int minute, int second, int milliseconds);
bool ms_to_hms(int ms, int& hour, int& minute, int& second);
// Shifts by whole seconds (|seconds| < 86400), carrying into or borrowing from the day.
void add_seconds(CalDate& d, int seconds);
// Milliseconds from first to second; NA when either day is negative.
double ms_between(const CalDate& first, const CalDate& second);

const char* month_name(int month);                  // "" outside 1..12
const char* weekday_name(int weekday);              // "" outside 1..7
const char* ordinal_suffix(int n);                  // "st", "nd", "rd", "th"
// A month (weekday) name of at least three letters, any case, possibly abbreviated; the letter
// run must end with the name. Returns 1..12 (1..7) and the characters used, or -1.
int parse_month_name(const char* text, int length, int& used);
int parse_weekday_name(const char* text, int length, int& used);
// "Mon-Fri", "1-5", "Tue": first and last weekday; false (both -1) when it does not read.
bool parse_weekday_range(const char* text, int length, int& first, int& last, int& used);
// At most max_digits decimal digits: the value, and the count read (0 when none).
int parse_digits(const char* text, int length, int max_digits, int& value);
int parse_week_number(const char* text, int length, int& used);   // 1..52 or -1

// Copies n characters with case flags: 1 upper, 2 lower, 4 first upper and the rest lower.
void copy_with_case(char* dst, const char* src, int n, int flags);
inline constexpr int kPadZero = 16;
// Right-aligned decimal digits of value >= 0, padded to width with '0' (flag kPadZero) or
// blanks; returns the characters written, 0 when the buffer is too short (nothing written).
int format_uint(char* buffer, int length, int64_t value, int width, int flags);

inline bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace tabrix::cal
