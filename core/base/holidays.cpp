/*
 * Translates between the program's date rules and those of the holiday kernel, which does the
 * parsing, formatting and calendar arithmetic. Each parser fills a kernel record first and copies
 * it out on success; on failure the caller's rule is overwritten with a failed mark, so no earlier
 * rule survives.
 */
#include "core/base/holidays.h"

#include <cstring>
#include <string>

#include "core/base/string_routines.h"
#include "libs/common/holidays/holiday_rules.h"
#include "libs/common/timezone/time_zone.h"

namespace cal = tabrix::cal;

namespace {

AnnualRule from_kernel(const cal::DateRule& r, int time) { return AnnualRule{r.month, r.weekday, r.n, time}; }
void mark_failed(AnnualRule& rule) { rule = AnnualRule{-1, -1, -1, 0}; }

}  // namespace

bool annual_rule_date(DatePair& out, int year, int month, int weekday, int n) {
  int day = -1;
  bool ok = cal::nth_weekday_of_month(day, year, month, weekday, n);
  out = ok ? DatePair(day, 0) : kMissingDatePair;
  return ok;
}

bool parse_month_rule(AnnualRule& rule, const char* text, int length, int* used) {
  cal::DateRule r;
  if (!cal::month_day_rule_parse(r, text, length, used)) {
    mark_failed(rule);
    return false;
  }
  rule = from_kernel(r, 0);
  return true;
}

// The kernel's kind is returned unconverted, so the kHoliday constants must keep the kernel's
// numbering. Callers should branch on the kind, since the rule is also filled for the movable
// feasts.
int parse_holiday_rule(AnnualRule& rule, const char* text, int length, int& flags, int* offset, int* used) {
  cal::DateRule r;
  int kind = cal::holiday_name_parse(r, flags, offset, text, length, used);
  if (kind == cal::kFeastNone) mark_failed(rule);
  else rule = from_kernel(r, 0);
  return kind;
}

bool parse_annual_rule(AnnualRule& rule, const char* text, int length, int* used) {
  if (length < 0) length = static_cast<int>(std::strlen(text));
  cal::TransitionRule t;
  int n = cal::transition_rule_parse(text, length, t);
  int i = n;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  // A caller that passes used accepts text after the rule and learns where the rule ended; without
  // it, just spaces and tabs may follow.
  if (n == 0 || (!used && i < length && text[i] != 0)) {
    mark_failed(rule);
    return false;
  }
  if (used) *used = n;
  rule = from_kernel(t.date, t.time_ms);
  return true;
}

bool format_annual_rule(const AnnualRule& rule, char* buffer, int length, int* used) {
  cal::TransitionRule t;
  t.date = cal::DateRule{rule.month, rule.weekday, rule.n};
  // A time of zero or below is written as midnight.
  t.time_ms = rule.time > 0 ? rule.time : 0;
  std::string text;
  if (!cal::transition_to_text(text, t)) return false;
  return copy_text_out(text, buffer, length, used);
}

int lunar_new_year(int year) { return cal::chinese_new_year_day(year); }
int easter_date(int year) { return cal::easter_day(year); }
int easter_legacy_date(int year) { return cal::easter_legacy_day(year); }
int orthodox_easter_date(int year) { return cal::orthodox_easter_day(year); }
