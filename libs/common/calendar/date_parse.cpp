/*
 * Turns free text into a CalDate in two stages. tokenize_date splits the text into numbered parts
 * by shape alone, without knowing which number is the year. parse_free_date then reads a zone
 * after a time, checks what follows, gives the parts their meaning from digit counts, hints and
 * the page's grid, and converts to UTC if a zone was read. parse_date_text may move the result to
 * the end of the period, relying on the unit and count reported by the parse. No state is kept
 * between calls, and a failed parse hands back a freshly reset result.
 */
#include "libs/common/calendar/date_parse.h"

#include <cstring>

#include "libs/common/calendar/date_repr.h"
#include "libs/common/text/text_helpers.h"

namespace tabrix::cal {
namespace {

// Minutes are east of UTC, so EST is -300. No name is a prefix of another, so the order of the
// table does not affect the lookup.
struct Zone { const char* name; int minutes; };
constexpr Zone kZones[] = {
    {"ACST", 570},  {"ACDT", 630},  {"AEST", 600}, {"AEDT", 660}, {"AWST", 480}, {"AWDT", 540},
    {"AKST", -540}, {"AKDT", -480}, {"CEST", 120}, {"EEST", 180}, {"HADT", -540}, {"HAST", -600},
    {"WEST", 60},   {"BST", 60},    {"IST", 60},   {"CST", -360}, {"CDT", -300}, {"CET", 60},
    {"SGT", 480},   {"UTC", 0},     {"EST", -300}, {"EDT", -240}, {"EET", 120},  {"GMT", 0},
    {"JST", 540},   {"KST", 540},   {"MST", -420}, {"MDT", -360}, {"MSK", 180},  {"MSD", 240},
    {"PST", -480},  {"PDT", -420},  {"WET", 0}};

// Characters available from i (the text ends at its length or a NUL).
struct Text {
  const char* t;
  int n;
  // Reading past the end yields 0, which is neither digit, letter nor separator, so lookahead such
  // as at(i + 1) needs no bounds check of its own. The index must not be negative.
  char at(int i) const { return i < n ? t[i] : 0; }
};

// Accepts am, AM and Am (likewise pm) but not aM, and does not look at the letter after. pm is
// written only on success.
bool is_ampm_exact(const Text& s, int i, bool& pm) {
  char a = s.at(i), m = s.at(i + 1);
  if (i + 2 > s.n) return false;
  if ((a == 'a' && m == 'm') || (a == 'A' && m == 'M') || (a == 'A' && m == 'm')) { pm = false; return true; }
  if ((a == 'p' && m == 'm') || (a == 'P' && m == 'M') || (a == 'P' && m == 'm')) { pm = true; return true; }
  return false;
}

// Takes either case in both letters, but refuses the pair when a third letter follows, so the
// start of a longer word is not taken for a marker.
bool is_ampm_any(const Text& s, int i, bool& pm) {
  if (i + 2 > s.n) return false;
  char a = common::char_upper(s.at(i)), m = common::char_upper(s.at(i + 1));
  if (m != 'M' || (a != 'A' && a != 'P')) return false;
  if (is_alpha(s.at(i + 2))) return false;
  pm = a == 'P';
  return true;
}

int skip_blanks(const Text& s, int i) {
  while (i < s.n && s.at(i) == ' ') ++i;
  return i;
}

// Reads a digit run; returns the count of digits (values beyond 18 digits are not needed).
int read_number(const Text& s, int i, int64_t& value) {
  value = 0;
  int k = 0;
  while (i + k < s.n && is_digit(s.at(i + k))) {
    // Eighteen digits always fit in int64_t. Later digits are counted but not added, so callers
    // can still reject a run by its length.
    if (k < 18) value = value * 10 + (s.at(i + k) - '0');
    ++k;
  }
  return k;
}

bool is_freq_letter(char c) {
  char one[2] = {c, 0};
  return is_alpha(c) && freq_from_name(one, 1) != 0;
}

// Makes room for a time without a date: the fields move to slots 3 and up, and the date becomes
// 1/1/1, which is day 0. The copy must come before the overwrite. "10:30pm" ends as 1, 1, 1, 22,
// 30 with five parts.
void move_to_time(DateTokens& tk, int fields) {
  for (int i = 0; i < fields; ++i) {
    tk.values[3 + i] = tk.values[i];
    tk.digits[3 + i] = tk.digits[i];
  }
  for (int i = 0; i < 3; ++i) {
    tk.values[i] = 1;
    // Four digits for the year make parse_free_date read it as year-first whatever the hints, and
    // keep year 1 from being windowed to 2001.
    tk.digits[i] = i == 0 ? 4 : 1;
  }
  tk.parts = 3 + fields;
}

// 12am becomes 0 and 12pm stays 12; 1pm to 11pm gain twelve hours.
void apply_ampm(int64_t& hour, bool pm) {
  if (pm && hour < 12) hour += 12;
  else if (!pm && hour == 12) hour = 0;
}

}  // namespace

// A negative length means the text ends at its NUL. Names match as prefixes in either case, so
// characters after the name are left for the caller to judge through used.
int parse_zone_designator(const char* text, int length, int& used, bool compact) {
  used = 0;
  if (!text) return kIntNA;
  Text s{text, length < 0 ? static_cast<int>(std::strlen(text)) : length};
  if (s.n < 3) return kIntNA;
  char c = s.at(0);
  if (c == '+' || c == '-') {
    int sign = c == '-' ? -1 : 1;
    auto two = [&](int i) { return (s.at(i) - '0') * 10 + (s.at(i + 1) - '0'); };
    auto digs = [&](int i) { return is_digit(s.at(i)) && is_digit(s.at(i + 1)); };
    // The test at position 6 refuses "+01:00:", where the digits belong to a longer
    // colon-separated run.
    if (s.n >= 6 && digs(1) && s.at(3) == ':' && digs(4) && s.at(6) != ':') {
      used = 6;
      // The sign covers hours and minutes together: "-05:30" gives -(5 * 60 + 30) = -330.
      return sign * (two(1) * 60 + two(4));
    }
    if (compact && s.n >= 5 && digs(1) && digs(3)) {
      used = 5;
      return sign * (two(1) * 60 + two(3));
    }
    return kIntNA;
  }
  for (const Zone& z : kZones) {
    int n = static_cast<int>(std::strlen(z.name));
    if (n > s.n) continue;
    int i = 0;
    while (i < n && common::char_upper(s.at(i)) == z.name[i]) ++i;
    if (i == n) {
      used = n;
      return z.minutes;
    }
  }
  return kIntNA;
}

// Alternates between a field and the separator after it, up to three fields, then looks for a
// time. A result of 0 with no parts means that no field starts here; -1 means that the text began
// like a date but broke off wrongly.
int tokenize_date(const char* text, int length, bool blank, DateTokens& tk) {
  tk = DateTokens{};
  if (!text) return -1;
  Text s{text, length < 0 ? static_cast<int>(std::strlen(text)) : length};
  int i = 0, end = 0, fields = 0;
  // The first separator fixes the mode. kNone is fields with only blanks or nothing between them,
  // kDate repeats the same separator, and kPeriod is a pair such as "2024Q1" or "1990:2", which
  // only h:m:s may extend.
  enum class Mode { kUnset, kNone, kDate, kPeriod } mode = Mode::kUnset;
  char sep = 0;
  while (fields < 3) {
    // One field.
    char c = s.at(i);
    if (i < s.n && is_digit(c)) {
      int64_t v;
      int k = read_number(s, i, v);
      tk.values[fields] = v;
      tk.digits[fields] = k;
      i += k;
      // Skips an ordinal ending only when it fits the number, as in "3rd". Otherwise the letters
      // would be tried as a month name and end the list.
      if (k <= 2 && is_alpha(s.at(i)) && is_alpha(s.at(i + 1))) {
        const char* suf = ordinal_suffix(static_cast<int>(v));
        if (common::char_lower(s.at(i)) == suf[0] && common::char_lower(s.at(i + 1)) == suf[1]) i += 2;
      }
    } else if (i < s.n && is_alpha(c)) {
      if (mode == Mode::kPeriod) return -1;
      int used;
      int m = parse_month_name(s.t + i, s.n - i, used);
      if (m < 0) break;  // not a field: the list ends before it
      if (tk.month_name) return -1;
      tk.month_name = true;
      tk.values[fields] = m;
      // The -1 marks a name, so later tests on digit counts can tell its position from that of a
      // number.
      tk.digits[fields] = -1;
      i += used;
    } else {
      // Nothing readable at the start is no error, but a separator already consumed must be
      // followed by a field, so "2024-" fails.
      if (fields == 0) break;
      return -1;
    }
    ++fields;
    // Remembers the end of the last complete field, so a separator or blanks looked at afterwards
    // are not counted as read.
    end = i;
    if (fields == 3) break;
    // The separator to the next field.
    int j = blank ? skip_blanks(s, i) : i;
    if (blank && s.at(j) == ',' && j < s.n) j = skip_blanks(s, j + 1);
    char d = s.at(j);
    if (j >= s.n) break;
    if (mode == Mode::kUnset) {
      // Two letters in a row may begin a month name, as in "5Mar". A single letter before a digit,
      // the Q of "2024Q1", falls through to the separator test.
      if (is_digit(d) || (is_alpha(d) && is_alpha(s.at(j + 1)))) {
        mode = Mode::kNone;
        i = j;
        continue;
      }
      char u = common::char_upper(d);
      if (u == '/' || u == '-' || u == '\\') mode = Mode::kDate;
      else if (u == ':' || u == '.' || is_freq_letter(d)) mode = Mode::kPeriod;
      else break;
      sep = d;
      tk.separator = d;
      i = blank ? skip_blanks(s, j + 1) : j + 1;
      continue;
    }
    if (mode == Mode::kNone) {
      if (is_digit(d) || is_alpha(d)) {
        if (j != i && !blank) break;
        i = j;
        continue;
      }
      break;
    }
    if (mode == Mode::kDate) {
      if (d != sep) break;
      i = blank ? skip_blanks(s, j + 1) : j + 1;
      continue;
    }
    // Period or time mode: only hh:mm:ss continues.
    if (sep == ':' && d == ':' && fields == 2 && tk.digits[0] <= 2 && tk.digits[1] <= 2 && tk.digits[0] > 0) {
      i = j + 1;
      continue;
    }
    break;
  }
  tk.parts = fields;
  i = end;
  if (fields == 0) return 0;
  bool pm = false;
  // A time written with am/pm and no date ("10am", "10:30pm").
  if ((fields == 1 || (fields == 2 && sep == ':') || (fields == 3 && sep == ':')) && tk.digits[0] > 0 &&
      is_ampm_exact(s, i, pm)) {
    // A 12-hour clock has no hour above 12, so "13pm" makes the whole text unreadable.
    if (tk.values[0] > 12) return -1;
    move_to_time(tk, fields);
    apply_ampm(tk.values[3], pm);
    return i + 2;
  }
  if (fields < 3) return i;
  if (sep == ':') {
    move_to_time(tk, 3);
  } else {
    // An optional time after the date.
    int j = i;
    bool had_t = s.at(j) == 'T' && j < s.n;
    if (had_t) ++j;
    if (blank || !had_t) j = blank ? skip_blanks(s, j) : j;
    int times = 0;
    while (times < 3) {
      int64_t v;
      int k = read_number(s, j, v);
      if (k == 0 || k > 2) break;
      tk.values[3 + times] = v;
      tk.digits[3 + times] = k;
      ++times;
      j += k;
      // The colon is consumed only when a digit follows; a trailing colon stays unread.
      if (times < 3 && s.at(j) == ':' && j < s.n && is_digit(s.at(j + 1))) ++j;
      else break;
    }
    // Returns the position before the T or the blanks, since they led to no time.
    if (times == 0) return i;
    int after = j;
    if (times == 3 && s.at(j) == '.' && is_digit(s.at(j + 1))) {
      int64_t v;
      int k = read_number(s, j + 1, v);
      int64_t msv = v;
      // Scales the fraction to milliseconds: ".5" gives 500 and ".25" gives 250. Longer fractions
      // are cut, not rounded: ".123456" is divided by ten three times and gives 123. The bound of
      // 18 matches the digits read_number keeps.
      if (k == 1) msv = v * 100;
      else if (k == 2) msv = v * 10;
      else for (int e = 3; e < k && e < 18; ++e) msv /= 10;
      tk.values[6] = msv;
      tk.digits[6] = k;
      ++times;
      after = j + 1 + k;
    }
    int a = blank ? skip_blanks(s, after) : after;
    bool has_ampm = is_ampm_any(s, a, pm);
    if (times == 1 && !had_t && !has_ampm) return i;  // a lone number after a date is no hour
    tk.parts = 3 + times;
    i = after;
    if (has_ampm) {
      if (!pm && tk.values[3] > 12) {
        tk.parts = 4;
        return a + 2;
      }
      apply_ampm(tk.values[3], pm);
      i = a + 2;
    }
  }
  return i;
}

namespace {

bool fail(FreeDateResult& r) {
  r = FreeDateResult{};
  return false;
}

// Gives 2 for year first, 1 for day first and 0 for month first, the default. Year first wins when
// both flags are set.
int order_of(int hints) {
  if (hints & kHintYearMonthDay) return 2;
  if (hints & kHintDayMonthYear) return 1;
  return 0;
}

// Checks the ranges in 64 bits before narrowing to int. date_from_ymd reports a clipped day as
// false, so 31 April is refused, not turned into 30 April.
bool ymd(CalDate& d, int64_t y, int64_t m, int64_t dd, int pivot_for_year) {
  if (y < 0 || y > 9999 || m < 1 || m > 12 || dd < 1 || dd > 31) return false;
  d.ms = 0;
  return date_from_ymd(d, static_cast<int>(y), static_cast<int>(m), static_cast<int>(dd), pivot_for_year);
}

// Only a year written with one or two digits is windowed. With pivot 30, "24" is 2024 and "45" is
// 1945, while "0024" stays year 24.
int year_pivot(int digits, int pivot) { return digits >= 1 && digits <= 2 ? pivot : kNoWindow; }

// Numbers that period hints say are a year and a period.
bool from_period_hint(FreeDateResult& r, int hints, int64_t year, int year_digits, int64_t period, int pivot) {
  ReprPolicy pol;
  pol.pivot = pivot;
  bool window = year_digits >= 1 && year_digits <= 2;
  if (year > 9999 || period < 0 || period > 999) return false;
  int y = static_cast<int>(year), p = static_cast<int>(period);
  CalDate d{-1, 0};
  bool ok;
  // Callers come here only with a period hint set, so the final branch stands for
  // kHintYearDayOfYear. The unit is set even when the component is refused; the callers then reset
  // the result.
  if (hints & kHintYearQuarter) { ok = set_component(d, 24, y, p, 1, window, pol); r.unit = FreqQuarterly; }
  else if (hints & kHintYearMonth) { ok = set_component(d, 11, y, p, 1, window, pol); r.unit = FreqMonthly; }
  else if (hints & kHintYearHalf) { ok = set_component(d, 22, y, p, 1, window, pol); r.unit = FreqSemiAnnual; }
  else if (hints & kHintYearWeek) { ok = set_component(d, 16, y, p, 1, window, pol); r.unit = FreqWeekly; }
  else { ok = set_component(d, 9, y, p, 1, window, pol); r.unit = FreqDaily7; }
  r.date = d;
  return ok;
}

}  // namespace

bool parse_free_date(FreeDateResult& r, const char* text, int length, bool want_used, bool blank,
                     const FreqGrid* spec, int hints, int pivot) {
  r = FreeDateResult{};
  if (!text) return false;
  Text s{text, length < 0 ? static_cast<int>(std::strlen(text)) : length};
  int i = skip_blanks(s, 0);
  // Blank text is a failure, unlike text that merely holds no date field.
  if (i >= s.n || s.at(i) == 0) return fail(r);
  if (!want_used) blank = true;
  if (s.at(i) == '@') {
    const char* now = "@NOW";
    for (int k = 0; k < 4; ++k)
      if (common::char_upper(s.at(i + k)) != now[k] || i + k >= s.n) return fail(r);
    r.date = clock_now(false);
    r.unit = FreqMillisecond;
    i += 4;
    if (want_used) r.used = i;
    else if (skip_blanks(s, i) < s.n && s.at(skip_blanks(s, i)) != 0) return fail(r);
    return true;
  }
  const bool undated = spec && spec->unit == FreqUndated;
  // The U prefix is optional, and the offset added to pos below keeps it in the count of
  // characters used.
  if (undated && common::char_upper(s.at(i)) == 'U') ++i;
  DateTokens tk;
  int pos = tokenize_date(s.t + i, s.n - i, blank, tk);
  if (pos < 0) return fail(r);
  pos += i;
  int zone = kIntNA;
  if (tk.parts > 3) {
    int j = blank ? skip_blanks(s, pos) : pos;
    char c = s.at(j);
    if (j < s.n && (is_alpha(c) || c == '+' || c == '-')) {
      int zl;
      // The compact form is read only when the whole text must be a date. With want_used, "+0100"
      // is left unread for the caller.
      zone = parse_zone_designator(s.t + j, s.n - j, zl, !want_used);
      if (zone != kIntNA) pos = j + zl;
    }
  }
  if (want_used) {
    r.used = tk.parts == 0 ? i : pos;
  } else {
    int j = skip_blanks(s, pos);
    if (j < s.n && s.at(j) != 0) return fail(r);
  }
  // Without want_used the tail check above has already refused such text, except for a lone U on
  // an undated grid.
  if (tk.parts == 0) {
    r.date = kMissingDate;
    return true;
  }
  const int used = r.used;
  const int order = order_of(hints);
  const bool period_hints = (hints & kHintsPeriodMask) != 0;
  CalDate d{-1, 0};
  const int64_t* v = tk.values;
  const int* nd = tk.digits;
  int fields = tk.parts > 3 ? 3 : tk.parts;
  bool ok = false;
  if (fields == 1) {
    if (tk.month_name) return fail(r);
    if (undated) {
      r.date = undated_pair(v[0]);
      r.unit = FreqUndated;
      r.used = used;
      return true;
    }
    if (period_hints) {
      static constexpr int kDiv[5] = {10, 100, 10, 100, 1000};
      // Splits a packed number by the width of its period: "20241" is quarter 1 of 2024, "2024065"
      // is day 65. ydig is what remains for the year, so "241" is windowed. The precedence of the
      // hints must stay the same as in from_period_hint.
      int div = (hints & kHintYearQuarter) ? kDiv[0] : (hints & kHintYearMonth) ? kDiv[1] : (hints & kHintYearHalf) ? kDiv[2]
                : (hints & kHintYearWeek) ? kDiv[3] : kDiv[4];
      int ydig = nd[0] - (div == 10 ? 1 : div == 100 ? 2 : 3);
      if (!from_period_hint(r, hints, v[0] / div, ydig, v[0] % div, pivot)) return fail(r);
      d = r.date;
      ok = true;
    } else if ((hints & kHintTimeOfDay) && nd[0] <= 2 && v[0] >= 1 && v[0] <= 24) {
      // Caught here so that 24 fails instead of falling through to the next branch as a year.
      if (v[0] == 24) return fail(r);
      d = CalDate{0, static_cast<int32_t>(v[0] * kMsPerHour)};
      r.unit = FreqHourly;
      ok = true;
    } else if (nd[0] <= 4) {
      ok = ymd(d, v[0], 1, 1, year_pivot(nd[0], pivot));
      r.unit = FreqAnnual;
    } else if (nd[0] <= 6) {
      // Splits into pairs from the right, so five digits leave a single-digit first field: "30524"
      // is 3, 5, 24, which month-first reads as 5 March 2024.
      int64_t aa = v[0] / 10000, bb = (v[0] / 100) % 100, cc = v[0] % 100;
      int64_t y, m, dd;
      if (order == 0) { m = aa; dd = bb; y = cc; }
      else if (order == 1) { dd = aa; m = bb; y = cc; }
      else { y = aa; m = bb; dd = cc; }
      r.unit = FreqDaily7;
      // "45356" splits into month 4 and day 53, which cannot be a date, so with this hint it is
      // taken as day number 45356.
      if ((m < 1 || m > 12 || dd < 1 || dd > 31) && (hints & kHintDayNumberFallback)) {
        ok = day_in_range(v[0]);
        d = CalDate{static_cast<int32_t>(v[0]), 0};
      } else {
        ok = ymd(d, y, m, dd, pivot);
      }
    } else if (nd[0] <= 8) {
      int64_t a = v[0];
      r.unit = FreqDaily7;
      // The year has four digits here, at the front or the back depending on the order. "20240305"
      // needs the year-first hint; month-first would see month 20 and fail.
      if (order == 2) ok = ymd(d, a / 10000, (a / 100) % 100, a % 100, kNoWindow);
      else if (order == 0) ok = ymd(d, a % 10000, a / 1000000, (a / 10000) % 100, kNoWindow);
      else ok = ymd(d, a % 10000, (a / 10000) % 100, a / 1000000, kNoWindow);
    } else {
      return fail(r);
    }
  } else if (fields == 2) {
    if (tk.month_name) {
      // The number beside a month name is always the year, never the day: "5 Mar" with pivot 30 is
      // March 2005.
      int yi = nd[0] == -1 ? 1 : 0, mi = 1 - yi;
      ok = ymd(d, v[yi], v[mi], 1, year_pivot(nd[yi], pivot));
      r.unit = FreqMonthly;
    } else if ((hints & kHintTimeOfDay) && tk.separator == ':' && tk.parts == 2) {
      int ms;
      ok = v[0] <= 23 && v[1] <= 59 && hms_to_ms(ms, static_cast<int>(v[0]), static_cast<int>(v[1]), 0, 0);
      // Day 0 carries a time without a date, the same day that 1/1/1 from move_to_time gives.
      d = CalDate{0, ms};
      r.unit = FreqMinutely;
    } else {
      int yi = (hints & kHintPeriodFirst) ? 1 : 0, pi = 1 - yi;
      int64_t year = v[yi], per = v[pi];
      if (year > 9999 || per > 100000) return fail(r);
      // The year is windowed once, here. The calls below pass kNoWindow or a digit count of 4 so
      // that it is not windowed again.
      int y = window_year(static_cast<int>(year), year_pivot(nd[yi], pivot));
      if (is_freq_letter(tk.separator)) {
        char one[2] = {tk.separator, 0};
        int unit = freq_from_name(one, 1);
        ok = date_of_period_in_year(d, unit, y, static_cast<int>(per));
        r.unit = unit;
      } else if (period_hints) {
        ok = from_period_hint(r, hints, y, 4, per, pivot);
        d = r.date;
      } else if (tk.separator == '-' && yi == 0 && nd[0] == 4 && nd[1] == 2) {
        // ISO year and month ("2020-01") names a month on any page, not a period of the page.
        ok = ymd(d, y, per, 1, kNoWindow);
        r.unit = FreqMonthly;
      } else if (spec && spec->unit != FreqNone && !undated) {
        ok = grid_date_from_year_period(*spec, d, y, static_cast<int>(per), false, kNoWindow, false);
        r.unit = spec->unit;
        // A grid step may span several units; the count lets parse_date_text find the end of the
        // whole step.
        r.count = spec->mult;
      } else {
        return fail(r);
      }
    }
  } else {
    int64_t y, m, dd;
    int ydig;
    if (tk.month_name) {
      if (nd[0] == -1) {
        m = v[0];
        // A number of more than two digits beside a short one is the year; otherwise the later of
        // the two is, as in "Mar 5 24". With the name in the middle, the year-first hint can also
        // choose the first.
        if (nd[1] > 2 && nd[2] <= 2) { y = v[1]; ydig = nd[1]; dd = v[2]; }
        else { y = v[2]; ydig = nd[2]; dd = v[1]; }
      } else if (nd[2] == -1) {
        m = v[2];
        if (nd[0] > 2 && nd[1] <= 2) { y = v[0]; ydig = nd[0]; dd = v[1]; }
        else { y = v[1]; ydig = nd[1]; dd = v[0]; }
      } else {
        m = v[1];
        if ((nd[0] > 2 && nd[2] <= 2) || order == 2) { y = v[0]; ydig = nd[0]; dd = v[2]; }
        else { y = v[2]; ydig = nd[2]; dd = v[0]; }
      }
    } else {
      int o;
      // A long first number is the year whatever the hints say. A long last number rules out
      // year-first, so "3/5/2024" under that hint is read month first, as 5 March.
      if (nd[0] > 2) o = 2;
      else if (nd[2] <= 2) o = order;
      else o = order == 1 ? 1 : 0;
      if (o == 2) { y = v[0]; ydig = nd[0]; m = v[1]; dd = v[2]; }
      else if (o == 1) { dd = v[0]; m = v[1]; y = v[2]; ydig = nd[2]; }
      else { m = v[0]; dd = v[1]; y = v[2]; ydig = nd[2]; }
    }
    ok = ymd(d, y, m, dd, year_pivot(ydig, pivot));
    r.unit = FreqDaily7;
  }
  if (!ok || d.day < 0) return fail(r);
  if (tk.parts > 3) {
    int ms;
    int64_t h = v[3], mi = tk.parts > 4 ? v[4] : 0, se = tk.parts > 5 ? v[5] : 0, mil = tk.parts > 6 ? v[6] : 0;
    if (h > 23 || mi > 59 || se > 59 || mil > 999 ||
        !hms_to_ms(ms, static_cast<int>(h), static_cast<int>(mi), static_cast<int>(se), static_cast<int>(mil)))
      return fail(r);
    d.ms = ms;
    // Indexed by the number of parts, so the last part written sets the unit: "2024-03-05 14:30"
    // has five parts and is minutely.
    static constexpr int kUnits[8] = {0, 0, 0, 0, FreqHourly, FreqMinutely, FreqSecondly, FreqMillisecond};
    r.unit = kUnits[tk.parts];
    r.count = 1;
  }
  // The offset is east of UTC, so it is subtracted: 14:30 EST, at -300, becomes 19:30 UTC. The
  // shift can change the day.
  if (zone != kIntNA && !date_shift(d, FreqMinutely, -static_cast<int64_t>(zone), false)) return fail(r);
  r.date = d;
  r.used = used;
  return true;
}

bool parse_date_text(FreeDateResult& r, const char* text, int length, bool want_used, bool blank,
                     bool end_of_period, const FreqGrid* spec, int hints, int pivot) {
  if (!parse_free_date(r, text, length, want_used, blank, spec, hints, pivot)) return false;
  // Undated numbers and the missing date have no period to end, so they pass through unchanged.
  if (end_of_period && r.unit != FreqUndated && r.unit != FreqNone && r.date.day >= 0) {
    CalDate d = r.date;
    // Steps to the start of the next period, then back one millisecond: "2024Q1" goes to 1 April
    // and ends at 23:59:59.999 on 31 March. The day is tested between the two steps, because a
    // shift that leaves no date must fail before the second one.
    date_shift(d, r.unit, r.count, true);
    if (d.day < 0) return fail(r);
    date_shift(d, FreqMsOffset, -1, false);
    r.date = d;
  }
  return true;
}

}  // namespace tabrix::cal
