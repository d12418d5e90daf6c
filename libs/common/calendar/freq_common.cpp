/*
 * Finds a grid fine enough for two others and merges axes and windows onto it. freq_common reduces
 * both grids to a base unit and length, settles a shared origin, takes the greatest common divisor
 * of the lengths and the origin distance, and rebuilds its first argument in place. Windows are
 * merged as arcs on a circle. grid_union reads the end dates of both axes before it calls
 * freq_common, because the old grid is gone afterwards, and then restates the combined range as
 * offset and count.
 */
#include "libs/common/calendar/freq_common.h"

#include <cmath>

#include "libs/common/calendar/freq_axis_math.h"

namespace tabrix::cal {
namespace {

// A cyclic interval [start, start + length) on a circle of n positions.
struct Arc {
  int64_t start;
  int64_t length;
};

// Runs an arc from each start over the end of the other and keeps the shorter. Monday to Tuesday
// {0, 2} and Saturday to Sunday {5, 2} need 7 days from Monday but 4 from Saturday, so the union
// wraps from Saturday to Tuesday.
Arc arc_union(Arc a, Arc b, int64_t n) {
  auto cover = [n](Arc from, Arc to) {
    int64_t reach = floor_divmod(to.start - from.start, n).rem + to.length;
    return Arc{from.start, reach > from.length ? reach : from.length};
  };
  Arc x = cover(a, b), y = cover(b, a);
  Arc best = y.length < x.length ? y : x;
  if (best.length >= n) return Arc{0, n};
  return best;
}

Arc day_arc(const DayTimeRange& r) {
  return Arc{r.first_day - 1, floor_divmod(int64_t{r.last_day} - r.first_day, 7).rem + 1};
}

Arc time_arc(const DayTimeRange& r) {
  return Arc{r.first_ms, floor_divmod(int64_t{r.last_ms} - r.first_ms, kMsPerDay).rem + 1};
}

// A grid reduced to its base unit. converted marks a side replaced by one day, whose real period
// has no ratio to the common one.
struct Side {
  int unit;
  int64_t length;
  bool converted = false;
};

Side base_of(const FreqGrid& g) {
  Side s{g.unit, g.mult};
  freq_unit_to_base(s.unit, s.length);
  return s;
}

void to_one_day(Side& s) {
  s.unit = FreqMillisecond;
  s.length = kMsPerDay;
  s.converted = true;
}

// Whole common periods from `from` to `to`, or false when the distance is not whole.
bool whole_distance(int64_t& out, CalDate from, CalDate to, int unit) {
  int64_t down, up;
  if (!date_diff64(down, to, from, unit, kRoundDown, nullptr, false) ||
      !date_diff64(up, to, from, unit, kRoundUp, nullptr, false) || down != up)
    return false;
  out = down;
  return true;
}

bool later(CalDate a, CalDate b) {
  if (a.day < 0 && b.day < 0) return undated_number(a) > undated_number(b);
  return a.day != b.day ? a.day > b.day : a.ms > b.ms;
}

}  // namespace

DayTimeRange day_time_range_union(const DayTimeRange& a, const DayTimeRange& b) {
  Arc d = arc_union(day_arc(a), day_arc(b), 7);
  Arc t = arc_union(time_arc(a), time_arc(b), kMsPerDay);
  DayTimeRange out;
  out.first_day = static_cast<int32_t>(d.start + 1);
  out.last_day = static_cast<int32_t>(floor_divmod(d.start + d.length - 1, 7).rem + 1);
  out.first_ms = static_cast<int32_t>(t.start);
  out.last_ms = static_cast<int32_t>(floor_divmod(t.start + t.length - 1, kMsPerDay).rem);
  return out;
}

bool freq_common(FreqGrid& a, const FreqGrid& b, int* ratio_a, int* ratio_b) {
  auto failed = [&a]() {
    grid_clear(a);
    return false;
  };
  if (a.unit == FreqNone || b.unit == FreqNone) return failed();
  Side sa = base_of(a), sb = base_of(b);
  if (sa.unit != sb.unit) {
    if (sa.unit == FreqUndated || sb.unit == FreqUndated) return failed();
    // Calendar months have no fixed number of milliseconds, so that side becomes one day while the
    // other keeps its length. Monthly against hourly then gives the divisor of 86400000 and
    // 3600000, one hour.
    if (sa.unit == FreqSixthMonthly) to_one_day(sa);
    else to_one_day(sb);
  }
  const int unit = sa.unit;
  CalDate origin = a.origin;
  int64_t distance = 0;
  if (!whole_distance(distance, a.origin, b.origin, unit)) {
    // When the distance is whole only if counted from b's origin, that origin becomes the common
    // one. The sign of the distance does not matter below.
    if (whole_distance(distance, b.origin, a.origin, unit)) {
      origin = b.origin;
    } else {
      to_one_day(sa);
      to_one_day(sb);
      origin = kDefaultDatedOrigin;
      distance = 0;
    }
  }
  double step = gcd_real(static_cast<double>(sa.length), static_cast<double>(sb.length));
  // The divisor of the lengths is too coarse when the origins are offset. Periods of 2 and 4 with
  // origins 1 apart start with step 2; folding in the distance gives 1, so both origins fall on
  // the grid.
  if (std::fmod(static_cast<double>(distance), step) != 0)
    step = gcd_real(std::fabs(static_cast<double>(distance)), step);
  int common_unit = sa.unit;
  // Lengths 2 and 3 leave step 1, a multiple of neither, so the result falls back to days and both
  // ratios become -1.
  if (common_unit == FreqSixthMonthly && std::fmod(step, 2) != 0 && std::fmod(step, 3) != 0) {
    to_one_day(sa);
    to_one_day(sb);
    common_unit = FreqMillisecond;
    step = kMsPerDay;
    origin = kDefaultDatedOrigin;
  }
  if (ratio_a) *ratio_a = sa.converted ? -1 : static_cast<int>(static_cast<double>(sa.length) / step);
  if (ratio_b) *ratio_b = sb.converted ? -1 : static_cast<int>(static_cast<double>(sb.length) / step);

  // The windows and the anchored flag must be read before grid_init overwrites a.
  DayTimeRange wa, wb;
  const bool decoded = grid_get_bounds(a, wa.first_day, wa.last_day, wa.first_ms, wa.last_ms, true) &&
                       grid_get_bounds(b, wb.first_day, wb.last_day, wb.first_ms, wb.last_ms, true);
  const uint8_t anchored = a.anchored;
  int64_t mult = static_cast<int64_t>(step);
  freq_unit_from_base(common_unit, mult);
  if (mult > INT32_MAX) return failed();
  grid_init(a, common_unit, static_cast<int>(mult), origin, 0, false);
  a.anchored = anchored;
  if (!decoded) return false;
  // Business daily decodes as Monday to Friday, so it counts as a window here.
  DayTimeRange w;
  const bool win_a = !day_time_range_is_full(wa), win_b = !day_time_range_is_full(wb);
  if (win_a && win_b) w = day_time_range_union(wa, wb);
  else if (win_b) w = wb;
  else w = wa;
  if (!day_time_range_is_full(w) && grid_has_filter_unit(a))
    grid_set_bounds(a, w.first_day, w.last_day, w.first_ms, w.last_ms, true, false);
  return true;
}

bool grid_union(FreqGrid& axis, int& count, const FreqGrid& other, int other_count) {
  if (count == 0) {
    if (other.unit != FreqNone) {
      axis = other;
      count = other_count;
    }
    return true;
  }
  if (axis.unit == FreqNone) return false;
  if (other.unit == FreqNone) return true;
  CalDate start = freq_date_of(axis, 0, false), end = freq_date_of(axis, int64_t{count} - 1, true);
  CalDate other_start = freq_date_of(other, 0, false);
  CalDate other_end = freq_date_of(other, int64_t{other_count} - 1, true);
  // An other without observations still takes part in the common frequency but does not widen the
  // range.
  if (other_count > 0) {
    if (later(start, other_start)) start = other_start;
    if (later(other_end, end)) end = other_end;
  }
  if (!freq_common(axis, other, nullptr, nullptr)) {
    grid_clear(axis);
    return false;
  }
  int first = freq_period_of(axis, start, false, nullptr);
  int last = freq_period_of(axis, end, false, nullptr);
  if (first == kIntNA || last == kIntNA) {
    grid_clear(axis);
    return false;
  }
  // Periods count from the current offset: first 12 and last 35 move the offset by 12 and give a
  // count of 24.
  axis.offset += first;
  count = last - first + 1;
  return true;
}

}  // namespace tabrix::cal
