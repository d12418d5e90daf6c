/*
 * Connects the program's date calls to the calendar kernel, supplying the settings the kernel does
 * not read itself. date_to_string chooses a pattern when it gets none and goes through
 * date_format. There and in date_scan, a bad-pattern status from the kernel becomes a program
 * error as well as a false result.
 */
#include "core/base/date_format.h"

#include <string>

#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/freq_spec.h"
#include "libs/common/calendar/date_text.h"

namespace cal = tabrix::cal;

namespace {

void raise_bad_pattern(const char* pattern) {
  if (ErrorCode() != 0) return;
  // A null pattern is shown as '', because a std::string must not be built from a null pointer.
  SetErrorText(kErrBadDateFormat, vstring(), vstring("'" + std::string(pattern ? pattern : "") + "'"));
}

}  // namespace

bool date_format(int day, int ms, const char* pattern, char* buffer, int length, int* used,
                 const FreqSpec* spec, bool freq_delimiter) {
  cal::DateTextStatus s = cal::format_date(day, ms, pattern, buffer, length, used, spec, freq_delimiter);
  if (s == cal::DateTextStatus::kBadPattern) raise_bad_pattern(pattern);
  return s == cal::DateTextStatus::kOk;
}

bool date_scan(int* day, int* ms, const char* pattern, const char* text, int length, int* used,
               const FreqSpec* spec) {
  cal::CalDate d;
  cal::DateTextStatus s = cal::scan_date(d, pattern, text, length, used, spec,
                                         CurrentDateSettings().twoDigitYearPivot);
  if (s == cal::DateTextStatus::kBadPattern) raise_bad_pattern(pattern);
  // Both parts are stored on failure too, so the caller's old values do not survive a failed scan.
  if (day) *day = d.day;
  if (ms) *ms = d.ms;
  return s == cal::DateTextStatus::kOk;
}

bool date_default_text(int day, int ms, char* buffer, int length, int* used) {
  return cal::default_date_text(day, ms, buffer, length, used);
}

vstring date_to_string(DatePair date, const char* pattern, const FreqSpec* spec, bool freq_delimiter) {
  char buffer[512];
  std::string chosen;
  if (!pattern) {
    chosen = CurrentDateSettings().dateOrder == 0 ? "mm/dd/yyyy" : "dd/mm/yyyy";
    // 34200000 ms (09:30) is a whole number of minutes and gets " hh:MI"; 34215000 ms gets "
    // hh:MI:SS". Midnight adds no time.
    if (date.ms > 0) chosen += date.ms % cal::kMsPerMinute != 0 ? " hh:MI:SS" : " hh:MI";
    // The pattern now points into chosen, which must therefore live until the formatting is done.
    pattern = chosen.c_str();
  }
  int used = 0;
  if (!date_format(date.day, date.ms, pattern, buffer, static_cast<int>(sizeof buffer) - 1, &used, spec, freq_delimiter))
    return vstring();
  return vstring(std::string(buffer, used));
}

int date_component(DatePair date, const char* code, const FreqSpec* spec) {
  bool trailing = false;
  int v = cal::date_component_of(date, code, spec, &trailing);
  if (trailing && ErrorCode() == 0)
    SetErrorText(kErrBadDateFormat, vstring(), vstring("'" + std::string(code ? code : "") + "'"));
  return v;
}
