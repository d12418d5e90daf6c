/*
 * Writes numbers, times and symbolic expressions as text, and reads numbers and stamps back. The
 * writers end in a temp_vstring slot, through result or empty_result where the text is built
 * first; failures come back as the empty text, and a refused format also sets an error. Long
 * results pass through the thread's scratch text, so such a call overwrites what was there. The
 * stamps share one strftime helper, and parse_time_words undoes last_updated_text by taking
 * numbers off the front with pop_int.
 */
#include "core/base/number_text.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/base/date_settings.h"
#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/number_format.h"
#include "core/errors/scratch_strings.h"
#include "platform/tabrixcommon/na.h"

namespace {

vstring& result(const char* text, int length) {
  vstring& r = temp_vstring();
  r = vstring(text, length);
  return r;
}

vstring& empty_result() {
  vstring& r = temp_vstring();
  r = "";
  return r;
}

bool parse_or_report(const char* format, NumFormatSpec* spec) {
  if (numfmt_parse_type(format, spec, 0)) return true;
  SetErrorText(kErrBadNumberFormat, "", format);
  return false;
}

// All three accepted codes leave usable text of the reported length in buf, including the fill
// text for a number without room; any other code gives the empty text.
vstring& format_into(double x, const NumFormatSpec& spec, char* buf, int size) {
  int length = 0;
  const int rc = num_format(x, &spec, buf, size, nullptr, &length);
  if (rc == tabrix::common::kNumWritten || rc == tabrix::common::kNumNoRoom || rc == tabrix::common::kNumFewerDigits)
    return result(buf, length);
  return empty_result();
}

}  // namespace

vstring& number_to_text(double x, const char* format) {
  // NA is answered before the format is parsed, so a bad format goes unreported for a missing
  // value.
  if (IsNA(x)) return result("NA", 2);
  if (format == nullptr) format = "g.10";
  NumFormatSpec spec;
  if (!parse_or_report(format, &spec)) return empty_result();
  char buf[80];
  return format_into(x, spec, buf, 79);
}

vstring& number_to_text_wide(double x, const char* format) {
  if (IsNA(x)) return empty_result();
  if (format == nullptr) format = "g.10";
  NumFormatSpec spec;
  if (!parse_or_report(format, &spec)) return empty_result();
  return format_into(x, spec, scratch_text(), scratch_capacity());
}

vstring& number_to_text_digits(double x, int d) {
  // The whole part is the field width and the tenths are the decimals: d = 2 gives 10.2, and d =
  // 12 is held at 10.9 because a tenth more would turn into width 11. A negative d passes through,
  // so -6 becomes -6.0.
  const float precision = d >= 0 ? 10.0f + static_cast<float>(d < 9 ? d : 9) / 10.0f : static_cast<float>(d);
  vstring& r = temp_vstring();
  r = format_number(x, precision, 0);
  r.itrim();
  return r;
}

namespace {

// One conversion: '%', flags, width, optional precision, one of e f g E G a A; '%%' elsewhere.
bool single_floating_conversion(const char* f) {
  int conversions = 0;
  for (const char* p = f; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    ++p;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (*p == '.') {
      ++p;
      while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    // strchr also finds the terminating zero, so the end of the text needs its own test. A '*'
    // width, a length modifier or an integer conversion is refused here, since the caller passes
    // exactly one double.
    if (*p == '\0' || !std::strchr("efgEGaA", *p)) return false;
    ++conversions;
  }
  // "%8.2f%%" counts one conversion and passes; "%f %f" counts two and plain text none, and both
  // are refused.
  return conversions == 1;
}

}  // namespace

vstring& number_to_text_printf(double x, const char* format) {
  if (IsNA(x)) return result("NA", 2);
  if (format == nullptr || !single_floating_conversion(format)) {
    SetErrorText(kErrBadNumberFormat, "", format ? format : "");
    return empty_result();
  }
  const int n = std::snprintf(scratch_text(), static_cast<size_t>(scratch_capacity()), format, x);
  if (n < 0) return empty_result();
  // snprintf returns the length the whole text would need, so a longer text is cut to what the
  // buffer holds before its terminator.
  return result(scratch_text(), n < scratch_capacity() ? n : scratch_capacity() - 1);
}

vstring& format_int_padded(int v, int width) {
  std::string s;
  if (v >= 0) {
    // Adds a zero for each power of ten above v: v = 42 with width 4 is below 1000 and 100 but not
    // 10, giving "0042". Stopping at k = 1 leaves the last digit to to_string, so 0 with width 3
    // gives "000".
    for (int k = width - 1; k >= 1; --k)
      if (static_cast<double>(v) < std::pow(10.0, k)) s += '0';
  }
  s += std::to_string(v);
  return result(s.c_str(), static_cast<int>(s.size()));
}

vstring& repeat_char(char c, int n) {
  vstring& r = temp_vstring();
  // The test keeps a negative n from turning into a huge size_t.
  r = n > 0 ? vstring(std::string(static_cast<size_t>(n), c)) : vstring("");
  return r;
}

vstring& blanks(int n) { return repeat_char(' ', n); }

bool str_is_number_or_na(const char* text) {
  if (text == nullptr) return false;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  // Only blanks may follow the two letters; a text such as "nab" goes on to the number scan.
  if ((text[0] == 'N' || text[0] == 'n') && (text[1] == 'A' || text[1] == 'a')) {
    const char* p = text + 2;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '\0') return true;
  }
  NumFormatSpec c;
  c.conv = 'c';
  double v = 0;
  int failed = 0;
  num_scan(&c, text, -1, nullptr, &v, &failed);
  return !std::isnan(v);
}

int pop_int(vstring& text) {
  const std::string& s = text.str();
  size_t p = 0;
  while (p < s.size() && !std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
  const size_t start = p;
  while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
  // s refers to the string inside text, so the value is taken before text is replaced. "12/31"
  // returns 12 and leaves "31"; a text without digits returns 0 and is left empty.
  const long v = p > start ? std::strtol(s.substr(start, p - start).c_str(), nullptr, 10) : 0;
  // Cut after the character that ended the digits.
  text = p < s.size() ? vstring(s.substr(p + 1)) : vstring("");
  return static_cast<int>(v);
}

namespace {

std::atomic<MathExprTextWriter> g_mathexprWriter{nullptr};

}  // namespace

void set_mathexpr_text_writer(MathExprTextWriter writer) { g_mathexprWriter.store(writer); }

vstring& mathexpr_text(const void* expression, int flags) {
  const MathExprTextWriter writer = g_mathexprWriter.load();
  if (writer == nullptr || expression == nullptr) return empty_result();
  int needed = 0;
  writer(expression, scratch_text(), scratch_capacity(), &needed, flags);
  // A needed size equal to the capacity counts as too long. After growing, scratch_text is asked
  // for again, because the buffer may have moved, and the writer runs a second time from the
  // start.
  if (needed >= scratch_capacity()) {
    if (!scratch_reserve(needed, 1048576)) return empty_result();
    writer(expression, scratch_text(), scratch_capacity(), &needed, flags);
    if (needed >= scratch_capacity()) return empty_result();
  }
  return result(scratch_text(), needed);
}

namespace {

vstring& stamp(std::time_t t, const char* pattern, size_t limit) {
  if (t == 0) t = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return empty_result();
  char buf[64];
  // strftime returns 0 when the text and its terminator exceed the limit. A limit of 9 holds
  // exactly the eight characters of "03/05/24" or "14:07:30" and the terminator.
  const size_t n = std::strftime(buf, limit < sizeof buf ? limit : sizeof buf, pattern, &local);
  return result(buf, static_cast<int>(n));
}

const char* by_order(const char* mdy, const char* dmy, const char* ymd) {
  switch (CurrentDateSettings().dateOrder) {
    case 1: return dmy;
    case 2: return ymd;
    default: return mdy;
  }
}

}  // namespace

vstring& date_stamp(std::time_t t) { return stamp(t, by_order("%m/%d/%y", "%d/%m/%y", "%y/%m/%d"), 9); }

vstring& date_time_stamp(std::time_t t) {
  return stamp(t,
               by_order("Date: %m/%d/%y   Time: %H:%M", "Date: %d/%m/%y   Time: %H:%M",
                        "Date: %y/%m/%d   Time: %H:%M"),
               32);
}

vstring& time_stamp_hm(std::time_t t) { return stamp(t, "%H:%M", 9); }
vstring& time_stamp_hms(std::time_t t) { return stamp(t, "%H:%M:%S", 9); }

vstring& last_updated_text(std::time_t t) {
  // Month first whatever the date order setting, because parse_time_words reads the numbers in
  // this fixed order.
  vstring& r = stamp(t, "Last updated: %m/%d/%y - %H:%M", 50);
  if (r.isNull()) r = "Last updated: unknown";
  return r;
}

std::time_t parse_time_words(const char* text) {
  vstring rest(text ? text : "");
  std::tm tm{};
  // The order of the pop_int calls is the order in the text: "Last updated: 03/05/24 - 14:07"
  // gives tm_mon 2, tm_mday 5, tm_year 124, tm_hour 14 and tm_min 7.
  tm.tm_mon = pop_int(rest) - 1;
  tm.tm_mday = pop_int(rest);
  int year = pop_int(rest);
  // Stamps are written with two-digit years ("Last updated: %m/%d/%y"): read them back in the
  // same window as the C library's %y (69-99 the 1900s, 00-68 the 2000s).
  if (year >= 0 && year < 69) year += 100;
  else if (year > 1900) year -= 1900;
  tm.tm_year = year;
  tm.tm_hour = pop_int(rest);
  tm.tm_min = pop_int(rest);
  tm.tm_sec = 1;
  // Lets mktime work out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}
