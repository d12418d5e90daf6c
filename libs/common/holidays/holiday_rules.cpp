/*
 * Reads short rule texts and turns them into day numbers for a given year. holiday_name_parse
 * splits a text into a rule or feast code, an observed flag and an offset; holiday_date_parse then
 * finds the day, by weekday arithmetic for month rules or by a feast calculation, and applies flag
 * and offset. holiday_range_parse runs that once or twice over one text. No state is kept between
 * calls, and parsers share one convention: a null used pointer demands that the whole text is
 * consumed.
 */
#include "libs/common/holidays/holiday_rules.h"

#include <cstring>

#include "libs/common/calendar/calendar_core.h"
#include "libs/common/calendar/date_text.h"
#include "libs/common/text/text_helpers.h"

namespace tabrix::cal {

namespace {

int text_length(const char* text, int length) {
  return length < 0 ? static_cast<int>(std::strlen(text)) : length;
}
int skip_blanks(const char* text, int length, int i) {
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i;
}
// A NUL before length also ends the text.
bool only_blanks_from(const char* text, int length, int i) {
  i = skip_blanks(text, length, i);
  return i >= length || text[i] == 0;
}
// Only the text is lowered, so word must be given in lower case. A match is a prefix match; what
// follows the word is left to the caller.
bool starts_with_word(const char* text, int length, const char* word) {
  int n = static_cast<int>(std::strlen(word));
  if (length < n) return false;
  for (int k = 0; k < n; ++k)
    if (common::char_lower(text[k]) != word[k]) return false;
  return true;
}

// The rule matters for kFeastDateRule; the computed feasts leave it at its default, month -1.
struct Keyword {
  const char* word;
  int code;
  DateRule rule;
};
// Longer words first so that "easterlegacy" and "thanksgiving" are not read as their prefixes.
constexpr Keyword kKeywords[] = {
    {"christmas", kFeastDateRule, {12, 0, 25}},
    {"cny", kFeastChineseNewYear, {}},
    {"easterlegacy", kFeastEasterLegacy, {}},
    {"easter", kFeastEaster, {}},
    {"ortheaster", kFeastOrthodoxEaster, {}},
    {"thanksgiving", kFeastDateRule, {11, 4, 4}},
    {"thanks", kFeastDateRule, {11, 4, 4}},
};

// A signed whole number after optional blanks; characters read, 0 when none.
int parse_signed(const char* text, int length, int& value) {
  int i = skip_blanks(text, length, 0);
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int start = i;
  // The loop stops once v has nine significant digits, so v stays below 10^9 and fits an int. A
  // tenth digit is left unread, and the caller then misses its closing parenthesis.
  int64_t v = 0;
  while (i < length && is_digit(text[i]) && v < 100000000) v = v * 10 + (text[i++] - '0');
  if (i == start) return 0;
  value = static_cast<int>(negative ? -v : v);
  return i;
}

}  // namespace

// Reads month, optional sign, number and optional weekday: "May-1Mon" gives month 5, n -1, weekday
// 1. The rule is reset first and filled last, so a failure leaves month -1.
bool month_day_rule_parse(DateRule& rule, const char* text, int length, int* used) {
  length = text_length(text, length);
  rule = DateRule{};
  int i = skip_blanks(text, length, 0);
  int n_used = 0;
  int month = parse_month_name(text + i, length - i, n_used);
  if (month < 1) return false;
  i += n_used;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int number = 0;
  int digits = parse_digits(text + i, length - i, 2, number);
  if (digits == 0) return false;
  i += digits;
  int weekday = 0;
  // A letter directly after the number must begin a weekday name, otherwise the whole rule fails,
  // even when the caller accepts trailing text.
  if (i < length && is_alpha(text[i])) {
    weekday = parse_weekday_name(text + i, length - i, n_used);
    if (weekday < 1) return false;
    i += n_used;
  }
  if (used) *used = i;
  else if (!only_blanks_from(text, length, i)) return false;
  rule.month = month;
  rule.weekday = weekday;
  // The sign counts occurrences from the month's end, which has no meaning for a fixed day:
  // "Dec-25" gives n 25.
  rule.n = weekday != 0 && negative ? -number : number;
  return true;
}

// Tries a month rule first, then the keywords. The "~" must stand before the "(n)", both without a
// blank in front. With a null offset a "(" is not consumed, so it counts as trailing text.
int holiday_name_parse(DateRule& rule, int& flags, int* offset, const char* text, int length,
                       int* used) {
  length = text_length(text, length);
  flags = 0;
  if (offset) *offset = 0;
  int i = skip_blanks(text, length, 0);
  int code = kFeastNone;
  int n_used = 0;
  if (month_day_rule_parse(rule, text + i, length - i, &n_used)) {
    code = kFeastDateRule;
    i += n_used;
  } else {
    for (const Keyword& k : kKeywords) {
      if (!starts_with_word(text + i, length - i, k.word)) continue;
      code = k.code;
      rule = k.rule;
      i += static_cast<int>(std::strlen(k.word));
      break;
    }
    if (code == kFeastNone) {
      rule = DateRule{};
      return kFeastNone;
    }
  }
  if (i < length && text[i] == '~') {
    flags |= kRuleObserved;
    ++i;
  }
  if (offset && i < length && text[i] == '(') {
    int value = 0;
    int n = parse_signed(text + i + 1, length - i - 1, value);
    // Once a "(" is seen it must be complete: "easter(2" fails instead of reading as "easter" with
    // a rest.
    if (n == 0) return kFeastNone;
    // In "easter(-2)" i is 6 and n is 2, so j lands on the ")" at 9 and reading goes on at 10.
    int j = skip_blanks(text, length, i + 1 + n);
    if (j >= length || text[j] != ')') return kFeastNone;
    *offset = value;
    i = j + 1;
  }
  if (used) *used = i;
  else if (!only_blanks_from(text, length, i)) return kFeastNone;
  return code;
}

bool nth_weekday_of_month(int& day, int year, int month, int weekday, int n) {
  day = -1;
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  int64_t result;
  if (weekday == 0) {
    if (n < 1 || n > days_in_month(year, month)) return false;
    int doy = 0;
    if (!day_of_year_from_ymd(doy, year, month, n)) return false;
    result = date_from_ydoy(year, doy);
  } else if (weekday >= 1 && weekday <= 7 && n >= 1) {
    // month_starts gives days of the year, which date_from_ydoy turns into a day number.
    int first = date_from_ydoy(year, month_starts(year)[month - 1]);
    int f = weekday_of(first);
    // Steps from the 1st to the first wanted weekday, then on by whole weeks. Nov4Thu 2024: the
    // 1st is a Friday (f = 5), so the shift is 4 - 5 + 21 + 7 = 27 days, November 28.
    result = int64_t{first} + weekday - f + 7 * int64_t{n - 1} + (weekday < f ? 7 : 0);
  } else if (weekday >= 1 && weekday <= 7 && n < 0) {
    // December 9999 has no following year to ask for, so the day after the calendar's last one
    // stands in.
    int next = month == 12 ? (year == 9999 ? kMaxDay + 1 : date_from_ydoy(year + 1, 1))
                           : date_from_ydoy(year, month_starts(year)[month]);
    int last = next - 1;
    int g = weekday_of(last);
    // The mirror image, counted back from the last day. May-1Mon 2024: May 31 is a Friday (g = 5),
    // so 4 days back is May 27.
    result = int64_t{last} - (g - weekday) + 7 * int64_t{n + 1} - (g < weekday ? 7 : 0);
  } else {
    return false;
  }
  // A large n can leave the calendar; the 64-bit sum makes that visible here instead of
  // overflowing.
  if (result < 0 || result > kMaxDay) return false;
  day = static_cast<int>(result);
  return true;
}

bool nth_weekday_of_month(int& day, int year, const DateRule& rule) {
  return nth_weekday_of_month(day, year, rule.month, rule.weekday, rule.n);
}

// h counts the days from March 21 to the full moon, l + 1 those from there to Easter Sunday, and m
// takes back a week in rare cases. For 2024: a = 10, c = 20, h = 4, l = 5, m = 0, so month = 99 /
// 25 = 3 and dom = 127 % 32 = 31.
int easter_day(int year) {
  if (year < 1 || year > 9999) return -1;
  int a = year % 19, c = year / 100;
  int h = (19 * a + c - c / 4 - (8 * c + 13) / 25 + 15) % 30;
  int i = (year % 100) / 4, k = (year % 100) % 4;
  int l = (32 + 2 * (c % 4) + 2 * i - h - k) % 7;
  int m = (a + 11 * h + 19 * l) / 433;
  int month = (h + l - 7 * m + 90) / 25;
  int dom = (h + l - 7 * m + 33 * month + 19) % 32;
  int day = -1;
  if (!nth_weekday_of_month(day, year, month, 0, dom) || day >= kMaxDay) return -1;
  return day;
}

int easter_legacy_day(int year) {
  static constexpr int kFullMoon[19] = {27, 45, 34, 23, 42, 31, 49, 39, 28, 47,
                                        36, 25, 44, 33, 22, 41, 30, 48, 38};
  if (year < 1 || year > 9999) return -1;
  // The entries are days counted from March 1, so values over 31 fall in April. For 2024 the index
  // is 2025 % 19 = 11 and the entry 25: March 25, a Monday, which leads to Sunday March 31.
  int t = kFullMoon[(year + 1) % 19];
  int moon = -1;
  if (!nth_weekday_of_month(moon, year, t <= 31 ? 3 : 4, 0, t <= 31 ? t : t - 31)) return -1;
  int w = weekday_of(moon);  // 7 = Sunday: a full moon on a Sunday moves a full week
  int64_t day = int64_t{moon} + (7 - w) + (w == 7 ? 7 : 0);
  return day >= kMaxDay ? -1 : static_cast<int>(day);
}

int orthodox_easter_day(int year) {
  if (year < 1 || year > 9999) return -1;
  int b = year % 19;
  int c = (19 * b + 15) % 30;
  // c is at most 29, so the 34 keeps the sum positive and e within 0 to 6. For 2024: c = 25, e =
  // 6, t = 145, giving Julian April 22, and 13 days later May 5.
  int e = (2 * (year % 4) + 4 * (year % 7) - c + 34) % 7;
  int t = c + e + 114;
  int day = -1;
  if (!nth_weekday_of_month(day, year, t / 31, 0, t % 31 + 1)) return -1;
  // The Julian calendar runs 13 days behind the Gregorian from 1900 to 2099.
  if (year >= 1900) day += 13;
  return day >= kMaxDay ? -1 : day;
}

// Handles the computed feasts only; kFeastDateRule ends in the default case, since its day depends
// on a DateRule.
bool holiday_day(int& day, int code, int year) {
  switch (code) {
    case kFeastEaster: day = easter_day(year); break;
    case kFeastChineseNewYear: day = chinese_new_year_day(year); break;
    case kFeastEasterLegacy: day = easter_legacy_day(year); break;
    case kFeastOrthodoxEaster: day = orthodox_easter_day(year); break;
    default: day = -1; break;
  }
  return day >= 0;
}

// Even when this returns false, used may have been set: the text can read well while the year has
// no such day, as with "cny" in 1600.
bool holiday_date_parse(int& day, int year, const char* text, int length, int* used) {
  day = -1;
  DateRule rule;
  int flags = 0, offset = 0;
  int code = holiday_name_parse(rule, flags, &offset, text, length, used);
  if (code == kFeastNone) return false;
  int d = -1;
  bool ok = code == kFeastDateRule ? nth_weekday_of_month(d, year, rule) : holiday_day(d, code, year);
  if (!ok) return false;
  // The weekend move comes before the offset, so the offset counts from the observed day, and its
  // result is not moved again.
  if (flags & kRuleObserved) {
    int w = weekday_of(d);
    if (w == 6) d -= 1;
    else if (w == 7) d += 1;
  }
  int64_t shifted = int64_t{d} + offset;
  if (shifted < 0 || shifted > kMaxDay) return false;
  day = static_cast<int>(shifted);
  return true;
}

bool holiday_range_parse(int& first, int& last, int year, const char* text, int length, int* used) {
  length = text_length(text, length);
  first = last = -1;
  int n = 0;
  if (!holiday_date_parse(first, year, text, length, &n)) return false;
  int i = skip_blanks(text, length, n);
  int second = -1, m = 0;
  // i > n demands a blank between the rules. If the second does not read, the blanks are given
  // back and the first rule stands alone, so "Dec24 junk" fails only when used is null.
  if (i > n && i < length && holiday_date_parse(second, year, text + i, length - i, &m)) {
    last = second;
    i += m;
  } else {
    last = first;
    i = n;
  }
  if (used) *used = i;
  else if (!only_blanks_from(text, length, i)) {
    first = last = -1;
    return false;
  }
  return true;
}

bool month_day_rule_to_text(char* buffer, int size, int* written, const DateRule& rule, int flags,
                            bool with_count) {
  if (rule.month < 1 || rule.month > 12 || rule.weekday < 0 || rule.weekday > 7) return false;
  // The longest text is 3 + 11 + 3 + 1 + 13 = 31 characters, so 48 is enough. Building it here
  // keeps buffer untouched when it does not fit.
  char text[48];
  int k = 0;
  std::memcpy(text, month_name(rule.month), 3);
  k = 3;
  auto put_int = [&](int v) {
    if (v < 0) { text[k++] = '-'; v = -v; }
    k += format_uint(text + k, static_cast<int>(sizeof text) - k, v, 0, 0);
  };
  put_int(rule.n);
  if (rule.weekday != 0) {
    std::memcpy(text + k, weekday_name(rule.weekday), 3);
    k += 3;
  }
  if (flags & kRuleObserved) text[k++] = '~';
  if (with_count) {
    text[k++] = '(';
    put_int(rule.n);
    text[k++] = ')';
  }
  // "Dec25" needs 5 bytes when written takes the length, but 6 when a NUL must end it.
  int need = k + (written ? 0 : 1);
  if (need > size) return false;
  std::memcpy(buffer, text, k);
  if (written) *written = k;
  else buffer[k] = 0;
  return true;
}

}  // namespace tabrix::cal
