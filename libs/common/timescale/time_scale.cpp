/*
 * Maps dates to fractions of a scale and back, measuring either in months or in the milliseconds
 * that lie inside a weekday and time-of-day window. Setup fixes the start, end, window and total
 * span that Position, DateAt and CountLabels read, so it has to run before them. A labelled scale
 * then walks from coarse to fine label frequencies, counts the labels of each with CountLabels and
 * keeps the last one that fits. LabelText and LabelPosition work from that kept frequency.
 */
#include "libs/common/timescale/time_scale.h"

#include <cmath>

#include "libs/common/calendar/date_text.h"
#include "libs/common/calendar/freq_axis_math.h"
#include "libs/common/calendar/period_arith.h"

namespace tabrix::scale {

namespace {

using namespace tabrix::cal;

struct LabelRow {
  int kind;
  int mult;
  const char* pattern;
  // True puts the text in the middle of its period; false puts it at the period's start.
  bool mid;
  // Such a row is tried only when both unit and multiplier equal the data's: 3-year labels appear
  // for 3-yearly data, not for monthly data.
  bool only_at_data;
};

// Coarsest first; a row kept that equals the data frequency ends the walk (labels are never
// finer than the data), and the last row ends it in any case.
constexpr LabelRow kLabelRows[] = {
    {FreqAnnual, 5000, "YYYY", false, false}, {FreqAnnual, 2000, "YYYY", false, false},
    {FreqAnnual, 1000, "YYYY", false, false}, {FreqAnnual, 500, "YYYY", false, false},
    {FreqAnnual, 200, "YYYY", false, false},  {FreqAnnual, 100, "YYYY", false, false},
    {FreqAnnual, 50, "YYYY", false, false},   {FreqAnnual, 20, "YYYY", false, false},
    {FreqAnnual, 10, "YYYY", false, false},   {FreqAnnual, 9, "YYYY", false, true},
    {FreqAnnual, 8, "YYYY", false, true},     {FreqAnnual, 7, "YYYY", false, true},
    {FreqAnnual, 6, "YYYY", false, true},     {FreqAnnual, 5, "YYYY", false, false},
    {FreqAnnual, 4, "YYYY", false, true},     {FreqAnnual, 3, "YYYY", false, true},
    {FreqAnnual, 2, "YYYY", false, false},    {FreqAnnual, 1, "YYYY", true, false},
    {FreqSemiAnnual, 1, "'YY [S]S", true, true},
    {FreqQuarterly, 1, "'YY [Q]Q", true, false},
    {FreqMonthly, 1, "Mon 'YY", true, false},
    {FreqSemiMonthly, 1, "Mon-dd", false, true},
    {FreqFortnightly, 1, "Mon-dd", false, true},
    {FreqTenDaily, 1, "Mon-dd", false, true},
    {FreqWeekly, 1, "Mon-dd", false, false},
    {FreqDaily7, 2, "Mon-dd", false, false},  {FreqDaily7, 1, "Mon-dd", true, false},
    {FreqHourly, 12, "hmam", false, false},   {FreqHourly, 8, "hmam", false, true},
    {FreqHourly, 6, "hmam", false, false},    {FreqHourly, 4, "hmam", false, false},
    {FreqHourly, 3, "hmam", false, false},    {FreqHourly, 2, "hmam", false, false},
    {FreqHourly, 1, "hmam", true, false},
    {FreqMinutely, 30, "hh:MI", false, false}, {FreqMinutely, 20, "hh:MI", false, false},
    {FreqMinutely, 15, "hh:MI", false, false}, {FreqMinutely, 10, "hh:MI", false, false},
    {FreqMinutely, 5, "hh:MI", false, false},  {FreqMinutely, 2, "hh:MI", false, false},
    {FreqMinutely, 1, "hh:MI", true, false},
    {FreqSecondly, 30, "hh:MI:SS", false, false}, {FreqSecondly, 20, "hh:MI:SS", false, false},
    {FreqSecondly, 15, "hh:MI:SS", false, false}, {FreqSecondly, 10, "hh:MI:SS", false, false},
    {FreqSecondly, 5, "hh:MI:SS", false, false},  {FreqSecondly, 2, "hh:MI:SS", false, false},
    {FreqSecondly, 1, "hh:MI:SS", false, false},
    {FreqMillisecond, 500, "hh:MI:SS.SSS", false, false}, {FreqMillisecond, 200, "hh:MI:SS.SSS", false, false},
    {FreqMillisecond, 100, "hh:MI:SS.SSS", false, false}, {FreqMillisecond, 50, "hh:MI:SS.SSS", false, false},
    {FreqMillisecond, 20, "hh:MI:SS.SSS", false, false},  {FreqMillisecond, 10, "hh:MI:SS.SSS", false, false},
    {FreqMillisecond, 5, "hh:MI:SS.SSS", false, false},   {FreqMillisecond, 2, "hh:MI:SS.SSS", false, false},
    {FreqMillisecond, 1, "hh:MI:SS.SSS", true, false},
};

// Works in double because a day count times the milliseconds of a day passes the 32-bit range
// after 24 days. Undated values are stored as negative days counting down from -1, so day -3
// stands for 2.
double ms_value(CalDate d) {
  if (d.day >= 0) return static_cast<double>(d.day) * kMsPerDay + d.ms;
  if (d.ms >= 0) return static_cast<double>(-1 - d.day) * kMsPerDay + d.ms;
  return na_double();
}

// Needed because a scale's end is its last millisecond: the end of 31 December becomes 1 January
// 0:00, which makes a year measure 12 whole months.
CalDate plus_one_ms(CalDate d) {
  CalDate out = d;
  if (++out.ms >= kMsPerDay) {
    out.ms = 0;
    ++out.day;
  }
  return out;
}

bool weekdays_restricted(const DayTimeRange& w) {
  // Adding 7 before the remainder lets a window wrap over the week's end: days 1 to 5 give 5, and
  // days 6 to 2 give 4.
  int days = (w.last_day - w.first_day + 7) % 7 + 1;
  return days < 7;
}

}  // namespace

TimeScale::TimeScale(CalDate start, CalDate end, int type, const DayTimeRange* window, int kind, int mult) {
  Setup(start, end, type, window, kind, mult);
}

TimeScale TimeScale::FromAxis(const FreqGrid& axis, int count, int type, TimeScaleOptions options) {
  TimeScale s;
  CalDate start = freq_date_of(axis, 0, false);
  CalDate end = freq_date_of(axis, count - 1, true);
  // The type has to be settled before the window is looked up below, since only a counted scale
  // takes its window from the axis. A weekday scale of FreqDaily5 data becomes counted here and so
  // can use the axis window.
  if (type == kScaleAuto) type = axis.unit <= FreqTenDaily ? kScaleMonths : kScaleCounted;
  if (type == kScaleWeekdays && (axis.unit < FreqSixthMonthly || axis.unit == FreqDaily5)) type = kScaleCounted;
  DayTimeRange window;
  const DayTimeRange* w = nullptr;
  if (type == kScaleCounted && options.window_from_axis &&
      grid_get_bounds(axis, window.first_day, window.last_day, window.first_ms, window.last_ms, true))
    w = &window;
  s.Setup(start, end, type, w, axis.unit, axis.mult);
  return s;
}

void TimeScale::Setup(CalDate start, CalDate end, int type, const DayTimeRange* window, int kind, int mult) {
  // Without an axis to judge by, automatic means counted milliseconds; the month choice for coarse
  // data is made in FromAxis.
  if (type == kScaleAuto) type = kScaleCounted;
  start_ = start;
  end_ = end;
  month_based_ = false;
  window_ = DayTimeRange{};
  // Months need real dates. An undated month-based request falls through both branches and is
  // measured in milliseconds with the default window.
  if (type == kScaleMonths && start.day >= 0) {
    month_based_ = true;
  } else if (start.day >= 0) {
    if (type == kScaleWeekdays) window_ = DayTimeRange{1, 5, 0, kMsPerDay - 1};
    else if (type == kScaleCounted && window) window_ = *window;
    // The clamp works on copies, so a date it cannot place keeps its original value.
    int d = start_.day, ms = start_.ms;
    if (day_time_clamp(window_, d, ms, true)) start_ = CalDate{d, ms};
    d = end_.day;
    ms = end_.ms;
    if (day_time_clamp(window_, d, ms, false)) end_ = CalDate{d, ms};
    // The end is inclusive and the span adds 1 for it. An end at 17:00:00.000 in a window up to
    // 16:59:59.999 would otherwise count one millisecond too many.
    if (end_.ms == window_.last_ms + 1) end_.ms = window_.last_ms;
  }
  // The label table has rows for FreqDaily7 but not for FreqDaily5. Without this mapping
  // business-day data would never match its own row, and the walk could go on to hours.
  kind_ = kind == FreqDaily5 ? FreqDaily7 : kind;
  mult_ = mult;
  if (month_based_) {
    origin_value_ = fractional_month(start_);
    span_ = fractional_month(plus_one_ms(end_)) - origin_value_;
  } else {
    origin_value_ = ms_value(start_);
    span_ = day_time_measure(&window_, start_, end_, true, nullptr) + 1;
  }
}

double TimeScale::Position(CalDate date) const {
  // An NA span marks a scale that was never set up or has unusable dates, and a zero span would
  // divide by zero; both give NA.
  if (is_na(span_) || span_ == 0) return na_double();
  if (month_based_) return (fractional_month(date) - origin_value_) / span_;
  return day_time_measure(&window_, start_, date, false, nullptr) / span_;
}

CalDate TimeScale::DateAt(double position) const {
  if (is_na(span_) || is_na(position)) return kMissingDate;
  if (month_based_) {
    CalDate d = start_;
    if (!date_shift_by(d, FreqMonthly, position * span_, false)) return kMissingDate;
    return d;
  }
  // Rounds to the nearest millisecond, because a position that went through a division may come
  // back slightly below the whole number it stood for.
  return window_time_add(window_, start_, std::floor(position * span_ + 0.5), true);
}

int TimeScale::CountLabels(FreqGrid& spec, int kind, int mult) const {
  CalDate origin = kDefaultDatedOrigin;
  if (kind == FreqNone) origin = kMissingDate;
  else if (kind == FreqUndated) origin = mult <= 1 ? kUndatedOrigin : kUndatedZero;
  else if (kind == FreqAnnual && mult > 1) origin = kMultiYearOrigin;
  grid_init(spec, kind, mult, origin, 0, true);
  spec.alignment = 2;
  spec.anchored = 0;
  if (kind == FreqNone || start_.ms < 0 || end_.ms < 0) return 0;
  grid_set_bounds(spec, window_.first_day, window_.last_day, window_.first_ms, window_.last_ms, false, true);
  int first = freq_period_of(spec, start_, true, nullptr);
  if (first == kIntNA) return 0;
  // Has to happen before the end is looked up: last is then counted from the first label, and last
  // + 1 is the count. Five-year labels over 1980 to 2019 give last = 7, so 8 labels.
  spec.offset += first;
  bool moved = false;
  int last = freq_period_of(spec, end_, false, &moved);
  if (last == kIntNA) return 0;
  int count = last + 1 - (moved ? 1 : 0);
  // A step longer than the scale can have its first label after the end, which makes the count
  // zero or less; it is reported as 0.
  return count > 0 ? count : 0;
}

LabeledTimeScale::LabeledTimeScale(CalDate start, CalDate end, int max_labels, int type, const FreqGrid* axis) {
  if (axis) {
    Setup(start, end, type, nullptr, axis->unit, axis->mult);
  } else {
    // This unit has no row in the label table, so no row counts as the data's own and the room
    // alone ends the walk.
    Setup(start, end, type, nullptr, FreqMsOffset, 1);
  }
  grid_clear(label_freq_);
  label_count_ = ChooseLabels(max_labels);
}

LabeledTimeScale LabeledTimeScale::FromAxis(const FreqGrid& axis, int count, int max_labels, int type,
                                            TimeScaleOptions options) {
  LabeledTimeScale s;
  // Assigns just the base part, which reuses the axis rules of TimeScale::FromAxis. ChooseLabels
  // reads that part, so it must come after.
  static_cast<TimeScale&>(s) = TimeScale::FromAxis(axis, count, type, options);
  s.label_freq_.origin = kMissingDate;
  grid_clear(s.label_freq_);
  s.label_count_ = s.ChooseLabels(max_labels);
  return s;
}

int LabeledTimeScale::ChooseLabels(int max_labels) {
  label_count_ = 0;
  if (start_.day < 0 || end_.day < 0) {
    if (start_.ms < 0 || end_.ms < 0) return 0;
    int best = 0;
    // Undated: 100000000, 50000000, 20000000, 10000000, ... 2, 1.
    for (int64_t power = 100000000; power >= 1; power /= 10) {
      for (int f : {1, 5, 2}) {
        int64_t step = f == 1 ? power : power / 10 * f;
        // At power 1 the factors 5 and 2 would give a step of 0, because power / 10 is then 0.
        if (step < 1 || (f != 1 && power < 10)) continue;
        FreqGrid g;
        int n = CountLabels(g, FreqUndated, static_cast<int>(step));
        if (n > max_labels) return best;
        label_freq_ = g;
        label_pattern_ = "P";
        label_mid_ = false;
        best = n;
      }
    }
    return best;
  }
  int best = 0;
  bool restricted = weekdays_restricted(window_);
  for (const LabelRow& row : kLabelRows) {
    bool at_data = row.kind == kind_ && row.mult == mult_;
    // A window that leaves out weekdays goes straight from weekly to single-day labels.
    if (row.kind == FreqDaily7 && row.mult != 1 && restricted) continue;
    if (row.only_at_data && !at_data) continue;
    FreqGrid g;
    int n = CountLabels(g, row.kind, row.mult);
    // Rows skipped above are never counted, so they cannot end the walk. The first counted row
    // with too many labels does, and the row kept before it stays in force.
    if (n > max_labels) break;
    label_freq_ = g;
    label_pattern_ = row.pattern;
    label_mid_ = row.mid;
    best = n;
    if (at_data) break;
  }
  return best;
}

double LabeledTimeScale::LabelPosition(int i) const {
  return Position(freq_date_of(label_freq_, i, false));
}

double LabeledTimeScale::LabelText(std::string& text, int i) const {
  text.clear();
  CalDate start = freq_date_of(label_freq_, i, false);
  char buffer[128];
  int used = 0;
  if (format_date(start.day, start.ms, label_pattern_, buffer, sizeof buffer, &used, &label_freq_, false) ==
      DateTextStatus::kOk)
    text.assign(buffer, static_cast<size_t>(used));
  double p = Position(start);
  // Averages the two positions, not the two dates, so the label sits in the middle of the room its
  // period takes on the scale, even where inactive time is left out.
  if (label_mid_) p = (p + Position(freq_date_of(label_freq_, i, true))) / 2;
  return p;
}

}  // namespace tabrix::scale
