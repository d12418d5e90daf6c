/*
 * Converts frequency grids and weekday/time windows to and from text, and picks display names and
 * date patterns. Reading goes from left to right with one index: multiplier, unit word, bracket,
 * then an optional anchor date, and only then is the grid built with grid_set. A bracket means a
 * window for daily and finer units, a weekday or month alignment for some coarser ones. Writing
 * goes through a small bounded Writer and produces the same bracket forms.
 */
#include "libs/common/calendar/freq_text.h"

#include <cstring>

#include "libs/common/calendar/date_parse.h"
#include "libs/common/calendar/date_text.h"

namespace tabrix::cal {
namespace {

int skip_spaces(const char* t, int n, int i) {
  while (i < n && t[i] == ' ') ++i;
  return i;
}

// The hint grid an anchor is read against: this unit and multiplier on the default origin.
FreqGrid hint_grid(int unit, int mult) {
  FreqGrid h;
  grid_init(h, unit, mult, unit == FreqUndated ? kUndatedZero : kDefaultDatedOrigin, 0, false);
  return h;
}

// The anchor is read against a hint grid of the same unit and multiplier. The output is written
// only when a real date was found, so a caller's default survives a failure.
bool read_anchor(CalDate& out, const char* text, int length, int unit, int mult, const AnchorReading& rd) {
  FreqGrid h = hint_grid(unit, mult);
  FreeDateResult r;
  if (!parse_free_date(r, text, length, false, true, &h, rd.hints, rd.pivot)) return false;
  if (r.date == kMissingDate) return false;
  out = r.date;
  return true;
}

// A weekday item of a range: name or decimal number; false for a word that is no weekday.
bool read_range_day(const char* t, int n, int& i, int& day, bool& given) {
  // No item at all is still success, with given false and day unchanged; the caller decides
  // whether the weekday was required. Numbers are not checked here, since parse_day_time_range
  // tests the range 1 to 7 at its end.
  given = false;
  if (i < n && is_alpha(t[i])) {
    int used;
    int w = parse_weekday_name(t + i, n - i, used);
    if (w < 0) return false;
    day = w;
    i += used;
    given = true;
  } else if (i < n && is_digit(t[i])) {
    int v = 0, k = 0;
    while (i + k < n && is_digit(t[i + k]) && k < 9) v = v * 10 + (t[i + k++] - '0');
    day = v;
    i += k;
    given = true;
  }
  return true;
}

// A time of day of a range (day 0), or a bare number of hours.
bool read_range_time(const char* t, int n, int& i, bool end, int& ms) {
  FreeDateResult r;
  // Full time texts are tried first. A result on any day other than 0 carries a date and is not
  // accepted as a time of day.
  if (parse_date_text(r, t + i, n - i, true, false, end, nullptr, kHintTimeOfDay, kDefaultPivot) &&
      r.used > 0 && r.date.day == 0) {
    ms = r.date.ms;
    i += r.used;
    return true;
  }
  if (i < n && is_digit(t[i])) {
    int v = 0, k = 0;
    while (i + k < n && is_digit(t[i + k]) && k < 9) v = v * 10 + (t[i + k++] - '0');
    i += k;
    // A bare hour covers the whole hour when it ends a range: 17 gives 17 * 3600000 + 3599999 =
    // 64799999, the last millisecond before 18:00. As a start it gives 61200000.
    ms = end ? v * kMsPerHour + kMsPerHour - 1 : v * kMsPerHour;
    if (v > 23) ms = -1;
    return true;
  }
  return false;
}

// Appends to a caller's buffer without ever passing len. The first piece that does not fit clears
// ok and later pieces are dropped too, so the text is cut between pieces and not inside one.
struct Writer {
  char* buf;
  int len;
  int pos = 0;
  bool ok = true;
  void put(const char* s, int n) {
    if (!ok) return;
    if (pos + n > len) {
      ok = false;
      return;
    }
    std::memcpy(buf + pos, s, n);
    pos += n;
  }
  void put(const char* s) { put(s, static_cast<int>(std::strlen(s))); }
  void put_int(int64_t v) {
    char tmp[24];
    int n = format_uint(tmp, sizeof tmp, v, 0, 0);
    put(tmp, n);
  }
  bool finish(int* out_len) {
    // Text that fills the buffer exactly still counts as success but has no terminator, so the
    // length in out_len is what callers can rely on.
    if (pos < len) buf[pos] = 0;
    if (out_len) *out_len = pos;
    return ok;
  }
};

void put_weekday(Writer& w, int day, bool names) {
  if (names && day >= 1 && day <= 7) w.put(weekday_name(day), 3);
  else w.put_int(day < 0 ? 0 : day);
}

}  // namespace

// Reads weekdays, then times, into a range that starts from the defaults, so an empty text keeps
// those. The range is modified while reading and must be ignored when the result is false.
bool parse_day_time_range(DayTimeRange& out, const char* text, int end, int* out_end) {
  out = DayTimeRange{};
  if (out_end) *out_end = 0;
  if (!text) return false;
  const int n = end < 0 ? static_cast<int>(std::strlen(text)) : end;
  int i = skip_spaces(text, n, 0);
  bool given;
  if (!read_range_day(text, n, i, out.first_day, given)) return false;
  i = skip_spaces(text, n, i);
  // After the first weekday a comma separates weekdays just as a dash does. Times are therefore
  // read only after a second weekday and a further comma, as in Mon-Fri,9:00-17:00.
  if (i < n && (text[i] == '-' || text[i] == ',')) {
    i = skip_spaces(text, n, i + 1);
    bool last_given;
    if (!read_range_day(text, n, i, out.last_day, last_given) || !last_given) return false;
  } else if (given) {
    out.last_day = out.first_day;
  }
  i = skip_spaces(text, n, i);
  if (i < n && text[i] == ',') {
    i = skip_spaces(text, n, i + 1);
    if (!read_range_time(text, n, i, false, out.first_ms)) return false;
    // The look ahead uses its own index, so that without a second time the reported end stays
    // directly behind the first one.
    int j = skip_spaces(text, n, i);
    if (j < n && (text[j] == '-' || text[j] == ',')) {
      i = skip_spaces(text, n, j + 1);
      if (!read_range_time(text, n, i, true, out.last_ms)) return false;
    } else {
      out.last_ms = out.first_ms;
    }
  }
  // A caller that asks for the end position handles what follows, such as the closing bracket in
  // parse_freq_grid. Without it, anything but trailing spaces is an error.
  if (out_end) {
    *out_end = i;
  } else if (skip_spaces(text, n, i) < n) {
    return false;
  }
  // The first value may be greater than the last: Sat-Mon (6 to 1) passes, as does a time window
  // across midnight. Only the single values are limited.
  return out.first_day >= 1 && out.first_day <= 7 && out.last_day >= 1 && out.last_day <= 7 &&
         out.first_ms >= 0 && out.first_ms < kMsPerDay && out.last_ms >= 0 && out.last_ms < kMsPerDay;
}

bool day_time_range_to_text(const DayTimeRange& r, char* buffer, int length, int* out_len, bool weekday_names) {
  Writer w{buffer, length};
  // A full range gives an empty text with a true result.
  if (!day_time_range_is_full(r)) {
    put_weekday(w, r.first_day, weekday_names);
    w.put("-");
    put_weekday(w, r.last_day, weekday_names);
    if (r.first_ms > 0 || r.last_ms < kMsPerDay - 1) {
      char t[24];
      int n;
      w.put(",");
      // Cutting to whole seconds keeps milliseconds out of the text: an end of 64799999 is written
      // from 64799000, that is 17:59:59.
      default_date_text(0, (r.first_ms / 1000) * 1000, t, sizeof t, &n);
      w.put(t, n);
      w.put("-");
      default_date_text(0, (r.last_ms / 1000) * 1000, t, sizeof t, &n);
      w.put(t, n);
    }
  }
  return w.finish(out_len);
}

// Both times are always read and stored, a null, unreadable or dated text as -1, so the range
// holds usable values only when the result is true.
bool day_time_range_from_texts(DayTimeRange& out, int first_day, int last_day, const char* first_time,
                               const char* last_time, int pivot) {
  out.first_day = first_day;
  out.last_day = last_day;
  auto read = [&](const char* t) {
    FreeDateResult r;
    if (!t || !parse_free_date(r, t, -1, false, true, nullptr, kHintTimeOfDay, pivot) || r.date.day != 0) return -1;
    return static_cast<int>(r.date.ms);
  };
  out.first_ms = read(first_time);
  out.last_ms = read(last_time);
  return first_day >= 1 && first_day <= 7 && last_day >= 1 && last_day <= 7 && out.first_ms >= 0 && out.last_ms >= 0;
}

bool grid_set_with_anchor_text(FreqGrid& g, int unit, int mult, const DayTimeRange* range,
                               const char* anchor_text, int alignment, bool normalize,
                               const AnchorReading& reading) {
  CalDate anchor;
  if (unit != FreqNone && anchor_text && *anchor_text &&
      read_anchor(anchor, anchor_text, -1, unit, mult, reading))
    return grid_set(g, unit, mult, range, anchor, alignment, normalize);
  // Reached without a usable anchor. The grid is still set up, on the default origin and with a
  // multiplier of at least 1.
  grid_init(g, unit, mult < 1 ? 1 : mult,
            (unit == FreqUndated || unit == FreqNone) ? kUndatedZero : kDefaultDatedOrigin, 0, false);
  g.alignment = alignment;
  if (range && !day_time_range_is_full(*range)) {
    grid_set_bounds(g, range->first_day, range->last_day, range->first_ms, range->last_ms, false, false);
    // Puts observation 0 back on the origin's own count, whatever offset grid_set_bounds left.
    g.offset = 0;
  }
  // True only when no anchor text was passed. False does not mean an empty grid here: an empty or
  // unreadable anchor also ends with the grid set up above.
  return anchor_text == nullptr;
}

bool parse_freq_grid(FreqGrid& g, const char* text, int end, int* out_end, const char* anchor_text,
                     int alignment, bool normalize, const AnchorReading& reading) {
  if (out_end) *out_end = 0;
  auto failed = [&]() {
    grid_clear(g);
    return false;
  };
  if (!text) return failed();
  const int n = end < 0 ? static_cast<int>(std::strlen(text)) : end;
  int i = skip_spaces(text, n, 0);
  if (i >= n) return failed();
  int64_t mult = 1;
  bool had_digits = false;
  int unit = FreqNone;
  if (is_digit(text[i])) {
    mult = 0;
    int k = 0;
    while (i < n && is_digit(text[i])) {
      // Nine digits at most keep the multiplier within int for the casts further down.
      if (++k > 9) return failed();
      mult = mult * 10 + (text[i++] - '0');
    }
    had_digits = true;
    if (mult < 1) return failed();
  }
  if (i < n && is_alpha(text[i])) {
    // Digits and dashes belong to the word, so D5 and TEN-DAY reach freq_from_name whole.
    int start = i;
    while (i < n && (is_alpha(text[i]) || is_digit(text[i]) || text[i] == '-')) ++i;
    unit = freq_from_name(text + start, i - start);
    if (unit == FreqNone) return failed();
  } else if (had_digits && (mult == 5 || mult == 7)) {
    // A lone 5 or 7 names the daily unit with that many days a week and is not a multiplier. Other
    // numbers without a unit word fail.
    unit = mult == 5 ? FreqDaily5 : FreqDaily7;
    mult = 1;
  } else {
    return failed();
  }
  DayTimeRange range;
  if (i < n && text[i] == '(') {
    ++i;
    if (unit >= FreqDaily7) {
      int used;
      if (!parse_day_time_range(range, text + i, n - i, &used)) return failed();
      i += used;
    } else if (unit == FreqFortnightly || unit == FreqWeekly || unit == FreqDaily5) {
      i = skip_spaces(text, n, i);
      int used;
      int d = parse_weekday_name(text + i, n - i, used);
      if (d < 0) return failed();
      i += used;
      if (unit == FreqFortnightly && i < n && text[i] == '2') {
        d += 7;
        ++i;
      } else if (unit == FreqFortnightly && i < n && text[i] == '1') {
        ++i;
      }
      // A weekday written in the text replaces the caller's alignment. With Monday as 1, W(Wed)
      // gives 199 + 3 = 202, and F(Tue2) gives 199 + 2 + 7 = 208 because the 2 selects the second
      // week.
      alignment = 199 + d;
    } else if (unit >= FreqAnnual && unit <= FreqQuarterly) {
      i = skip_spaces(text, n, i);
      int used;
      int m = parse_month_name(text + i, n - i, used);
      if (m < 0) return failed();
      i += used;
      // Month alignments start at 100, which grid_parse_at relies on to recognise them: A(Jul)
      // gives 99 + 7 = 106.
      alignment = 99 + m;
    } else {
      return failed();
    }
    i = skip_spaces(text, n, i);
    if (i >= n || text[i] != ')') return failed();
    ++i;
  }
  const char* anchor = nullptr;
  int anchor_len = -1;
  // The pointers are compared, not the contents: passing text itself means that the anchor follows
  // the frequency. Its length is passed along because text may end at n without a terminator.
  if (anchor_text == text) {
    // Set before the anchor is read, so a bad anchor still leaves the end of the frequency here
    // while g is cleared.
    if (out_end) *out_end = i;
    int j = skip_spaces(text, n, i);
    if (j < n) {
      anchor = text + j;
      anchor_len = n - j;
    }
  } else {
    if (out_end) *out_end = i;
    else if (skip_spaces(text, n, i) < n) return failed();
    if (anchor_text && *anchor_text) anchor = anchor_text;
  }
  CalDate at = unit == FreqUndated ? kUndatedOrigin : kDefaultDatedOrigin;
  if (anchor && !read_anchor(at, anchor, anchor_len, unit, static_cast<int>(mult), reading)) return failed();
  if (!grid_set(g, unit, static_cast<int>(mult), &range, at, alignment, normalize)) return failed();
  // Records whether the position came from an anchor text or is only the default; undated grids
  // count as anchored.
  g.anchored = (anchor != nullptr || unit == FreqUndated) ? 1 : 0;
  return true;
}

// A bracket holds either the window or the alignment, and the window goes first: a grid with both
// shows only the window.
bool grid_to_text(const FreqGrid& g, char* buffer, int length, int* out_len, bool weekday_names,
                  bool with_alignment) {
  Writer w{buffer, length};
  DayTimeRange r;
  if (!grid_get_bounds(g, r.first_day, r.last_day, r.first_ms, r.last_ms, false)) {
    if (length > 0) buffer[0] = 0;
    if (out_len) *out_len = 0;
    return false;
  }
  if (g.mult != 1) w.put_int(g.mult);
  w.put(freq_unit_name(g.unit, true));
  const bool full = day_time_range_is_full(r);
  bool suffixed = false;
  if (!full) {
    char t[64];
    int n;
    day_time_range_to_text(r, t, sizeof t, &n, weekday_names);
    w.put("(");
    w.put(t, n);
    w.put(")");
    suffixed = true;
  } else if (!grid_has_natural_origin(g) && with_alignment) {
    // The alignment is derived from the start of observation 0, so an annual grid whose
    // observation starts in July becomes A(Jul).
    CalDate start = freq_date_of(g, 0, false);
    if (start.day >= 0 && g.unit >= FreqAnnual && g.unit <= FreqQuarterly) {
      int y, m, d;
      date_ymd(start.day, y, m, d);
      w.put("(");
      w.put(month_name(m), 3);
      w.put(")");
    } else if (start.day >= 0 && (g.unit == FreqWeekly || g.unit == FreqFortnightly)) {
      w.put("(");
      w.put(weekday_name(weekday_of(start.day)), 3);
      // Matches the reader, which adds 7 days for a 2 and none for a 1.
      if (g.unit == FreqFortnightly) w.put(fortnight_day(start.day) <= 7 ? "1" : "2");
      w.put(")");
    }
    suffixed = true;
  }
  if (!suffixed) {
    // Both daily units are written as D, so the digit is what separates them when no bracket
    // follows.
    if (g.unit == FreqDaily7) w.put("7");
    else if (g.unit == FreqDaily5) w.put("5");
  }
  return w.finish(out_len);
}

const char* freq_display_name(int unit) {
  // Indexed by the unit's value, so the order must follow the unit constants. Both daily units
  // share one name.
  static constexpr const char* kNames[15] = {"",           "Annually",    "Semi-annually", "Quarterly",
                                             "Monthly",    "Semi-monthly", "Ten-daily",    "Sixth-monthly",
                                             "Fortnightly", "Weekly",     "Daily",         "Daily",
                                             "Hourly",     "Minutely",    "Secondly"};
  return unit >= 0 && unit <= 14 ? kNames[unit] : "";
}

// Picks a row by unit and date order and a column by style. Yearly to monthly units use period
// patterns only with a natural origin; otherwise they break out of the switch and are shown as
// calendar dates.
const char* grid_default_format(const FreqGrid& g, int year_style, int part_style, int date_order) {
  using Row = const char* const[7];
  static constexpr Row kAnnual = {"YYYY", "YY", "YYYY", "YY", "YYYY", "YY", ""};
  static constexpr Row kPeriodic = {"YYYYFP", "YYFP", "YYYY", "YY", "YYYYFP", "YYFP", "P"};
  static constexpr Row kMonthly = {"YYYYFPP", "YYFPP", "YYYY", "YY", "YYYYFPP", "YYFPP", "PP"};
  static constexpr Row kDates[3] = {
      {"mm/DD/YYYY", "mm/DD/YY", "YYYY", "YY", "mm/YYYY", "mm/YY", "mm/DD"},
      {"dd/MM/YYYY", "dd/MM/YY", "YYYY", "YY", "mm/YYYY", "mm/YY", "dd/MM"},
      {"YYYY/MM/DD", "YY/MM/DD", "YYYY", "YY", "YYYY/MM", "YY/MM", "MM/DD"}};
  static constexpr Row kMinutes[3] = {
      {"mm/DD/YYYY HH:MI", "mm/DD/YY HH:MI", "YYYY HH:MI", "YY HH:MI", "mm/YYYY", "mm/YY", "mm/DD HH:MI"},
      {"dd/MM/YYYY HH:MI", "dd/MM/YY HH:MI", "YYYY HH:MI", "YY HH:MI", "mm/YYYY", "mm/YY", "dd/MM HH:MI"},
      {"YYYY/MM/DD HH:MI", "YY/MM/DD HH:MI", "YYYY", "YY", "YYYY/MM", "YY/MM", "MM/DD HH:MI"}};
  static constexpr Row kSeconds[3] = {
      {"mm/DD/YYYY HH:MI:SS", "mm/DD/YY HH:MI:SS", "YYYY HH:MI:SS", "YY HH:MI:SS", "mm/YYYY", "mm/YY", "mm/DD HH:MI:SS"},
      {"dd/MM/YYYY HH:MI:SS", "dd/MM/YY HH:MI:SS", "YYYY HH:MI:SS", "YY HH:MI:SS", "mm/YYYY", "mm/YY", "dd/MM HH:MI:SS"},
      {"YYYY/MM/DD HH:MI:SS", "YY/MM/DD HH:MI:SS", "YYYY", "YY", "YYYY/MM", "YY/MM", "MM/DD HH:MI:SS"}};
  int column;
  if (year_style == 2) {
    // Leaving out the year from a year-only pattern leaves nothing to show.
    if (part_style == 1) return "";
    column = 6;
  } else {
    const bool two = year_style == 1;
    // Columns come in pairs, four-digit year before two-digit: month and year (4) with two digits
    // (1) gives column 5, mm/YY in the first date row.
    column = (part_style == 1 ? 2 : part_style == 2 ? 4 : 0) + (two ? 1 : 0);
  }
  const int order = date_order <= 0 ? 0 : (date_order == 1 ? 1 : 2);
  const bool natural = grid_has_natural_origin(g);
  switch (g.unit) {
    case FreqUndated: return "p";
    case FreqAnnual: if (natural) return kAnnual[column]; break;
    case FreqSemiAnnual: case FreqQuarterly: if (natural) return kPeriodic[column]; break;
    case FreqMonthly: if (natural) return kMonthly[column]; break;
    case FreqSemiMonthly: case FreqTenDaily: case FreqFortnightly: case FreqWeekly:
    case FreqDaily5: case FreqDaily7: break;
    case FreqHourly: case FreqMinutely: return kMinutes[order][column];
    case FreqSecondly: case FreqMillisecond: return kSeconds[order][column];
    default: return "";
  }
  return kDates[order][column];
}

const char* freq_default_format(const FreqGrid& g, int style, int date_order) {
  // Together the two tables make styles 0 to 6 select the column of the same number. Style 7 and
  // styles out of range act as style 0.
  static constexpr int kYear[8] = {0, 1, 0, 1, 0, 1, 2, 0};
  static constexpr int kPart[8] = {0, 0, 1, 1, 2, 2, 0, 0};
  if (style < 0 || style > 7) style = 0;
  return grid_default_format(g, kYear[style], kPart[style], date_order);
}

bool grid_parse_at(FreqGrid& g, const char* text, CalDate date, int alignment, bool normalize) {
  FreqGrid parsed;
  if (!parse_freq_grid(parsed, text, -1, nullptr, nullptr, alignment, normalize, AnchorReading{})) {
    grid_clear(g);
    return false;
  }
  if (parsed.alignment >= 100) {
    int p = freq_period_of(parsed, date, false, nullptr);
    if (p == kIntNA) {
      grid_clear(g);
      return false;
    }
    // Moves the numbering without moving any boundary: if date lies in observation 3, adding 3 to
    // the offset makes that observation 0.
    parsed.offset += p;
    g = parsed;
    return true;
  }
  DayTimeRange range;
  // Only unit, multiplier and window are taken over from the parsed grid; its default position is
  // replaced by date.
  grid_get_bounds(parsed, range.first_day, range.last_day, range.first_ms, range.last_ms, false);
  return grid_set(g, parsed.unit, parsed.mult, &range, date, alignment, normalize);
}

}  // namespace tabrix::cal
