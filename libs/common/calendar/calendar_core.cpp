/*
 * Converts between day numbers and calendar forms: year, month and day, day of year, ISO weeks,
 * weekdays and business days. Day 0 is 0001-01-01, a Monday, and weekdays run from 1 for Monday to
 * 7. The day of the year is the hinge: conversions in both directions pass through it and the
 * month start tables. Functions that build a date report failure by their return value and mostly
 * set the missing date, though an overlong day of month is cut back instead. Text helpers at the
 * end read and write names and numbers within given lengths, without a closing NUL.
 */
#include "libs/common/calendar/calendar_core.h"

#include <cstring>

#include "libs/common/text/text_helpers.h"

namespace tabrix::cal {
namespace {

// Day of the year on which each month starts. The thirteenth entry is the day after the year ends,
// so a month's length is the difference of neighbours, December included.
constexpr int kCommonStarts[13] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
constexpr int kLeapStarts[13] = {1, 32, 61, 92, 122, 153, 183, 214, 245, 275, 306, 336, 367};
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
constexpr const char* kWeekdayNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};

bool valid_year(int year) { return year >= 1 && year <= 9999; }

// Matches an abbreviated or full name (at least three letters) at the start of text.
int parse_name(const char* text, int length, const char* const* names, int count, int& used) {
  used = 0;
  if (length < 3 || !is_alpha(text[0]) || !is_alpha(text[1]) || !is_alpha(text[2])) return -1;
  for (int i = 0; i < count; ++i) {
    const char* name = names[i];
    // Three letters already single out one name in each table, so a mismatch further on can fail
    // at once without trying other names. Table names are lower case after the first letter, which
    // is why that one alone is lowered.
    if (common::char_lower(text[0]) != common::char_lower(name[0]) || common::char_lower(text[1]) != name[1] ||
        common::char_lower(text[2]) != name[2])
      continue;
    int n = 3;
    int name_len = static_cast<int>(std::strlen(name));
    while (n < length && n < name_len && is_alpha(text[n]) && common::char_lower(text[n]) == name[n]) ++n;
    // "Marc" is taken as March with 4 characters used, while "Marx" fails because a letter follows
    // the matched part.
    if (n < length && is_alpha(text[n])) return -1;  // the letters go on beyond the name
    used = n;
    return i + 1;
  }
  return -1;
}

// One item of a weekday range: a digit 1..7 or a weekday name.
int parse_weekday_item(const char* text, int length, int& used) {
  used = 0;
  if (length >= 1 && is_digit(text[0])) {
    // A second digit means a longer number, so "12" is not read as day 1.
    if (length >= 2 && is_digit(text[1])) return -1;
    int d = text[0] - '0';
    if (d < 1 || d > 7) return -1;
    used = 1;
    return d;
  }
  return parse_weekday_name(text, length, used);
}

}  // namespace

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int days_in_year(int year) { return is_leap_year(year) ? 366 : 365; }
const int* month_starts(int year) { return is_leap_year(year) ? kLeapStarts : kCommonStarts; }

int days_in_month(int year, int month) {
  if (month < 1 || month > 12) return 0;
  const int* s = month_starts(year);
  return s[month] - s[month - 1];
}

int window_year(int year, int pivot) {
  if (pivot == kNoWindow || year < 0 || year >= 100) return year;
  // With a pivot of 30, 29 becomes 2029 and 30 becomes 1930.
  return year < pivot ? 2000 + year : 1900 + year;
}

void year_and_day_of_year(int day, int& year, int& day_of_year) {
  // Peels off cycles of 400, 100 and 4 years, which last 146097, 36524 and 1461 days. Floor
  // division keeps the remainder non-negative for days before day 0.
  DivMod d400 = floor_divmod(day, 146097);
  int64_t r = d400.rem;
  int64_t c = r / 36524;
  // The last day of a 400-year cycle would open a fifth century, and the last day of a leap year a
  // fifth year below; both are held at 3. Day 146096 thus gives century 3, group 24 and year index
  // 3, which is day 366 of year 400.
  if (c > 3) c = 3;
  r -= c * 36524;
  int64_t q4 = r / 1461, r4 = r % 1461;
  int64_t y1 = r4 / 365;
  if (y1 > 3) y1 = 3;
  year = static_cast<int>((d400.quot * 100 + c * 25 + q4) * 4 + 1 + y1);
  day_of_year = static_cast<int>(r4 - y1 * 365 + 1);
}

void month_and_day(int year, int day_of_year, int& month, int& day_of_month) {
  const int* s = month_starts(year);
  int m = 1;
  while (m < 12 && s[m] <= day_of_year) ++m;
  month = m;
  day_of_month = day_of_year - s[m - 1] + 1;
}

void date_ymd(int day, int& year, int& month, int& day_of_month) {
  int doy;
  year_and_day_of_year(day, year, doy);
  month_and_day(year, doy, month, day_of_month);
}

int date_from_ydoy(int year, int day_of_year) {
  if (!valid_year(year) || day_of_year < 1 || day_of_year > days_in_year(year)) return -1;
  // y counts the complete years before this one and d those since the last full century. For 1
  // January 2024, y is 2023 and d is 23: 23 * 365 + 1 + 5 * 146097 + 0 + 5 - 1 = 738885. The final
  // -1 makes the first day 0.
  int y = year - 1, d = (y % 400) % 100;
  return d * 365 + day_of_year + (y / 400) * 146097 + ((y % 400) / 100) * 36524 + d / 4 - 1;
}

bool day_of_year_from_ymd(int& day_of_year, int year, int month, int day_of_month) {
  if (!valid_year(year) || month < 1 || month > 12 || day_of_month < 1 || day_of_month > 31) {
    day_of_year = -1;
    return false;
  }
  const int* s = month_starts(year);
  int doy = s[month - 1] - 1 + day_of_month;
  // A day up to 31 that the month lacks is cut back to the month's last day, but still returns
  // false. For 31 April doy is 121, the start of May, so 120 is stored.
  if (doy >= s[month]) {
    day_of_year = s[month] - 1;
    return false;
  }
  day_of_year = doy;
  return true;
}

bool date_from_ymd(CalDate& out, int year, int month, int day_of_month, int pivot) {
  year = window_year(year, pivot);
  int doy;
  bool ok = day_of_year_from_ymd(doy, year, month, day_of_month);
  // Only a negative day of year means no date at all. A cut-back day still fills out.day while the
  // function returns false, so callers can choose to accept 30 April for 31 April.
  if (doy < 0) {
    out = kMissingDate;
    return false;
  }
  out.day = date_from_ydoy(year, doy);
  return ok;
}

bool year_has_53_iso_weeks(int year) {
  // A year has 53 ISO weeks when it starts on a Thursday, or on a Wednesday in a leap year, since
  // then it holds 53 Thursdays.
  int w = weekday_of(date_from_ydoy(year, 1));
  return w == 4 || (w == 3 && is_leap_year(year));
}

namespace {
// The Monday of ISO week 1 of a year (may lie in the year before; negative for year 1 never,
// since 0001-01-01 is a Monday).
int64_t iso_week1_monday(int year) {
  int64_t j = date_from_ydoy(year, 1);
  int w = weekday_of(static_cast<int>(j));
  if (w == 1) return j;
  // Week 1 is the one holding the year's first Thursday. A year starting on Friday (5) has its
  // Monday 3 days later, on 4 January; one starting on Wednesday (3) has it 2 days earlier.
  if (w > 4) return j + 8 - w;
  return j + 1 - w;
}
}  // namespace

void iso_week_of(int day, int& iso_year, int& week) {
  int year, doy;
  year_and_day_of_year(day, year, doy);
  int64_t m = iso_week1_monday(year);
  // Days before week 1 belong to the last week of the year before: 1 January 2021 is in week 53 of
  // 2020.
  if (day < m) {
    iso_year = year - 1;
    week = year_has_53_iso_weeks(year - 1) ? 53 : 52;
    return;
  }
  int64_t diff = day - m;
  // After 52 full weeks the day is in week 53 if the year has one, otherwise in week 1 of the
  // next: 30 December 2024 is in week 1 of 2025.
  if (diff >= 364) {
    if (year_has_53_iso_weeks(year)) {
      iso_year = year;
      week = 53;
    } else {
      iso_year = year + 1;
      week = 1;
    }
    return;
  }
  iso_year = year;
  week = static_cast<int>(diff / 7 + 1);
}

void iso_week_date_of(int day, int& iso_year, int& week, int& weekday) {
  iso_week_of(day, iso_year, week);
  weekday = weekday_of(day);
}

void simple_week_of(int day, int& year, int& week, int& weekday) {
  int doy;
  year_and_day_of_year(day, year, doy);
  // Weeks are counted in sevens from 1 January, whatever its weekday: day 7 is in week 1, day 8 in
  // week 2 and day 365 in week 53.
  week = (doy - 1) / 7 + 1;
  weekday = weekday_of(day);
}

bool date_from_iso_week(CalDate& out, int year, int week) {
  if (!valid_year(year) || week < 1 || week > (year_has_53_iso_weeks(year) ? 53 : 52)) {
    out = kMissingDate;
    return false;
  }
  int64_t d = iso_week1_monday(year) + 7 * int64_t{week - 1};
  if (!day_in_range(d)) {
    out = kMissingDate;
    return false;
  }
  out.day = static_cast<int32_t>(d);
  return true;
}

bool date_from_iso_week_date(CalDate& out, int year, int week, int weekday) {
  if (weekday < 1 || weekday > 7 || !date_from_iso_week(out, year, week)) {
    out = kMissingDate;
    return false;
  }
  int64_t d = int64_t{out.day} + weekday - 1;
  // Checked again because the Monday can be in range while a later day of the same week is not.
  if (!day_in_range(d)) {
    out = kMissingDate;
    return false;
  }
  out.day = static_cast<int32_t>(d);
  return true;
}

bool date_from_week(CalDate& out, int year, int n, int weekday) {
  if (!valid_year(year) || weekday < 1 || weekday > 7) {
    out = kMissingDate;
    return false;
  }
  int64_t j = date_from_ydoy(year, 1);
  int w = weekday_of(static_cast<int>(j));
  // The first such weekday on or after 1 January. If the year starts on Wednesday (3), the first
  // Monday is 5 days later, on 6 January.
  int64_t first = weekday >= w ? j + weekday - w : j + 7 + weekday - w;
  int64_t d = first + 7 * (int64_t{n} - 1);
  if (d - j >= days_in_year(year) || !day_in_range(d)) {
    out = kMissingDate;
    return false;
  }
  out.day = static_cast<int32_t>(d);
  return true;
}

// Whole weeks give five business days each, and the loop steps back through the remaining days to
// 1 January. For day 10, a Wednesday, that is 5 plus Wednesday, Tuesday and Monday, so 8. A
// weekend day takes the number of the business day that follows it.
int business_day_of(int day_of_year, int weekday) {
  int full_weeks = (day_of_year - 1) / 7, rest = (day_of_year - 1) % 7;
  int count = 5 * full_weeks;
  for (int i = 0; i <= rest; ++i) {
    int w = static_cast<int>(floor_divmod(weekday - 1 - i, 7).rem) + 1;
    if (w <= 5) ++count;
  }
  return weekday > 5 ? count + 1 : count;
}

bool date_from_business_day(CalDate& out, int year, int n) {
  if (!valid_year(year) || n < 1) {
    out = kMissingDate;
    return false;
  }
  int j = date_from_ydoy(year, 1);
  int w = weekday_of(j);
  // A year starting on a weekend has its first business day on the next Monday; skip is 2 for a
  // Saturday and 1 for a Sunday.
  int skip = w <= 5 ? 0 : 8 - w;
  int w1 = w <= 5 ? w : 1;
  // Adds two days for each weekend crossed. In a year starting on Wednesday, n = 4 crosses (4 + 3
  // - 2) / 5 = 1 weekend, so it is the 6th of January.
  int64_t n1 = n + ((int64_t{n} + w1 - 2) / 5) * 2;
  if (skip + n1 > days_in_year(year)) {
    out = kMissingDate;
    return false;
  }
  out.day = static_cast<int32_t>(j + skip + n1 - 1);
  return true;
}

bool hms_to_ms(int& ms, int hour, int minute, int second, int milliseconds) {
  // The casts turn negative values into large ones, so one comparison checks both ends of each
  // range.
  if (static_cast<unsigned>(hour) > 23 || static_cast<unsigned>(minute) > 59 ||
      static_cast<unsigned>(second) > 59 || static_cast<unsigned>(milliseconds) > 999) {
    ms = 0;
    return false;
  }
  ms = hour * kMsPerHour + minute * kMsPerMinute + second * kMsPerSecond + milliseconds;
  return true;
}

bool ms_to_hms(int ms, int& hour, int& minute, int& second) {
  if (ms < 0 || ms >= kMsPerDay) {
    hour = minute = second = 0;
    return false;
  }
  hour = ms / kMsPerHour;
  minute = (ms / kMsPerMinute) % 60;
  second = (ms / kMsPerSecond) % 60;
  return true;
}

// Carries at most one day, so seconds must not exceed a day in either direction for ms to stay
// within the day.
void add_seconds(CalDate& d, int seconds) {
  int64_t ms = int64_t{d.ms} + int64_t{seconds} * 1000;
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    ++d.day;
  } else if (ms < 0) {
    ms += kMsPerDay;
    --d.day;
  }
  d.ms = static_cast<int32_t>(ms);
}

double ms_between(const CalDate& first, const CalDate& second) {
  // A missing date on either side gives a missing result. Otherwise the sign is positive when
  // second is the later one.
  if (first.day < 0 || second.day < 0) return na_double();
  return (static_cast<double>(second.day) - first.day) * kMsPerDay + (second.ms - first.ms);
}

const char* month_name(int month) { return month >= 1 && month <= 12 ? kMonthNames[month - 1] : ""; }
const char* weekday_name(int weekday) { return weekday >= 1 && weekday <= 7 ? kWeekdayNames[weekday - 1] : ""; }

const char* ordinal_suffix(int n) {
  static constexpr const char* kSuffix[10] = {"th", "st", "nd", "rd", "th", "th", "th", "th", "th", "th"};
  if (n < 0) n = -n;
  // 10 to 19 take "th" in every hundred, so 112 gives "112th" although 2 alone gives "nd".
  if (n % 100 >= 10 && n % 100 <= 19) return "th";
  return kSuffix[n % 10];
}

int parse_month_name(const char* text, int length, int& used) {
  return parse_name(text, length, kMonthNames, 12, used);
}
int parse_weekday_name(const char* text, int length, int& used) {
  return parse_name(text, length, kWeekdayNames, 7, used);
}

// Accepts one day or two separated by a dash or blanks, as in "1-5" or "Mon Fri". The order of the
// two is not checked, so first may be greater than last.
bool parse_weekday_range(const char* text, int length, int& first, int& last, int& used) {
  first = last = -1;
  used = 0;
  int i = 0;
  while (i < length && text[i] == ' ') ++i;
  int n;
  int a = parse_weekday_item(text + i, length - i, n);
  if (a < 0) return false;
  i += n;
  int after_first = i;
  while (i < length && text[i] == ' ') ++i;
  bool dash = i < length && text[i] == '-';
  if (dash) ++i;
  while (i < length && text[i] == ' ') ++i;
  if (i >= length || text[i] == 0) {
    // A dash promises a second day, so "Mon-" fails.
    if (dash) return false;
    first = last = a;
    used = i;
    return true;
  }
  if (i == after_first) return false;  // two items written together
  int b = parse_weekday_item(text + i, length - i, n);
  if (b < 0) {
    if (dash) return false;
    first = last = a;  // a single day followed by other text
    // In "Mon 9:00" the 9 is no weekday, so Monday stands alone and used is 3, leaving the blank
    // and the time to the caller.
    used = after_first;
    return true;
  }
  first = a;
  last = b;
  used = i + n;
  return true;
}

int parse_digits(const char* text, int length, int max_digits, int& value) {
  value = 0;
  int n = 0;
  while (n < length && n < max_digits && is_digit(text[n])) value = value * 10 + (text[n++] - '0');
  return n;
}

int parse_week_number(const char* text, int length, int& used) {
  int v;
  used = parse_digits(text, length, 2, v);
  if (used == 0 || v < 1 || v > 52) {
    used = 0;
    return -1;
  }
  return v;
}

// Flag 1 raises all letters, 2 lowers them and 4 raises the first and lowers the rest; other
// values copy unchanged.
void copy_with_case(char* dst, const char* src, int n, int flags) {
  for (int i = 0; i < n; ++i) {
    char c = src[i];
    if (flags == 1) c = common::char_upper(c);
    else if (flags == 2) c = common::char_lower(c);
    else if (flags == 4) c = i == 0 ? common::char_upper(c) : common::char_lower(c);
    dst[i] = c;
  }
}

int format_uint(char* buffer, int length, int64_t value, int width, int flags) {
  if (value < 0) return 0;
  char digits[24];
  int n = 0;
  // Digits come out lowest first and are reversed on writing. Testing at the end of the loop makes
  // zero produce "0".
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  int total = n > width ? n : width;
  // A number that does not fit returns 0 with nothing written, never a cut-off number. Otherwise 7
  // at width 2 with kPadZero gives "07".
  if (total > length) return 0;
  char pad = (flags & kPadZero) ? '0' : ' ';
  int k = 0;
  for (; k < total - n; ++k) buffer[k] = pad;
  while (n > 0) buffer[k++] = digits[--n];
  return total;
}

}  // namespace tabrix::cal
