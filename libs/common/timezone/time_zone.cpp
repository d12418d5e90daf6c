/*
 * Reads and writes zone specifications, keeps their dated rules, and converts between UTC and
 * local time. Text flows from parse_list or add through parse_spec and parse_rule into add_rule,
 * which keeps the rules newest first; both conversions depend on that order when rule_for takes
 * the first rule that has begun. The table conversions go through with_zone, which builds a
 * temporary zone from specification text or looks one up by name, and then call to_local or
 * to_utc. Those two let dst_state decide where a time lies relative to the yearly transitions.
 */
#include "libs/common/timezone/time_zone.h"

#include <algorithm>
#include <cstring>

#include "libs/common/text/text_helpers.h"

namespace tabrix::cal {

namespace {

constexpr size_t kMaxNameLength = 127;

// A negative length means the text is null-terminated.
int text_length(const char* text, int length) {
  return length < 0 ? static_cast<int>(std::strlen(text)) : length;
}
int skip_blanks(const char* text, int length, int i) {
  // Line ends count as blanks: list texts put zones and rules on lines of their own.
  while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  return i;
}
bool at_end(const char* text, int length, int i) { return i >= length || text[i] == 0; }

bool effective_not_after(const CalDate& effective, const CalDate& date) {
  return effective.day < date.day || (effective.day == date.day && effective.ms <= date.ms);
}

// h[:mm[:ss]] after a transition date; characters read, 0 when none.
int parse_time_of_day(const char* text, int length, int& ms) {
  int i = 0, hours = 0, minutes = 0, seconds = 0;
  int n = parse_digits(text, length, 2, hours);
  if (n == 0) return 0;
  i = n;
  if (i < length && text[i] == ':') {
    n = parse_digits(text + i + 1, length - i - 1, 2, minutes);
    if (n != 2) return 0;
    i += 1 + n;
    if (i < length && text[i] == ':') {
      n = parse_digits(text + i + 1, length - i - 1, 2, seconds);
      if (n != 2) return 0;
      i += 1 + n;
    }
  }
  if (hours > 23 || minutes > 59 || seconds > 59) return 0;
  ms = hours * kMsPerHour + minutes * kMsPerMinute + seconds * kMsPerSecond;
  return i;
}

}  // namespace

int transition_rule_parse(const char* text, int length, TransitionRule& rule) {
  length = text_length(text, length);
  int i = skip_blanks(text, length, 0);
  int flags = 0, used = 0;
  if (holiday_name_parse(rule.date, flags, nullptr, text + i, length - i, &used) != kFeastDateRule)
    return 0;
  i += used;
  rule.time_ms = 0;
  // Blanks are looked past with a separate index, so without a time of day they stay unread and
  // the rule falls at midnight.
  int j = skip_blanks(text, length, i);
  if (j < length && is_digit(text[j])) {
    int n = parse_time_of_day(text + j, length - j, rule.time_ms);
    if (n == 0) return 0;
    i = j + n;
  }
  return i;
}

namespace {

int dst_period_parse(const char* text, int length, DstPeriod& period) {
  int i = transition_rule_parse(text, length, period.start);
  if (i == 0) return 0;
  i = skip_blanks(text, length, i);
  // The word "to" is optional and is taken only when no letter follows, so a longer word with the
  // same beginning is left to the rule parser.
  if (i + 1 < length && common::char_lower(text[i]) == 't' && common::char_lower(text[i + 1]) == 'o' &&
      (i + 2 >= length || !is_alpha(text[i + 2])))
    i += 2;
  int n = transition_rule_parse(text + i, length - i, period.end);
  if (n == 0) return 0;
  dst_period_set_wraps(period);
  return i + n;
}

void append_time_of_day(std::string& out, int ms) {
  int h = ms / kMsPerHour, m = ms / kMsPerMinute % 60, s = ms / kMsPerSecond % 60;
  out += std::to_string(h);
  out += ':';
  out += static_cast<char>('0' + m / 10);
  out += static_cast<char>('0' + m % 10);
  if (s != 0) {
    out += ':';
    out += static_cast<char>('0' + s / 10);
    out += static_cast<char>('0' + s % 10);
  }
}

bool append_offset(std::string& out, int minutes) {
  char buf[16];
  int written = 0;
  if (!tz_offset_to_text(minutes, buf, sizeof buf, &written)) return false;
  out.append(buf, static_cast<size_t>(written));
  return true;
}

int year_of_day(int day) {
  int year = 0, doy = 0;
  year_and_day_of_year(day, year, doy);
  return year;
}

}  // namespace

TransitionRule transition_rule_init(int month, int weekday, int n, int hours, int minutes, int seconds) {
  TransitionRule r;
  r.date = DateRule{month, weekday, n};
  r.time_ms = hours * kMsPerHour + minutes * kMsPerMinute + seconds * kMsPerSecond;
  return r;
}

// Different months settle the order by themselves: a start in October and an end in April wraps.
// Within one month the rules are resolved to days of the sample year 2000, and on the same day the
// times decide.
void dst_period_set_wraps(DstPeriod& p) {
  if (p.start.date.month != p.end.date.month) {
    p.wraps = p.end.date.month < p.start.date.month;
    return;
  }
  int s = -1, e = -1;
  nth_weekday_of_month(s, 2000, p.start.date);
  nth_weekday_of_month(e, 2000, p.end.date);
  p.wraps = e < s || (e == s && p.end.time_ms < p.start.time_ms);
}

// 23:00 plus 7200 seconds makes 90000000 ms, which becomes 3600000 ms on the next day; a second
// day would not be carried.
void datepair_add_seconds(CalDate& d, int seconds) {
  int64_t ms = int64_t{d.ms} + int64_t{seconds} * 1000;
  if (ms >= kMsPerDay) { ms -= kMsPerDay; ++d.day; }
  else if (ms < 0) { ms += kMsPerDay; --d.day; }
  d.ms = static_cast<int32_t>(ms);
}

// Returns -1 before the transition, 1 after it and 0 inside the skipped or repeated stretch, which
// is as long as the shift. A positive shift puts that stretch after the rule's time, a negative
// one before it. With a 2:00 rule and +60 minutes, 2:30 gives b = 30 minutes and so 0, and 3:00
// gives 1; with -60 minutes, 1:30 gives b = 30 minutes and so 0, and 2:00 gives 1.
int transition_compare(const TransitionRule& rule, CalDate date, int shift_ms) {
  int64_t b = int64_t{date.ms} - std::min(shift_ms, 0) - rule.time_ms;
  int day = date.day;
  // Times earlier than the rule's time count with the day before, so the month and day comparisons
  // below settle them too.
  if (b < 0) {
    --day;
    b += kMsPerDay;
  }
  int year = 0, month = 0, dom = 0;
  date_ymd(day, year, month, dom);
  if (month < rule.date.month) return -1;
  if (month > rule.date.month) return 1;
  int rule_day = -1;
  if (!nth_weekday_of_month(rule_day, year, rule.date)) return 1;
  if (day < rule_day) return -1;
  if (day > rule_day) return 1;
  return b >= std::abs(shift_ms) ? 1 : 0;
}

// The end is compared with the negated shift because the clocks go back there: the repeated hour
// lies before the end time, while the skipped hour lies after the start time.
DstState dst_state(const DstPeriod& p, CalDate local, int shift_ms) {
  int s = transition_compare(p.start, local, shift_ms);
  int e = transition_compare(p.end, local, -shift_ms);
  if (!p.wraps) {
    if (s < 0) return kDstStandard;
    if (s == 0) return kDstSkipped;
    if (e < 0) return kDstDaylight;
    if (e == 0) return kDstRepeated;
    return kDstStandard;
  }
  // Daylight time spans New Year here, so the end is tested first. With an October start and an
  // April end, January is before the end and daylight, July is past the end but before the start
  // and standard, and December is past both and daylight.
  if (e < 0) return kDstDaylight;
  if (e == 0) return kDstRepeated;
  if (s < 0) return kDstStandard;
  if (s == 0) return kDstSkipped;
  return kDstDaylight;
}

// The number of digits chooses the reading: 530 and 0530 are hours and minutes, 330 in total,
// while one or two digits are hours with an optional :mm. On failure minutes keeps its value.
int tz_offset_parse(const char* text, int length, int& minutes) {
  length = text_length(text, length);
  int i = skip_blanks(text, length, 0);
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i++] == '-';
    i = skip_blanks(text, length, i);
  }
  int start = i;
  while (i < length && is_digit(text[i])) ++i;
  int digits = i - start;
  if (digits == 0 || digits > 4) return 0;
  int value = 0;
  if (digits >= 3) {
    int hhmm = 0;
    parse_digits(text + start, digits, 4, hhmm);
    if (hhmm % 100 > 59) return 0;
    value = hhmm / 100 * 60 + hhmm % 100;
  } else {
    int hours = 0;
    parse_digits(text + start, digits, 2, hours);
    value = hours * 60;
    int j = skip_blanks(text, length, i);
    if (j < length && text[j] == ':') {
      j = skip_blanks(text, length, j + 1);
      int mins = 0;
      int n = parse_digits(text + j, length - j, 2, mins);
      if (n == 0 || mins > 59) return 0;
      value += mins;
      i = j + n;
    } else if (hours >= 24) {
      // No offset reaches a day: a bare two-digit number from 24 on counts minutes ("+60").
      value = hours;
    }
  }
  minutes = negative ? -value : value;
  return i;
}

bool tz_offset_to_text(int minutes, char* buffer, int size, int* written) {
  int a = std::abs(minutes);
  if (a >= 24 * 60 || size <= 5) return false;
  // For -330 the digits are 0, 5, 3 and 0, giving -05:30. The last digit can come from the full
  // amount because 60 is a multiple of 10.
  char text[6] = {minutes < 0 ? '-' : '+', static_cast<char>('0' + a / 600), static_cast<char>('0' + a / 60 % 10),
                  ':', static_cast<char>('0' + a % 60 / 10), static_cast<char>('0' + a % 10)};
  // With written the caller gets the length and no terminator, so 6 bytes are enough; without it a
  // seventh holds the closing zero.
  int need = written ? 6 : 7;
  if (size < need) return false;
  std::memcpy(buffer, text, 6);
  if (written) *written = 6;
  else buffer[6] = 0;
  return true;
}

bool transition_to_text(std::string& out, const TransitionRule& rule) {
  char buf[32];
  int written = 0;
  if (!month_day_rule_to_text(buf, sizeof buf, &written, rule.date, 0, false)) return false;
  out.append(buf, static_cast<size_t>(written));
  if (rule.time_ms != 0) {
    out += ' ';
    append_time_of_day(out, rule.time_ms);
  }
  return true;
}

bool dst_period_to_text(std::string& out, const DstPeriod& p, bool with_to) {
  if (!transition_to_text(out, p.start)) return false;
  out += with_to ? " to " : " ";
  return transition_to_text(out, p.end);
}

bool tz_rule_to_text(std::string& out, const TzRule& rule, bool with_to) {
  if (!append_offset(out, rule.std_offset)) return false;
  if (rule.dst_shift == 0) return true;
  out += ' ';
  if (!append_offset(out, rule.dst_shift)) return false;
  out += ' ';
  return dst_period_to_text(out, rule.period, with_to);
}

TimeZone::TimeZone(int base_offset, std::string_view name) : base_offset_(base_offset) { set_name(name); }

// The key leaves out a leading bracketed group, so (UTC-05:00) America/New_York is matched as
// america/new_york. An opening bracket without a closing one stays in the key.
void TimeZone::set_name(std::string_view name) {
  name_ = std::string(name.substr(0, std::min(name.size(), kMaxNameLength)));
  std::string_view key = name_;
  size_t i = 0;
  while (i < key.size() && key[i] == ' ') ++i;
  if (i < key.size() && key[i] == '(') {
    size_t close = key.find(')', i);
    if (close != std::string_view::npos) i = close + 1;
  }
  while (i < key.size() && key[i] == ' ') ++i;
  key_ = common::lower_ascii(key.substr(i, kMaxNameLength));
}

// A rule valid from the start also sets the base offset, and without daylight time it needs no
// entry of its own. A stored rule goes in front of the first one that is not newer, so it takes
// precedence over an earlier entry with the same date.
void TimeZone::add_rule(const TzRule& rule) {
  if (rule.effective.day <= 0 && rule.effective.ms <= 0) {
    base_offset_ = rule.std_offset;
    if (rule.dst_shift == 0) return;
  }
  auto pos = std::find_if(rules_.begin(), rules_.end(), [&](const TzRule& r) {
    return effective_not_after(r.effective, rule.effective);
  });
  rules_.insert(pos, rule);
}

bool TimeZone::parse_rule(int year, const char* text, int length, int* used) {
  length = text_length(text, length);
  TzRule rule;
  int i = tz_offset_parse(text, length, rule.std_offset);
  if (i == 0) return false;
  int j = skip_blanks(text, length, i);
  if (j < length && (text[j] == '+' || text[j] == '-')) {
    int n = tz_offset_parse(text + j, length - j, rule.dst_shift);
    if (n == 0) return false;
    j += n;
    n = dst_period_parse(text + j, length - j, rule.period);
    if (n == 0) return false;
    i = j + n;
  }
  // With used the caller continues after the rule; without it nothing but blanks may remain.
  if (used) *used = i;
  else if (!at_end(text, length, skip_blanks(text, length, i))) return false;
  if (year <= 1 && rule.dst_shift == 0) {
    base_offset_ = rule.std_offset;
    return true;
  }
  if (year > 9999) return false;
  if (year > 1) {
    rule.effective.day = date_from_ydoy(year, 1);
    // A wrapping period covers New Year, so a start on 1 January would fall inside it and split
    // one summer between two rules. The month table moves the start further into the year.
    if (rule.period.wraps && rule.dst_shift != 0) rule.effective.day += month_starts(year)[6] - 1;
  }
  add_rule(rule);
  return true;
}

bool TimeZone::parse_spec(const char* text, int length, int* used) {
  length = text_length(text, length);
  // Rules go into a copy that replaces the zone at the end, so a bad later rule leaves the zone as
  // it was. Rules already present stay, and the new ones join them.
  TimeZone parsed = *this;
  int i = 0;
  bool first = true;
  for (;;) {
    i = skip_blanks(text, length, i);
    int year = 1;
    if (i < length && text[i] == '@') {
      i = skip_blanks(text, length, i + 1);
      int start = i;
      // The digit loop stops once the value reaches 100000, which keeps it within int; parse_rule
      // then refuses years above 9999.
      int64_t y = 0;
      while (i < length && is_digit(text[i]) && y < 100000) y = y * 10 + (text[i++] - '0');
      if (i > start) year = static_cast<int>(y);
      i = skip_blanks(text, length, i);
    } else if (!first) {
      // Rules after the first must begin with @; other text ends the specification, which lets
      // parse_list find the next quoted name.
      break;
    }
    int n = 0;
    if (!parsed.parse_rule(year, text + i, length - i, &n)) return false;
    i += n;
    first = false;
  }
  if (used) *used = i;
  else if (!at_end(text, length, i)) return false;
  *this = std::move(parsed);
  return true;
}

const TzRule* TimeZone::rule_for(CalDate date) const {
  // Rules are newest first, so the first one already in effect is the latest. Before the oldest
  // rule there is none, and the callers use the base offset.
  for (const TzRule& r : rules_)
    if (effective_not_after(r.effective, date)) return &r;
  return nullptr;
}

CalDate TimeZone::to_local(CalDate utc, int* dst_flag) const {
  if (dst_flag) *dst_flag = 0;
  if (utc.day < 0 || utc.ms < 0) return utc;
  CalDate local = utc;
  const TzRule* rule = rule_for(utc);
  if (!rule) {
    datepair_add_seconds(local, base_offset_ * 60);
    return local;
  }
  datepair_add_seconds(local, rule->std_offset * 60);
  if (rule->dst_shift != 0) {
    // The clock here still shows standard time, so a time in the skipped hour is already daylight,
    // and one in the repeated hour is its second, standard pass. For New York, 07:00 UTC on 10
    // March 2024 becomes 02:00, is skipped and ends as 03:00; 06:00 UTC on 3 November becomes
    // 01:00, is repeated and stays.
    DstState s = dst_state(rule->period, local, rule->dst_shift * kMsPerMinute);
    bool daylight = s == kDstSkipped || s == kDstDaylight;
    if (daylight) datepair_add_seconds(local, rule->dst_shift * 60);
    if (dst_flag) *dst_flag = daylight ? 1 : -1;
  }
  return local;
}

CalDate TimeZone::to_utc(CalDate local, int preference) const {
  if (local.day < 0 || local.ms < 0) return local;
  CalDate utc = local;
  const TzRule* rule = rule_for(local);
  if (!rule) {
    datepair_add_seconds(utc, -base_offset_ * 60);
    return utc;
  }
  if (rule->dst_shift != 0) {
    DstState s = dst_state(rule->period, local, rule->dst_shift * kMsPerMinute);
    // A skipped time has no UTC counterpart, whatever the preference. A repeated one has two:
    // 01:30 in New York on 3 November 2024 is 05:30 UTC when daylight time is preferred and 06:30
    // UTC when standard time is.
    if (s == kDstSkipped || (s == kDstRepeated && preference == kPreferReject)) return kMissingDate;
    if (s == kDstDaylight || (s == kDstRepeated && preference == kPreferDaylight))
      datepair_add_seconds(utc, -rule->dst_shift * 60);
  }
  datepair_add_seconds(utc, -rule->std_offset * 60);
  return utc;
}

bool TimeZone::spec_to_text(std::string& out, std::string_view separator, bool with_to) const {
  if (rules_.empty()) return append_offset(out, base_offset_);
  bool several = rules_.size() > 1;
  for (size_t k = 0; k < rules_.size(); ++k) {
    const TzRule& r = rules_[k];
    if (k > 0) out += separator;
    int year = r.effective.day > 0 ? year_of_day(r.effective.day) : 1;
    // A single rule from a later year keeps its year, so that the text reads back the same.
    if (several || year > 1) {
      out += '@';
      if (year > 1) out += std::to_string(year);
      out += ' ';
    }
    if (!tz_rule_to_text(out, r, with_to)) return false;
  }
  // The last rule is the oldest. If it begins later, the base offset before it is written as an @
  // without a year, which parse_rule reads back into base_offset_.
  if (rules_.back().effective.day > 0) {
    out += separator;
    out += "@ ";
    if (!append_offset(out, base_offset_)) return false;
  }
  return true;
}

TzTable::TzTable() { std::fill(std::begin(recent_), std::end(recent_), -1); }

const TimeZone& TzTable::utc() {
  static const TimeZone zone(0, "UTC");
  return zone;
}

// Zones are appended, so indexes held in recent_ stay valid.
void TzTable::push(std::unique_ptr<TimeZone> zone) { zones_.push_back(std::move(zone)); }

bool TzTable::add(std::string_view name, const char* spec, int spec_length, int* used) {
  auto zone = std::make_unique<TimeZone>(0, name);
  if (!zone->parse_spec(spec, spec_length, used)) return false;
  push(std::move(zone));
  return true;
}

// Zones added before a faulty entry stay in the table when false is returned.
bool TzTable::parse_list(const char* text, int length, int* used) {
  length = text_length(text, length);
  int i = skip_blanks(text, length, 0);
  while (i < length && text[i] == '"') {
    const char* close = static_cast<const char*>(std::memchr(text + i + 1, '"', static_cast<size_t>(length - i - 1)));
    if (!close) return false;
    std::string_view name(text + i + 1, static_cast<size_t>(close - text - i - 1));
    i = static_cast<int>(close - text) + 1;
    int n = 0;
    if (!add(name, text + i, length - i, &n)) return false;
    i = skip_blanks(text, length, i + n);
  }
  if (used) *used = i;
  else if (!at_end(text, length, i)) return false;
  return true;
}

bool TzTable::list_to_text(std::string& out, std::string_view sep) const {
  for (const auto& z : zones_) {
    out += '"';
    out += z->name();
    out += '"';
    out += sep;
    if (!z->spec_to_text(out, sep, true)) return false;
    out += sep;
    out += sep;
  }
  return true;
}

// Matching looks for the name anywhere in the key, ignoring ASCII case, and remembered zones come
// before table order, so a fragment found in several keys can give a remembered zone first. The
// name utc must match in full.
int TzTable::find(std::string_view name, bool remember) {
  if (name.empty()) return kLocal;
  std::string key = common::lower_ascii(name.substr(0, kMaxNameLength));
  if (key == "utc") return kUtc;
  for (int slot : recent_)
    if (slot >= 0 && slot < count() && zones_[static_cast<size_t>(slot)]->match_key().find(key) != std::string::npos)
      return slot;
  for (int k = 0; k < count(); ++k) {
    if (zones_[static_cast<size_t>(k)]->match_key().find(key) == std::string::npos) continue;
    if (remember) {
      // Remembered zones are not replaced: once the eight slots are taken, further finds are not
      // stored.
      for (int& slot : recent_)
        if (slot < 0) { slot = k; break; }
    }
    return k;
  }
  return kNotFound;
}

// The table owns the result. Zones sit behind unique_ptr, so a later push does not move them.
const TimeZone* TzTable::lookup(std::string_view name, bool remember) {
  int k = find(name, remember);
  if (k == kLocal) return &local_;
  if (k == kUtc) return &utc();
  if (k == kNotFound) return nullptr;
  return zones_[static_cast<size_t>(k)].get();
}

// Specification text must be read to its end, since parse_spec gets no used pointer. The temporary
// zone dies when this call returns, so fn must not keep a reference to it.
template <class Fn>
CalDate TzTable::with_zone(std::string_view zone, Fn&& fn) {
  if (!zone.empty() && (zone[0] == '+' || zone[0] == '-' || zone[0] == '@' || is_digit(zone[0]))) {
    TimeZone temporary;
    if (!temporary.parse_spec(zone.data(), static_cast<int>(zone.size()), nullptr)) return kMissingDate;
    return fn(temporary);
  }
  const TimeZone* found = lookup(zone, true);
  if (!found) return kMissingDate;
  return fn(*found);
}

CalDate TzTable::utc_to_zone(CalDate utc, int* dst_flag, std::string_view zone) {
  if (dst_flag) *dst_flag = 0;
  if (utc.day < 0 || utc.ms < 0) return utc;
  return with_zone(zone, [&](const TimeZone& z) { return z.to_local(utc, dst_flag); });
}

// Leading blanks are dropped so that with_zone sees the sign, digit or @ that marks a
// specification.
CalDate TzTable::zone_to_utc(CalDate local, int preference, std::string_view zone) {
  if (local.day < 0 || local.ms < 0) return local;
  while (!zone.empty() && (zone[0] == ' ' || zone[0] == '\t')) zone.remove_prefix(1);
  return with_zone(zone, [&](const TimeZone& z) { return z.to_utc(local, preference); });
}

CalDate TzTable::convert(CalDate date, int preference, int* dst_flag, std::string_view from,
                         std::string_view to) {
  if (dst_flag) *dst_flag = 0;
  CalDate utc = zone_to_utc(date, preference, from);
  if (utc == kMissingDate) return utc;
  return utc_to_zone(utc, dst_flag, to);
}

}  // namespace tabrix::cal
