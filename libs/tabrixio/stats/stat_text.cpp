/*
 * Cleans fixed-width text, builds names and lists, and converts dates to and from day or second
 * counts. The functions keep no state between calls. Day numbers come from the calendar core,
 * while the epoch pair uses the C library and the local time zone. Several functions report
 * unusable input through their result, so callers have to test for it.
 */
#include "libs/tabrixio/stats/stat_text.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "libs/common/calendar/calendar_core.h"

namespace tabrix::io {

std::string trim_right_blanks(const std::string& s) {
  size_t b = s.size();
  while (b > 0 && (s[b - 1] == ' ' || s[b - 1] == '\0')) --b;
  return s.substr(0, b);
}

std::string field_text(const char* bytes, size_t width) {
  // A completely filled field has no NUL, so the search is bounded by width.
  return width == 0 ? std::string() : std::string(bytes, strnlen(bytes, width));
}

bool floor_to_int32(double v, int32_t& out) {
  const double f = std::floor(v);
  // The comparison is negated so that NaN, which fails both tests, is rejected too. On failure out
  // keeps its old value. Since floor rounds down, -2.5 gives -3.
  if (!(f >= INT32_MIN && f <= INT32_MAX)) return false;
  out = static_cast<int32_t>(f);
  return true;
}

std::string join_names(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

std::string label_table_name(int32_t index) { return "label" + std::to_string(index + 1); }

int64_t day_number(int64_t year, int64_t month, int64_t day) {
  // Months beyond 12 carry into the year, so period arithmetic can pass raw month counts.
  const int64_t m0 = month - 1;
  // Month 14 of 2020 gives m0 = 13 and becomes February 2021. Month 0 gives m0 = -1 and becomes
  // December of the year before.
  year += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  month = m0 - 12 * (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12)) + 1;
  // The range is tested after the carry, since the carry can move the year across either limit.
  if (year < 1 || year > 9999) return -1;
  const int first = cal::date_from_ydoy(static_cast<int>(year), 1);
  if (first < 0) return -1;
  return first + cal::month_starts(static_cast<int>(year))[month - 1] - 1 + (day - 1);
}

void civil_of_day(int32_t day, int& year, int& month, int& day_of_month) { cal::date_ymd(day, year, month, day_of_month); }

int64_t local_to_epoch(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value lets mktime decide whether daylight saving applies at that local time.
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t));
}

void epoch_to_local(int64_t seconds, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  const std::time_t s = seconds == -1 ? std::time(nullptr) : static_cast<std::time_t>(seconds);
  std::tm t{};
  localtime_r(&s, &t);
  year = t.tm_year + 1900;
  month = t.tm_mon + 1;
  day = t.tm_mday;
  hour = t.tm_hour;
  minute = t.tm_min;
  second = t.tm_sec;
}

namespace {
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

const char* month_abbreviation(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : ""; }

// Compares just the first three letters, so "January" also gives 1. The test of text[i] stops at
// the terminator of a shorter string.
int month_from_abbreviation(const char* text) {
  for (int m = 0; m < 12; ++m) {
    bool same = true;
    for (int i = 0; i < 3 && same; ++i)
      same = text[i] && std::tolower(static_cast<unsigned char>(text[i])) == std::tolower(static_cast<unsigned char>(kMonths[m][i]));
    if (same) return m + 1;
  }
  return 0;
}

}  // namespace tabrix::io
