/*
 * Turns values into short display text and typed text back into values, both steered by a packed
 * format code: the low four bits hold digits or a pattern number, the next four the kind, the high
 * byte flags. Date kinds are turned into a pattern for date_format, the others into a spec for
 * num_format. Functions that return const char* share one buffer per thread, so a result lasts
 * only until the next formatting call on that thread. The page source, when installed, supplies
 * the frequency used for period display and date parsing.
 */
#include "core/base/display_format.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/base/date_format.h"
#include "core/base/date_parse.h"
#include "core/base/date_repr.h"
#include "core/base/date_settings.h"
#include "core/base/freq_spec.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kTextRoom = 30;
// Two bytes beyond the 30 visible characters leave room for the terminator at index 30, which put
// and write_date rely on.
thread_local char t_text[kTextRoom + 2];

std::atomic<DisplayPageSource> g_pageSource{nullptr};

// Null when no source is installed or the source has no page; callers must handle both alike.
const IDisplayPage* current_page() {
  const DisplayPageSource source = g_pageSource.load(std::memory_order_acquire);
  return source ? source() : nullptr;
}

// Cuts the text to 30 bytes without any mark that something was lost.
const char* put(const std::string& s) {
  const size_t n = s.size() < kTextRoom ? s.size() : kTextRoom;
  std::memcpy(t_text, s.data(), n);
  t_text[n] = '\0';
  return t_text;
}

// Stands in for a number that cannot be written: precision 2 gives "###", and the count is kept
// within 1 to 30.
const char* hashes(int precision) {
  int n = precision + 1;
  if (n < 1) n = 1;
  if (n > kTextRoom) n = kTextRoom;
  return put(std::string(static_cast<size_t>(n), '#'));
}

struct KindEntry {
  int kind;
  const char* name;
  char letter;
};
// The order matters: format_code_text finds an entry by kind / 16 - 1, so 0x30 must stay at index
// 2. A letter of 0 marks a kind without a number conversion.
constexpr KindEntry kKinds[] = {
    {0x10, "Fixed characters", 'C'}, {0x20, "Significant digits", 'G'}, {0x30, "Fixed decimal", 'F'},
    {0x40, "Scientific notation", 'E'}, {0x50, "Percentage", 'P'},     {0x60, "Fraction", 'R'},
    {0x70, "Period", 'j'},             {0x80, "Day", 'i'},              {0x90, "Day-Time", 0},
    {0xA0, "Time", 0},
};

int date_order() { return CurrentDateSettings().dateOrder; }
bool period_letter() { return CurrentDateSettings().frequencyDelimiter != 0; }

const char* full_date_pattern() {
  switch (date_order()) {
    case 0: return "mm/dd/YYYY";
    case 1: return "dd/mm/YYYY";
    default: return "YYYY-MM-DD";
  }
}

// The time of day that a full display adds: milliseconds, seconds or minutes.
std::string time_suffix(int ms) {
  // 45296789 ms (12:34:56.789) needs milliseconds, 45296000 seconds and 45240000 only minutes.
  // Midnight and a missing time add nothing.
  if (ms <= 0) return "";
  if (ms % 1000 != 0) return " hh:MI:SS.SSS";
  if ((ms / 1000) % 60 != 0) return " hh:MI:SS";
  return " hh:MI";
}

std::string period_pattern(int e, const std::string& Y, bool dayFirst) {
  switch (e) {
    case 1: return Y;
    case 2: return Y + ":S";
    case 3: return Y + "[S]S";
    case 4: return Y + ":Q";
    case 5: return Y + "[Q]Q";
    case 6: return Y + ":MM";
    case 7: return Y + "[M]MM";
    case 8: return Y + "Mon";
    case 9: return Y + "-Mon";
    case 10: return "Mon-" + Y;
    case 11: return dayFirst ? "dd/MM/" + Y : "mm/DD/" + Y;
    default: return "";
  }
}

// Numbers from 16 up are the day-first variants of e - 16. Year-first patterns read the same
// either way, so 3 and 19, 8 and 24, 9 and 25 share a case.
std::string day_pattern(int e, const std::string& Y) {
  switch (e) {
    case 0: return "mm/dd/" + Y;
    case 1: return "mm/DD/" + Y;
    case 2: return "MM/DD/" + Y;
    case 3: case 19: return Y + "-MM-DD";
    case 4: return "Mon dd " + Y;
    case 5: return "Mon dd, " + Y;
    case 6: return "Month dd " + Y;
    case 7: return "Month dd, " + Y;
    case 8: case 24: return Y + " Mon dd";
    case 9: case 25: return Y + " Month dd";
    case 16: return "dd/mm/" + Y;
    case 17: return "dd/MM/" + Y;
    case 18: return "DD/MM/" + Y;
    case 20: return "dd Mon " + Y;
    case 21: return "dd Mon, " + Y;
    case 22: return "dd Month " + Y;
    case 23: return "dd Month, " + Y;
    default: return "mm/dd/" + Y;
  }
}

// Day-time pattern and its time level (0 minutes, 1 seconds, 2 milliseconds).
std::string day_time_pattern(int e, const std::string& Y, int* level) {
  static const char* const kTimes[3] = {" hh:MI", " hh:MI:SS", " hh:MI:SS.SSS"};
  static const char* const kTimesPadded[3] = {" HH:MI", " HH:MI:SS", " HH:MI:SS.SSS"};
  const int base = e >= 16 ? e - 16 : e;
  // Only 0 to 8 and 16 to 24 are defined. The fallback still ends in a six-character time and
  // reports level 0, as the trimming in format_date_kind requires.
  if (e < 0 || (e > 8 && e < 16) || e > 24) {
    *level = 0;
    return "mm/dd/" + Y + " HH:MI";
  }
  *level = base % 3;
  // For example, e = 20 gives base 4 and level 1, so "dd/MM/YYYY HH:MI:SS".
  const bool dayFirst = e >= 16;
  if (base <= 2) return (dayFirst ? "dd/mm/" : "mm/dd/") + Y + kTimes[*level];
  if (base <= 5) return (dayFirst ? "dd/MM/" : "mm/DD/") + Y + kTimesPadded[*level];
  return Y + "-MM-DD" + kTimesPadded[*level];
}

// Three groups of minutes, seconds and milliseconds: unpadded, padded, then twelve-hour.
// format_date_kind and format_code_text index this table by the code's digits, so the order is
// fixed.
const char* const kTimePatterns[9] = {"hh:MI",    "hh:MI:SS",    "hh:MI:SS.SSS",    "HH:MI",          "HH:MI:SS",
                                      "HH:MI:SS.SSS", "hm:MI am", "hm:MI:SS am", "hm:MI:SS.SSS am"};

const char* write_date(int day, int ms, const std::string& pattern, const FreqSpec* spec) {
  int used = 0;
  // A failed write still shows the complete fields that fitted; used marks where they end.
  if (!date_format(day, ms, pattern.c_str(), t_text, kTextRoom + 1, &used, spec, period_letter()))
    t_text[used < kTextRoom ? used : kTextRoom] = '\0';
  // A text that fills all 31 bytes has no terminator of its own, so the last byte is given up for
  // one.
  t_text[kTextRoom] = '\0';
  return t_text;
}

// Builds the pattern for a date kind and writes it. With full set, the pattern is widened until it
// shows the time parts that the code alone would hide.
const char* format_date_kind(double x, FormatCode code, bool full) {
  if (IsNA(x)) return put("NA");
  const tabrix::cal::CalDate split = date_split_ms(x);
  const int day = split.day, ms = split.ms;
  const int kind = format_code_kind(code);
  const int digits = code & 0x0F;
  const std::string Y = (code & kFormatTwoDigitYear) ? "YY" : "YYYY";
  const IDisplayPage* page = current_page();
  const FreqSpec* spec = page ? page->Spec() : nullptr;
  // One flag bit has two meanings: decimal comma for number kinds, day before month for date
  // kinds.
  const bool dayFirst = (code & kFormatCommaOrDayFirst) != 0;
  if (kind == kFormatKindPeriod) {
    if (day < 0 && ms == -1) return put("######");
    if (full && page && !page->IsUndated() && spec) {
      DatePair start;
      bool moved = false;
      freq_round_date(*spec, start, DatePair(day, ms), false, false, &moved);
      // A pair that rounding to the page's frequency would change is not a period start. Its
      // period name would hide the difference, so the exact date is shown instead.
      if (start.day != day || start.ms != ms)
        return write_date(day, ms, std::string(full_date_pattern()) + time_suffix(ms), spec);
    }
    int e = digits;
    // Digits 0 and 12 to 15 name no pattern of their own, so the page's frequency decides.
    // Frequency code 12 gives e = 4, "YYYY:Q", or 5, "YYYY[Q]Q", when the letter setting is on.
    if (e == 0 || e >= 12) {
      const int freq = page ? page->FrequencyCode() : 0;
      const int letter = period_letter() ? 1 : 0;
      switch (freq) {
        case 10: e = 1; break;
        case 11: e = 2 + letter; break;
        case 12: e = 4 + letter; break;
        case 13: e = 6 + letter; break;
        case 17: case 18: case 19: e = 11; break;
        default:
          // Other frequencies have no fixed pattern, so the page labels the observation itself;
          // without a page the full date is written.
          if (page) return put(page->ObservationLabel(DatePair(day, ms), dayFirst, period_letter()).str());
          return write_date(day, ms, full_date_pattern(), spec);
      }
    }
    return write_date(day, ms, period_pattern(e, Y, dayFirst), spec);
  }
  if (day < 0 && ms == -1) return put("########");
  // Moves day-first codes to the 16-and-up patterns. Time patterns hold no day or month, so the
  // flag must not shift their number.
  const int e = digits + (dayFirst && kind != kFormatKindTime ? 16 : 0);
  std::string pattern;
  if (kind == kFormatKindDay) {
    pattern = day_pattern(e, Y);
    if (full) pattern += time_suffix(ms);
  } else if (kind == kFormatKindDayTime) {
    int level = 0;
    pattern = day_time_pattern(e, Y, &level);
    if (full && ms > 0) {
      const bool millis = ms % 1000 != 0, seconds = (ms / 1000) % 60 != 0;
      // The pattern's time (with its leading blank) gives way to the more precise one.
      if (millis && level < 2) {
        // The lengths include the leading blank: " HH:MI:SS" is 9 characters and " HH:MI" is 6.
        // Level 2 already shows milliseconds and is left alone.
        pattern.resize(pattern.size() - (level == 1 ? 9 : 6));
        pattern += " hh:MI:SS.SSS";
      } else if (!millis && seconds && level == 0) {
        pattern.resize(pattern.size() - 6);
        pattern += " hh:MI:SS";
      }
    }
  } else {
    pattern = e >= 0 && e <= 8 ? kTimePatterns[e] : Y;
    if (full && ms > 0) {
      // Within each group of three, a pattern is replaced only by a more precise one of the same
      // style, so padding and the twelve-hour clock survive.
      if (ms % 1000 != 0) {
        if (e == 0 || e == 1) pattern = kTimePatterns[2];
        else if (e == 3 || e == 4) pattern = "HH:MI:SS.SSS";
        else if (e == 6 || e == 7) pattern = "hm:MI:SS.SSS am";
      } else if ((ms / 1000) % 60 != 0) {
        if (e == 0) pattern = "hh:MI:SS";
        else if (e == 3) pattern = "HH:MI:SS";
        else if (e == 6) pattern = "hm:MI:SS am";
      }
    }
    // Only a day number above 0 gets the date in front; otherwise the clock time stands alone.
    if (full && day > 0) pattern = std::string(full_date_pattern()) + " " + pattern;
  }
  return write_date(day, ms, pattern, spec);
}

}  // namespace

// The release store pairs with the acquire load in current_page, so a thread that sees the new
// source also sees what was set up before it. The source is called on whichever thread formats or
// parses.
void set_display_page_source(DisplayPageSource source) { g_pageSource.store(source, std::memory_order_release); }

// ---------------------------------------------------------------- code manipulation

void format_code_set_digits(FormatCode& code, int n) {
  // The digits have four bits, so 15 is the limit; a larger value would spill into the kind. Here
  // -8 gives fixed characters with 8 and 2 gives fixed decimal with 2. All flags are dropped.
  const int d = std::abs(n) < 15 ? std::abs(n) : 15;
  code = static_cast<FormatCode>((n < 0 ? kFormatKindFixedChars : kFormatKindFixedDecimal) | d);
}

// Unlike format_code_set_digits, this keeps the kind and flags and ignores the sign of n.
void format_code_set_precision(FormatCode& code, int n) {
  const int d = std::abs(n) < 15 ? std::abs(n) : 15;
  code = static_cast<FormatCode>((code & 0xFFF0) | d);
}

// Keeps only the digits: the flag byte is replaced too, by the high byte of k. Use
// format_code_set_kind_bits to keep the flags.
void format_code_set_kind(FormatCode& code, int k) { code = static_cast<FormatCode>((code & 0x000F) | (k & 0xFFF0)); }

void format_code_set_kind_bits(FormatCode& code, int k) {
  code = static_cast<FormatCode>((code & 0xFF0F) | (k & 0x00F0));
}

void format_code_set_flag_byte(FormatCode& code, int f) { code = static_cast<FormatCode>((code & 0x00FF) | (f & 0xFF00)); }

void format_code_default(FormatCode& code, int dateType) {
  code = static_cast<FormatCode>(dateType == 2 ? kFormatKindDayTime : kFormatKindDay);
  if (date_order() == 1) code = static_cast<FormatCode>(code | kFormatCommaOrDayFirst);
}

// ---------------------------------------------------------------- output

void format_code_to_spec(const FormatCode* code, NumFormatSpec* spec) {
  const FormatCode c = *code;
  NumFormatSpec s;
  s.conv = 0;
  // conv stays 0 for a kind that is not in the table, as it does for Day-Time and Time.
  for (const KindEntry& k : kKinds)
    if (k.kind == format_code_kind(c)) s.conv = k.letter;
  s.align = '>';
  s.width = 0;
  s.precision = c & 0x0F;
  s.flags = 0x2;
  if (c & kFormatThousands) s.flags |= 0x8000;
  if (c & kFormatParens) s.flags |= 0x4;
  if (c & kFormatCommaOrDayFirst) s.flags |= 0x20;
  if (c & kFormatPercent) s.flags |= 0x1000;
  if (c & kFormatSign) s.flags |= 0x1;
  *spec = s;
}

const char* format_value(double x, const FormatCode* code, bool full) {
  const FormatCode c = *code;
  // Date kinds leave before the NA test because format_date_kind makes its own.
  if (format_code_kind(c) >= kFormatKindPeriod) return format_date_kind(x, c, full);
  if (IsNA(x)) return put(" NA");
  NumFormatSpec spec;
  if (full) {
    // Full display ignores the code's kind and digits and writes up to 16 significant digits; of
    // the flags only the decimal comma is kept.
    spec.conv = 'g';
    spec.flags = (c & kFormatCommaOrDayFirst) ? 0x20 : 0;
    spec.width = 0;
    spec.precision = 16;
  } else {
    format_code_to_spec(code, &spec);
  }
  int length = 0;
  const int rc = num_format(x, &spec, t_text, kTextRoom, nullptr, &length);
  // A number shortened to fewer digits is still shown; any other outcome ends in hashes, 17 of
  // them for a full display.
  if (rc == tabrix::common::kNumWritten || rc == tabrix::common::kNumFewerDigits) {
    t_text[length < kTextRoom ? length : kTextRoom] = '\0';
    return t_text;
  }
  return hashes(spec.precision);
}

const char* format_value_labeled(double x, const FormatCode* code, bool full, const IValueLabels* labels) {
  vstring label;
  // A label wins over every format, and x is looked up before any NA test, so NA can have a label
  // too.
  if (labels && labels->LabelOf(x, label)) return put(label.str());
  return format_value(x, code, full);
}

// Spells the code out as text. Fixed decimal with 2 digits, thousands and parentheses gives
// "ft(.2)"; the sign and percent flags make it "+ft(.2)%". Date kinds give their pattern, or empty
// text when the digits name none.
vstring format_code_text(const FormatCode* code, const char* separator) {
  const FormatCode c = *code;
  const int kind = format_code_kind(c), digits = c & 0x0F;
  if (kind >= kFormatKindFixedChars && kind < kFormatKindPeriod) {
    std::string text(1, static_cast<char>(std::tolower(static_cast<unsigned char>(kKinds[kind / 16 - 1].letter))));
    if (c & kFormatThousands) text += 't';
    // Two dots mark the decimal comma, so the text itself does not change with the separator.
    std::string precision = (c & kFormatCommaOrDayFirst) ? ".." : ".";
    precision += std::to_string(digits);
    if (c & kFormatParens) precision = "(" + precision + ")";
    text += precision;
    if (c & kFormatSign) text = "+" + text;
    if (c & kFormatPercent) text += "%";
    return vstring(text);
  }
  const bool dayFirst = (c & kFormatCommaOrDayFirst) != 0;
  std::string p;
  if (kind == kFormatKindPeriod) {
    static const char* const kPeriod[] = {"WF",       "YYYY",     "YYYY:S",  "YYYY[S]S", "YYYY:Q",  "YYYY[Q]Q",
                                          "YYYY:MM",  "YYYY[M]MM", "YYYYMon", "YYYY-Mon", "Mon-YYYY"};
    if (digits <= 10) p = kPeriod[digits];
  } else if (kind == kFormatKindDay) {
    // Each $ is a place for the caller's separator: "mm$dd$YYYY" becomes "mm/dd/YYYY" with "/",
    // and "mmddYYYY" with a null one.
    static const char* const kMonthFirst[] = {"mm$dd$YYYY",   "mm$DD$YYYY",     "MM$DD$YYYY",    "YYYY$MM$dd",
                                              "Mon dd YYYY",  "Mon dd, YYYY",   "Month dd YYYY", "Month dd, YYYY",
                                              "YYYY$Mon$dd",  "YYYY$Month$dd"};
    static const char* const kDayFirst[] = {"dd$mm$YYYY",   "dd$MM$YYYY",     "DD$MM$YYYY",    "YYYY$MM$dd",
                                            "dd Mon YYYY",  "dd Mon, YYYY",   "dd Month YYYY", "dd Month, YYYY",
                                            "YYYY$Mon$dd",  "YYYY$Month$dd"};
    if (digits <= 9) p = dayFirst ? kDayFirst[digits] : kMonthFirst[digits];
  } else if (kind == kFormatKindDayTime) {
    static const char* const kTimes[] = {" HH:MI", " HH:MI:SS", " HH:MI:SS.SSS"};
    if (digits <= 8) {
      const char* date = digits <= 2 ? (dayFirst ? "dd$mm$YYYY" : "mm$dd$YYYY")
                                     : digits <= 5 ? (dayFirst ? "dd$MM$YYYY" : "mm$DD$YYYY") : "YYYY$MM$DD";
      p = std::string(date) + kTimes[digits % 3];
    }
  } else if (kind == kFormatKindTime) {
    if (digits <= 8) p = kTimePatterns[digits];
  }
  if ((c & kFormatTwoDigitYear) && kind != kFormatKindTime)
    for (size_t at = p.find("YYYY"); at != std::string::npos; at = p.find("YYYY", at + 2)) p.replace(at, 4, "YY");
  const std::string sep = separator ? separator : "";
  std::string out;
  for (char ch : p) {
    if (ch == '$') out += sep;
    else out += ch;
  }
  return vstring(out);
}

// The whole name must match, ignoring case. Failing that, a plain decimal number from 16 to 160 is
// taken as the kind, so "112" gives 0x70. Anything else, null and empty text included, gives 0.
int format_kind_from_name(const char* name) {
  if (name == nullptr) return 0;
  for (const KindEntry& k : kKinds) {
    const char* a = k.name;
    const char* b = name;
    while (*a && *b && std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b))) ++a, ++b;
    if (*a == '\0' && *b == '\0') return k.kind;
  }
  char* end = nullptr;
  const long v = std::strtol(name, &end, 10);
  if (end != name && *end == '\0' && v >= 16 && v <= 160) return static_cast<int>(v);
  return 0;
}

vstring format_kind_name(int kind) {
  for (const KindEntry& k : kKinds)
    if (k.kind == kind) return vstring(k.name);
  // An unlisted kind is written in decimal, a form format_kind_from_name reads back when it lies
  // within 16 to 160.
  return vstring(std::to_string(kind));
}

// ---------------------------------------------------------------- input

int format_code_parse_flags(const FormatCode* code) {
  const FormatCode c = *code;
  const int kind = format_code_kind(c);
  if (kind < kFormatKindPeriod) return kParseNumber | ((c & kFormatCommaOrDayFirst) ? kParseDecimalComma : 0);
  // For orders 0, 1 and 2 these are the values DateHintFromOrder gives.
  const int D = date_order() == 0 ? 0x4000012 : (date_order() == 1 ? 0x4000024 : 0x4000018);
  if (kind == kFormatKindPeriod) return D;
  // The same shift by 16 as in format_date_kind, so both sides number the patterns alike and must
  // change together.
  const int e = (c & 0x0F) + ((c & kFormatCommaOrDayFirst) && kind != kFormatKindTime ? 16 : 0);
  if (kind == kFormatKindDay) {
    // The pattern's own order overrides the setting: under a month-first setting, a code shown as
    // dd/mm (e = 16) still reads 5/3 with the day-first hint.
    if ((e >= 0 && e <= 2) || (e >= 4 && e <= 7)) return 0x4000012;
    if (e == 3 || e == 8 || e == 9 || e == 19 || e == 24 || e == 25) return 0x4000008;
    if ((e >= 16 && e <= 18) || (e >= 20 && e <= 23)) return 0x4000024;
    return D;
  }
  if (kind == kFormatKindDayTime) {
    if (e >= 0 && e <= 5) return 0x4010012;
    if ((e >= 6 && e <= 8) || (e >= 16 && e <= 24)) return 0x4010024;
    return D;
  }
  // Clears the date bits so that the text is read as a time of day only.
  if (kind == kFormatKindTime && e >= 0 && e <= 8) return (D & ~kParseDate) | kParseTimeOnly;
  return D;
}

namespace {

double parse_date_value(const char* text, int length, int flags, const FreqSpec* hint) {
  int day = -1, ms = -1;
  // Passing no used pointer means only blanks may follow the date. A pair with neither day nor
  // time is NA even when parsing succeeds, while a time-only pair passes.
  if (!date_parse(&day, &ms, text, length, nullptr, false, false, hint, flags) || (day < 0 && ms == -1))
    return dNA;
  // The time becomes a fraction of a day: day 100 at 06:00 is 100 + 21600000 / 86400000 = 100.25.
  return day + ms / 86400000.0;
}

double parse_number_value(const char* text, int length, bool decimalComma) {
  NumFormatSpec g;
  // The same bits that format_code_to_spec sets for the thousands and comma flags.
  g.flags = 0x8000 | (decimalComma ? 0x20 : 0);
  // Starting from NA means that text from which num_scan stores nothing gives NA.
  double v = dNA;
  int failed = 0;
  num_scan(&g, text, length, nullptr, &v, &failed);
  return v;
}

}  // namespace

double parse_value_by_code(const char* text, const FormatCode* code) {
  if (text == nullptr) return dNA;
  const int flags = format_code_parse_flags(code);
  // At most 999 bytes are looked at; longer text is cut there.
  const int length = static_cast<int>(strnlen(text, 999));
  if (flags & (kParseDate | kParseTimeOnly)) {
    const IDisplayPage* page = current_page();
    return parse_date_value(text, length, flags, page ? page->Spec() : nullptr);
  }
  return parse_number_value(text, length, (flags & kParseDecimalComma) != 0);
}

double parse_value_text(const char* text, int length, int parseFlags, const FreqSpec* hint,
                        const IValueLabels* labels) {
  if (text == nullptr) return dNA;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  double v = 0;
  // Labels are tried first, so a text that is both a label and a number or date takes the label's
  // value.
  if (labels && labels->ValueOf(text, length, &v)) return v;
  if (parseFlags & (kParseDate | kParseTimeOnly)) return parse_date_value(text, length, parseFlags, hint);
  return parse_number_value(text, length, false);
}

// ---------------------------------------------------------------- numbers without a code

namespace {

// Shared tail of format_fixed and format_number. It ends the way format_value does: the text when
// it could be written, otherwise hashes. Callers test for NA beforehand.
const char* format_with(double x, char conv, int precision, int width, int flags) {
  NumFormatSpec s;
  s.conv = conv, s.precision = precision, s.width = width, s.flags = flags | 0x2;
  int length = 0;
  const int rc = num_format(x, &s, t_text, kTextRoom, nullptr, &length);
  if (rc == tabrix::common::kNumWritten || rc == tabrix::common::kNumFewerDigits) {
    t_text[length < kTextRoom ? length : kTextRoom] = '\0';
    return t_text;
  }
  return hashes(precision);
}

}  // namespace

const char* format_fixed(double x, int digits, int flags) {
  if (IsNA(x)) return put("NA");
  // The sign and size of digits select the style: 3 means three decimals, -8 conversion 'c' with
  // 8, and -1004 scientific with 1004 - 1000 = 4.
  if (digits < -999) return format_with(x, 'e', -digits - 1000, 0, flags);
  return format_with(x, digits < 0 ? 'c' : 'f', std::abs(digits), 0, flags);
}

// Packs a layout into one float: 0 means up to 12 significant digits, a negative value follows the
// format_fixed rules, above 1 is width.decimals, and the rest is scientific.
const char* format_number(double x, float precision, int flags) {
  if (IsNA(x)) return put("NA");
  if (precision == 0.0f) {
    std::snprintf(t_text, sizeof t_text, "%.12g", x);
    return t_text;
  }
  if (precision < 0.0f) return format_fixed(x, static_cast<int>(precision), flags);
  if (precision > 1.0f) {
    const int whole = static_cast<int>(precision);
    // 8.2 gives width 8 and 2 decimals. As a float its fraction times ten is just under 2, so the
    // added 0.001 keeps the cast from cutting it to 1. One digit is read, so 9 decimals is the
    // most.
    const int decimals = static_cast<int>((precision - static_cast<float>(whole)) * 10.0f + 0.001f);
    return format_with(x, 'f', decimals, whole, flags);
  }
  // 0.05 gives 5 digits; the factor slightly above 100 protects against the same truncation.
  return format_with(x, 'E', static_cast<int>(precision * 100.001f), 0, flags);
}
