/*
 * Turns compiled time zone database files into TimeZone objects made of dated rules.
 * load_system_zones walks a folder and passes suitable files through tzif_zone_from_file to
 * tzif_zone, where read_tzif decodes the transitions and types. Pairs of transitions become rules
 * with fixed dates, and the POSIX text at the end of the file, read by posix_tz_rule, covers the
 * years after them. The rules are added in time order, because a later one takes precedence over
 * an earlier one of the same date.
 */
#include "libs/common/timezone/tzdata_zones.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tabrix::cal {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Seconds from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDay = 719162;

struct LocalType {
  int32_t utoff = 0;  // seconds east of UTC
  bool isdst = false;
};
struct Transition {
  int64_t at = 0;  // UTC seconds since 1970
  int type = 0;
};

uint32_t be32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
int64_t be64(const unsigned char* p) {
  return static_cast<int64_t>(uint64_t{be32(p)} << 32 | be32(p + 4));
}

// Flooring keeps the time of day non-negative before 1970: -1 gives day 719161 and 86399000 ms.
CalDate date_of_unix(int64_t seconds) {
  DivMod dm = floor_divmod(seconds, kSecondsPerDay);
  return CalDate{static_cast<int32_t>(dm.quot + kUnixEpochDay), static_cast<int32_t>(dm.rem * 1000)};
}

int year_of(int day) {
  int y = 0, doy = 0;
  year_and_day_of_year(day, y, doy);
  return y;
}

// Weekday 0 makes the rule a fixed day of the month, held in n.
TransitionRule fixed_transition(CalDate local) {
  int y = 0, m = 0, d = 0;
  date_ymd(local.day, y, m, d);
  TransitionRule r;
  r.date = DateRule{m, 0, d};
  r.time_ms = local.ms;
  return r;
}

// Offsets lose their odd seconds, as rules count whole minutes. Year 1 or less leaves the rule
// effective from the start; a wrapping period begins later in its year, clear of New Year.
TzRule rule_from_year(int year, int std_seconds, int dst_seconds, const DstPeriod* period) {
  TzRule r;
  r.std_offset = std_seconds / 60;
  if (period) {
    r.dst_shift = (dst_seconds - std_seconds) / 60;
    r.period = *period;
  }
  if (year > 1) {
    r.effective.day = date_from_ydoy(year, 1);
    if (period && period->wraps) r.effective.day += month_starts(year)[6] - 1;
  }
  return r;
}

// The body of a TZif file: types and transitions of its 64-bit block (version 2 and later)
// or of its only block, and the closing POSIX rule when there is one.
bool read_tzif(std::string_view bytes, std::vector<LocalType>& types, std::vector<Transition>& transitions,
               std::string& footer) {
  // The six counts start 20 bytes into a 44-byte header. The limits on transitions and types apply
  // before the vectors are sized from them; a type index is one byte, hence fewer than 256.
  auto header = [&](size_t at, uint32_t counts[6]) {
    if (bytes.size() < at + 44 || bytes.compare(at, 4, "TZif") != 0) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at + 20);
    for (int k = 0; k < 6; ++k) counts[k] = be32(p + 4 * k);
    return counts[4] > 0 && counts[3] < 100000 && counts[4] < 256;
  };
  uint32_t c[6];
  if (!header(0, c)) return false;
  auto block_size = [](const uint32_t* n, size_t time_size) {
    // In file order these are times, type indexes, six-byte type records, abbreviation characters,
    // leap seconds and two sets of flags.
    return n[3] * time_size + n[3] + n[4] * 6 + n[5] + n[2] * (time_size + 4) + n[1] + n[0];
  };
  size_t at = 44;
  size_t time_size = 4;
  // From version 2 the 32-bit block comes first and is skipped; a second header with its own
  // counts precedes the 64-bit block.
  if (bytes[4] >= '2') {
    at += block_size(c, 4);
    if (!header(at, c)) return false;
    at += 44;
    time_size = 8;
  }
  if (bytes.size() < at + block_size(c, time_size)) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  transitions.resize(c[3]);
  for (uint32_t k = 0; k < c[3]; ++k)
    transitions[k].at = time_size == 8 ? be64(p + 8 * k) : static_cast<int32_t>(be32(p + 4 * k));
  p += c[3] * time_size;
  for (uint32_t k = 0; k < c[3]; ++k) {
    transitions[k].type = p[k];
    // tzif_zone indexes types with this value without a further check.
    if (p[k] >= c[4]) return false;
  }
  p += c[3];
  types.resize(c[4]);
  for (uint32_t k = 0; k < c[4]; ++k) {
    types[k].utoff = static_cast<int32_t>(be32(p + 6 * k));
    types[k].isdst = p[6 * k + 4] != 0;
  }
  at += block_size(c, time_size);
  footer.clear();
  // The footer stands between two line feeds. Without it the zone is still read but gets no
  // closing rule.
  if (time_size == 8 && at < bytes.size() && bytes[at] == '\n') {
    size_t end = bytes.find('\n', at + 1);
    if (end != std::string_view::npos) footer = std::string(bytes.substr(at + 1, end - at - 1));
  }
  return true;
}

// POSIX pieces: a zone abbreviation, an offset "[+-]hh[:mm[:ss]]" and a transition "Mm.w.d[/time]".
size_t posix_name(std::string_view s, size_t i) {
  // A bracketed name may hold digits and signs, as in <+0530>; a bare one is letters, at least
  // three.
  if (i < s.size() && s[i] == '<') {
    size_t close = s.find('>', i);
    return close == std::string_view::npos ? std::string_view::npos : close + 1;
  }
  size_t start = i;
  while (i < s.size() && is_alpha(s[i])) ++i;
  return i - start >= 3 ? i : std::string_view::npos;
}
size_t posix_seconds(std::string_view s, size_t i, int& seconds) {
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int parts[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (i >= s.size() || s[i] != ':') break;
      ++i;
    }
    size_t start = i;
    while (i < s.size() && is_digit(s[i]) && i - start < 3) parts[k] = parts[k] * 10 + (s[i++] - '0');
    if (i == start) return std::string_view::npos;
  }
  seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
  if (negative) seconds = -seconds;
  return i;
}
size_t posix_transition(std::string_view s, size_t i, TransitionRule& rule) {
  if (i >= s.size() || s[i] != 'M') return std::string_view::npos;
  int v[3] = {0, 0, 0};
  ++i;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (i >= s.size() || s[i] != '.') return std::string_view::npos;
      ++i;
    }
    size_t start = i;
    while (i < s.size() && is_digit(s[i])) v[k] = v[k] * 10 + (s[i++] - '0');
    if (i == start) return std::string_view::npos;
  }
  if (v[0] < 1 || v[0] > 12 || v[1] < 1 || v[1] > 5 || v[2] > 6) return std::string_view::npos;
  int seconds = 7200;
  if (i < s.size() && s[i] == '/') {
    i = posix_seconds(s, i + 1, seconds);
    if (i == std::string_view::npos) return i;
  }
  // The rule language has times of day only; transitions written past midnight do not fit.
  if (seconds < 0 || seconds >= 86400) return std::string_view::npos;
  // POSIX writes Sunday as 0 and the last week as 5, which become weekday 7 and n -1: M10.5.0 is
  // the last Sunday of October.
  rule.date = DateRule{v[0], v[2] == 0 ? 7 : v[2], v[1] == 5 ? -1 : v[1]};
  rule.time_ms = seconds * 1000;
  return i;
}

}  // namespace

bool posix_tz_rule(std::string_view s, int year, TzRule& rule) {
  size_t i = posix_name(s, 0);
  int std_west = 0;
  if (i == std::string_view::npos || (i = posix_seconds(s, i, std_west)) == std::string_view::npos) return false;
  // POSIX offsets count west as positive, so EST5 reads as 18000 and becomes -18000 seconds east.
  int std_seconds = -std_west;
  if (i >= s.size()) {
    rule = rule_from_year(year, std_seconds, std_seconds, nullptr);
    return true;
  }
  i = posix_name(s, i);
  if (i == std::string_view::npos) return false;
  int dst_seconds = std_seconds + 3600;
  if (i < s.size() && s[i] != ',') {
    int dst_west = 0;
    i = posix_seconds(s, i, dst_west);
    if (i == std::string_view::npos) return false;
    dst_seconds = -dst_west;
  }
  DstPeriod period;
  if (i >= s.size() || s[i] != ',') return false;
  i = posix_transition(s, i + 1, period.start);
  if (i == std::string_view::npos || i >= s.size() || s[i] != ',') return false;
  i = posix_transition(s, i + 1, period.end);
  // This also catches npos, so a failed end rule and trailing text are refused together.
  if (i != s.size()) return false;
  // wraps must be known before rule_from_year, which chooses the effective day by it.
  dst_period_set_wraps(period);
  rule = rule_from_year(year, std_seconds, dst_seconds, &period);
  return true;
}

std::unique_ptr<TimeZone> tzif_zone(std::string_view bytes, std::string_view name) {
  std::vector<LocalType> types;
  std::vector<Transition> trans;
  std::string footer;
  if (!read_tzif(bytes, types, trans, footer)) return nullptr;

  auto zone = std::make_unique<TimeZone>();
  // Before the first transition the zone keeps its first standard type.
  int first_std = 0;
  for (size_t k = 0; k < types.size(); ++k)
    if (!types[k].isdst) { first_std = static_cast<int>(k); break; }
  zone->set_base_offset(types[static_cast<size_t>(first_std)].utoff / 60);

  // Each daylight period (a change to a daylight type up to the next change back) becomes one
  // rule from its year, with the days written as fixed dates; the standard years between them
  // get a rule without daylight time.
  int current_std = types[static_cast<size_t>(first_std)].utoff;
  int last_year = 0;
  bool last_wraps = false;
  for (size_t k = 0; k < trans.size(); ++k) {
    const LocalType& t = types[static_cast<size_t>(trans[k].type)];
    CalDate at = date_of_unix(trans[k].at);
    if (at.day < 0 || at.day > kMaxDay) continue;
    if (!t.isdst) {
      int year = year_of(at.day);
      // A change in a year already covered can only update current_std; a later year also gets a
      // standard rule.
      if (t.utoff != current_std || year > last_year) {
        current_std = t.utoff;
        if (year > last_year) {
          TzRule r = rule_from_year(year, current_std, current_std, nullptr);
          if (last_wraps) r.effective.day += month_starts(year)[6] - 1;
          zone->add_rule(r);
          last_year = year;
          last_wraps = false;
        }
      }
      continue;
    }
    // A daylight change with no successor has no end, so the loop stops and the closing rule takes
    // over if there is one.
    if (k + 1 >= trans.size()) break;
    const LocalType& back = types[static_cast<size_t>(trans[k + 1].type)];
    // Between two daylight types the first is passed over; the second is paired with its own
    // successor.
    if (back.isdst) continue;
    CalDate start = at, end = date_of_unix(trans[k + 1].at);
    // The start is in standard time and the end in daylight time, so current_std must still hold
    // the offset before the change. For New York in 2024, 07:00 and 06:00 UTC both become 02:00.
    datepair_add_seconds(start, current_std);
    datepair_add_seconds(end, t.utoff);
    DstPeriod period;
    period.start = fixed_transition(start);
    period.end = fixed_transition(end);
    dst_period_set_wraps(period);
    int year = year_of(start.day);
    current_std = back.utoff;
    // The year is at least 2 because add_rule takes a rule from year 1 as valid from the start and
    // would overwrite the base offset.
    zone->add_rule(rule_from_year(std::max(year, 2), current_std, t.utoff, &period));
    // Standard time from the next rule year on, until a later period takes its place.
    TzRule after = rule_from_year(std::max(year, 1) + 1, current_std, current_std, nullptr);
    // A wrapping period runs into the next year, so the standard rule starts later in that year;
    // from 1 January it would cut the summer short.
    if (period.wraps) after.effective.day += month_starts(year + 1)[6] - 1;
    // If the next year has a period of the same kind, its rule is added later with the same date
    // and so goes ahead of this one.
    zone->add_rule(after);
    last_year = period.wraps ? year + 1 : year;
    last_wraps = period.wraps;
    ++k;
  }
  TzRule closing;
  if (!footer.empty() && posix_tz_rule(footer, std::max(last_year + 1, 2), closing)) {
    if (last_wraps && closing.dst_shift == 0) closing.effective.day += month_starts(last_year + 1)[6] - 1;
    zone->add_rule(closing);
  }

  // The newest rule comes first, so the name shows the latest standard offset rather than a
  // historical one.
  int newest_std = zone->rules().empty() ? zone->base_offset() : zone->rules().front().std_offset;
  char offset[8];
  std::string display = "(UTC";
  if (tz_offset_to_text(newest_std, offset, sizeof offset, nullptr)) display += offset;
  display += ") ";
  display += name;
  zone->set_name(display);
  return zone;
}

std::unique_ptr<TimeZone> tzif_zone_from_file(const std::string& path, std::string_view name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return nullptr;
  return tzif_zone(bytes, name);
}

int load_system_zones(TzTable& table, const std::string& folder, const std::string& localtime_path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> names;
  // The error_code forms report trouble without throwing; the first error ends the walk, and names
  // found so far are still loaded.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string rel = it->path().lexically_relative(folder).generic_string();
    if (it->is_directory(ec)) {
      if (rel == "posix" || rel == "right") it.disable_recursion_pending();
      continue;
    }
    // Names with a dot are taken as tables and other data, not zones; other files that are not
    // TZif are dropped when read_tzif refuses them.
    if (it->is_regular_file(ec) && rel.find('.') == std::string::npos && rel != "localtime")
      names.push_back(rel);
  }
  // TzTable::find goes through the zones in table order, so sorting makes its first match
  // independent of the directory order.
  std::sort(names.begin(), names.end());
  int added = 0;
  for (const std::string& name : names) {
    if (auto zone = tzif_zone_from_file(folder + "/" + name, name)) {
      table.push(std::move(zone));
      ++added;
    }
  }
  if (auto local = tzif_zone_from_file(localtime_path, "")) {
    // The name built by tzif_zone is cleared: the local zone is reached by an empty name, and it
    // is not part of the returned count.
    local->set_name("");
    table.local() = std::move(*local);
  }
  return added;
}

}  // namespace tabrix::cal
