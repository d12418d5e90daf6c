/*
 * Decides at which calendar steps an observation axis carries ticks, labels, an upper label row
 * and grid lines, and then lists their device positions. Layout must run first: it takes in the
 * setup, derives facts about the sample, and fills the levels either with calendar steps or with
 * plain observation counts. Collect then walks the observations once for each level and puts out a
 * tick or label where a new period begins. Measuring reads the working angle, the dual-row flag
 * and the current date formats, so these have to be set before a label is measured, and the
 * searches set them again for each step they try.
 */
#include "output/graph_commands/calendar_axis.h"

#include "output/graph/core/obs_slot_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/base/date_format.h"
#include "core/errors/error_state.h"
#include "core/base/obs_date_format.h"
#include "data/workfile/sample/calendar_base.h"
#include "output/graph/attributes/gr_attributes.h"
#include "output/graph_commands/axis_label_geometry.h"
#include "output/graph/render/graph_dc.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kUnitAnnual = 1, kUnitWeekly = 9, kUnitDaily5 = 10, kUnitDaily7 = 11, kUnitHourly = 12,
              kUnitMinutely = 13, kUnitSecondly = 14, kUnitInteger = 17;

bool intraday(int unit) { return unit >= kUnitHourly && unit <= 16; }

// The decimal multiples tried once the calendar units run out: for d = 1 they are 2, 5, 10,
// 25, 50, 100, 250, ….
int decimal_multiple(int d, int A) {
  // The result is cut down to a multiple of d so that coarser steps still fall on whole sample
  // steps: d = 12 with A = 1 gives 12 x 25 / 10 = 30 and so 24. The cap keeps it within int.
  long long m = d;
  for (int i = 0; i < A / 3; ++i) m *= 10;
  if (A % 3 == 1) m = m < 10 ? 2 * m : m * 25 / 10;
  if (A % 3 == 2) m *= 5;
  m = m / d * d;
  return static_cast<int>(std::min<long long>(m, 1 << 30));
}

// A range test, so it depends on the values from kDateLabelAll to kDateLabelHour standing next to
// each other in the enumeration.
bool is_fixed_method(int method) { return method >= kDateLabelAll && method <= kDateLabelHour; }

}  // namespace

int CalendarAxis::Side() const { return setup_.turned ? kAxisLeft : kAxisBottom; }

// The upper row always runs along the axis, whatever angle the lower or single row was given.
int CalendarAxis::RowDegrees(int row) const {
  if (row == 2) return setup_.turned ? 90 : 0;
  return LabelAngleDegrees(workingAngle_);
}

// Text along the axis takes its width; otherwise it takes the line room times the sine, so a line
// room of 12 at 45 degrees takes 8.
int CalendarAxis::LabelRoom(GraphDC& dc, const std::string& text, int degrees) const {
  return static_cast<int>(std::lround(::LabelExtent(dc, text, degrees, Side(), true, false, false)));
}

// Two-digit labels widen to four digits when a period holds a little over three two-digit
// labels: that is when the text runs along the axis and its width counts. Labels standing
// across the axis take the same room along it whatever their length, so there full years fit
// wherever one padded label does.
bool CalendarAxis::FullYearsFit(double width, GraphDC& dc) const {
  // The comparison assumes two-digit formats are in force: a two-digit label 14 wide needs a
  // period wider than 44.8. BuildFormats with fourDigitYears set may only follow this test, or the
  // label would be measured at its longer form.
  if (LabelAngleRadians(LabelAngleDegrees(workingAngle_), Side()) == 0) return width > 3.2 * LabelExtent(dc, false);
  return width > LabelExtent(dc, true);
}

void CalendarAxis::BuildFormats(int unit, bool fourDigitYears, bool withYear) {
  const int included = setup_.sample ? setup_.sample->Count() : 0;
  build_date_formats(setup_.formatWord, setup_.customFormat, unit, fourDigitYears || centuries_, withYear, included,
                     setup_.dateOrder, &formats_);
}

// The date from which steps of several units are counted. The text from the setup counts only for
// methods with a step of their own, and text that cannot be parsed falls back to the default. The
// error state is saved and restored around the attempt, so a bad anchor leaves no error behind
// that would stop CollectLevel.
DatePair CalendarAxis::AnchorDate() const {
  const vsample& s = *setup_.sample;
  if (setup_.method != kDateLabelAuto && setup_.method != kDateLabelEnds && setup_.method != kDateLabelAll &&
      !setup_.anchorText.empty() && ErrorCode() == 0) {
    ErrorState saved;
    SaveError(saved);
    const DatePair d = parse_date_text(s.Origin(), vstring(setup_.anchorText), true, setup_.dateOrder);
    const bool failed = ErrorCode() != 0;
    RestoreError(saved);
    if (!failed && !d.IsMissing()) return d;
  }
  if (s.IsUndated()) return DatePair(-1, 0);
  return DatePair(tabrix::cal::date_from_ydoy(1900, 1), 0);
}

void CalendarAxis::SetLevelAt(int k, int unit, int mult, DatePair anchor) {
  // Unit 0 clears the spec but leaves the level's mode as it is.
  if (unit == 0) {
    levels_[k].spec = FreqSpec();
    return;
  }
  if (mult < 1) mult = 1;
  levels_[k].spec.Set(unit, mult, nullptr, anchor, 1, false);
}

void CalendarAxis::SetLevel(int k, int unit, int mult) { SetLevelAt(k, unit, mult, AnchorDate()); }

int CalendarAxis::ObsPeriod(const FreqSpec& spec, int obs) const {
  return freq_period_of(spec, setup_.sample->ObsDate(obs, false), false, nullptr);
}

// Sample observations in one step of the given unit, so that multiplying by obsStep gives the
// width of the step: twelve months at 5 device units each make a year 60 wide. An unknown ratio
// counts as 1.
double CalendarAxis::Ratio(int unit, int mult) const {
  const double r = freq_conversion_ratio(setup_.sample->Origin(), unit, mult);
  return IsNA(r) ? 1 : r;
}

int CalendarAxis::PeriodsWithData(const FreqSpec& spec) const {
  const vsample& s = *setup_.sample;
  if (spec.IsEmpty()) return 0;
  const int range = s.Last() - s.First() + 1;
  // Without padded breaks the span is scaled by the share of observations included: 10 period
  // changes with 80 of 100 observations give 8. A sample inside a single period gives 0, because
  // changes are counted and not periods.
  const double density = setup_.padBreaks || range <= 0 ? 1 : static_cast<double>(s.Count()) / range;
  const int a = ObsPeriod(spec, s.First()), b = ObsPeriod(spec, s.Last());
  if (a == iNA || b == iNA) return 0;
  return static_cast<int>(std::trunc((b - a) * density));
}

// The unit of the upper row for a given lower unit. Days and weeks stand under months (4), months
// and quarters under years (1), and hours under days (11); 0 means there is no upper row for the
// unit.
int CalendarAxis::UpperUnit(int u) {
  switch (u) {
    case 2: case 3: case 4: case 5: return 1;
    case 6: case 8: case 9: case 10: case 11: return 4;
    case 12: return 11;
    case 13: return 12;
    case 14: return 13;
    default: return 0;
  }
}

// Takes the next step within an intraday unit, or moves on to the upper unit. Locked searches and
// samples that cross more than five upper units move on at once. Otherwise the step grows by a
// factor that still divides the upper unit into more than one whole part: with 60 minutes to the
// hour the steps run 1, 5, 10, 20 and then the hour.
void CalendarAxis::RefineIntradayStep(int& u, int upper, int& m, bool locked) const {
  if (locked) {
    u = upper;
    m = 1;
    return;
  }
  const vsample& s = *setup_.sample;
  FreqSpec up;
  up.Set(upper, 1, nullptr, AnchorDate(), 1, false);
  const int D = ObsPeriod(up, s.Last()) - ObsPeriod(up, s.First());
  if (D > 5) {
    u = upper;
    m = 1;
    return;
  }
  const double F = Ratio(upper, 1) / Ratio(u, m);
  auto whole_above_one = [&](int k) {
    const double q = F / k;
    return q > 1 && std::fabs(q - std::round(q)) < 1e-9;
  };
  for (int k : {5, 2, 3, 7, 11}) {
    if (whole_above_one(k)) {
      m *= k;
      return;
    }
  }
  // No factor fits here. A step that has already grown moves up; a single step doubles only when
  // the sample crosses one or two upper units.
  if (D == 0 || D > (m == 1 ? 2 : 0)) {
    u = upper;
    m = 1;
  } else {
    m *= 2;
  }
}

// Moves to the next coarser step and returns false, with u at 0, when the calendar has none left.
// Days go to two days, weeks, months, quarters and years; locked leaves out the doubled steps.
// Several years are not reached here: FitStep adds them as decimal multiples.
bool CalendarAxis::NextCoarserStep(int& u, int& m, bool locked) const {
  switch (u) {
    case 0: case 1: case 17: u = 0; m = 1; break;
    case 2: case 3: u = 1; m = 1; break;
    case 4: u = 3; m = 1; break;
    case 5: case 6: u = 4; m = 1; break;
    // The seventy-second of a year moves to months and the millisecond units to seconds, so
    // that the search always ends.
    case 7: u = 4; m = 1; break;
    case 15: case 16: u = kUnitSecondly; m = 1; break;
    case 8:
      if (!locked && m < 2) m *= 2;
      else { u = 3; m = 1; }
      break;
    case 9:
      if (sampleUnit_ == kUnitWeekly && !locked && m < 2) m *= 2;
      else { u = 4; m = 1; }
      break;
    case 10:
      if (m == 1 && !locked) m = 2;
      else { u = kUnitWeekly; m = 1; }
      break;
    case 11:
      // Two-day steps are left out when the week has an irregular start or length.
      if (m == 1 && !locked && !irregularWeek_) m = 2;
      else { u = kUnitWeekly; m = 1; }
      break;
    case 12: RefineIntradayStep(u, dayUnit_, m, locked); break;
    case 13: RefineIntradayStep(u, kUnitHourly, m, locked); break;
    case 14: RefineIntradayStep(u, kUnitMinutely, m, locked); break;
    default: u = 0; m = 1; break;
  }
  return u != 0;
}

bool CalendarAxis::DualLevelAllowed() const {
  const vsample& s = *setup_.sample;
  if (s.Count() < 5 || sampleUnit_ == kUnitInteger || sampleUnit_ == kUnitAnnual) return false;
  // With a custom format the split into rows is written in the format itself, as a backslash
  // followed by the letter n, and the dualLevel setting is not consulted.
  if (date_format_form(setup_.formatWord) >= 10) return setup_.customFormat.find("\\n") != std::string::npos;
  return setup_.dualLevel;
}

void CalendarAxis::ChooseAngleForLabels(bool horizontal, int unit) {
  // Has to run before the label is measured, since LabelExtent reads the angle. Intraday labels
  // are tried at code 4, which is 45 degrees; going back to a coarser unit sets them level again.
  if (horizontal && !dualLevel_) workingAngle_ = intraday(unit) ? 4 : 0;
}

// Custom labels win, then the format of the row (1 lower, 2 upper, otherwise single), and the
// sample's own label is the fallback for an undated sample, an empty format or a failed one. A
// formatting error is not passed on.
std::string CalendarAxis::LabelText(int obs, int row) const {
  if (setup_.customLabels && obs >= 0 && obs < static_cast<int>(setup_.customLabels->size()))
    return (*setup_.customLabels)[static_cast<size_t>(obs)];
  const vsample& s = *setup_.sample;
  if (!s.IsUndated()) {
    const std::string& f = row == 1 ? formats_.lower : row == 2 ? formats_.upper : formats_.single;
    if (!f.empty()) {
      const DatePair d = s.ObsDate(obs, endOfPeriod_);
      char buf[64];
      int used = 0;
      ErrorState saved;
      SaveError(saved);
      const bool ok = date_format(d.day, d.ms, f.c_str(), buf, sizeof buf, &used, &s.Origin(), false);
      RestoreError(saved);
      if (ok) return std::string(buf, static_cast<size_t>(used));
    }
  }
  return s.ObsLabel(obs).str();
}

std::string CalendarAxis::WidestLabel(GraphDC& dc) const {
  const vsample& s = *setup_.sample;
  // An undated sample has no months to try, so its last observation stands in for the widest
  // label.
  if (s.IsUndated()) return LabelText(s.Last(), 0);
  const std::string& f = dualLevel_ ? formats_.lower : formats_.single;
  std::string widest;
  int widestWidth = -1;
  for (int month = 1; month <= 12; ++month) {
    tabrix::cal::CalDate d;
    // One late date in each month brings out the widest month name together with a two-digit day
    // and a two-digit time. February takes the 27th because it has no 30th.
    tabrix::cal::date_from_ymd(d, 2000, month, month == 2 ? 27 : 30, tabrix::cal::kNoWindow);
    d.ms = ((23 * 60 + 59) * 60 + 59) * 1000;
    char buf[30];
    int used = 0;
    ErrorState saved;
    SaveError(saved);
    std::string text;
    if (date_format(d.day, d.ms, f.c_str(), buf, sizeof buf, &used, &s.Origin(), false)) {
      text.assign(buf, static_cast<size_t>(used));
    } else {
      text = FormatObsDate(s.Origin(), DatePair(d)).str();
    }
    RestoreError(saved);
    const int w = dc.TextWidth(text);
    if (w > widestWidth) {
      widestWidth = w;
      widest = text;
    }
  }
  return widest;
}

int CalendarAxis::LabelExtent(GraphDC& dc, bool padded) const {
  // With observation labels the room is held at 1, so label width does not drive the search for a
  // step.
  if (setup_.obsLabels) return 1;
  const std::string widest = WidestLabel(dc);
  const int degrees = LabelAngleDegrees(workingAngle_);
  double e = LabelRoom(dc, widest, degrees);
  if (padded) {
    e += dc.digitWidth() / 2.0;
    // Text along the axis gets a whole digit more as a gap between neighbours: a label 20 wide
    // with digits of 6 needs 20 + 3 + 6 = 29. One-character labels get only the half digit.
    if (widest.size() > 1 && (setup_.turned ? std::abs(degrees) == 90 : degrees == 0)) e += dc.digitWidth();
  }
  return static_cast<int>(e + 0.5);
}

// Finds the finest step at which the level's ticks or labels have enough room, stores it in the
// level and returns its width. Labels start from the minor tick step, so the minor level has to be
// fitted before them. The search tries calendar steps first and decimal multiples once those run
// out.
double CalendarAxis::FitStep(int level, bool horizontal, bool loose, GraphDC& dc) {
  const vsample& s = *setup_.sample;
  int unit = sampleUnit_, mult = sampleMult_;
  if (level == kLabels && !levels_[kMinor].spec.IsEmpty()) {
    unit = levels_[kMinor].spec.unit;
    mult = levels_[kMinor].spec.mult;
  }
  if (unit == kUnitInteger) mult = 1;
  const int d = mult;

  double e;
  if (level == kLabels) {
    ChooseAngleForLabels(horizontal, unit);
    BuildFormats(unit, false, false);
    e = LabelExtent(dc, loose) + (loose ? 0 : 2 * dc.digitWidth() / (static_cast<int>(dualLevel_) + 2));
  } else {
    e = setup_.minTickSpacing;
  }

  const int N = s.Count(), B = s.Gaps();
  const int range = s.Last() - s.First() + 1;
  // When more than a tenth of the observations sit next to gaps, a period holds fewer drawn points
  // than its calendar length suggests, so a smaller step per observation is used. With 100
  // observations, 20 gaps and a range of 250 it is obsStep x 1.1 x 100 / (200 + 20 + 100), about
  // 0.34 of the full step.
  const bool compress = N > 0 && B > 2 && !setup_.padBreaks && 10 * B > N;
  const double p = compress ? setup_.obsStep * std::min(10.0 / N + 1, 2.0) * N /
                                  (std::min(range, N + 5 * B) + B + N)
                            : setup_.obsStep;
  double ratio = Ratio(unit, d);
  double width = ratio * ((compress && ratio > 1) ? p : setup_.obsStep);
  if (!(width > e)) {
    const bool locked = level != kLabels;
    int lastUnit = unit;
    while (true) {
      NextCoarserStep(unit, mult, locked);
      if (unit == 0) break;
      lastUnit = unit;
      width = Ratio(unit, mult) * p;
      if (level == kLabels) {
        // Each new unit can change both angle and format, so the room needed is measured again
        // before the comparison.
        ChooseAngleForLabels(horizontal, unit);
        BuildFormats(unit, false, false);
        e = LabelExtent(dc, loose) + (loose ? 0 : dc.digitWidth());
      }
      if (!(e > width)) break;
    }
    if (unit == 0) {
      unit = lastUnit;
      if (e > 0) {
        // Multiples of the last unit that was tried. Labels start at about twice the sample step
        // and ticks at five times. For yearly data 4 units apart and labels needing 30, the widths
        // are 8, 20 and 40, so every tenth year is labelled.
        for (int A = level == kLabels ? 1 : 2; A < 60; ++A) {
          mult = decimal_multiple(d, A);
          width = Ratio(unit, mult) * p;
          if (e <= width) break;
        }
      } else {
        width = 0;
      }
    }
  }
  SetLevel(level, unit, mult);
  return width;
}

// Applies an interval asked for by the user. The interval is kept even if labels are crowded; only
// the rows, the year length and the angle adapt to the room.
void CalendarAxis::SetLabelInterval(int unit, int mult, bool horizontal, GraphDC& dc) {
  const vsample& s = *setup_.sample;
  if (unit == kUnitDaily7) unit = dayUnit_;
  mult = std::max(mult, 1);
  SetLevel(kLabels, unit, mult);
  BuildFormats(unit, false, false);
  if (DualLevelAllowed() && unit != kUnitAnnual && UpperUnit(unit) != 0) {
    SetLevel(kUpperLabels, UpperUnit(unit), 1);
    const int span = ObsPeriod(levels_[kUpperLabels].spec, s.Last()) - ObsPeriod(levels_[kUpperLabels].spec, s.First());
    // The upper row is used only if the sample crosses at most four of its units.
    dualLevel_ = span >= 0 && span <= 4;
  }
  const double width = Ratio(unit, mult) * setup_.obsStep;
  if (!dualLevel_ && unit == kUnitAnnual && FullYearsFit(width, dc)) {
    BuildFormats(kUnitAnnual, true, false);
    return;
  }
  if (horizontal && width < LabelExtent(dc, true)) {
    // Tries 45 degrees and then, measured again at that angle, 90 degrees.
    workingAngle_ = 4;
    if (width < LabelExtent(dc, true)) workingAngle_ = 1;
  }
}

// Makes the minor ticks fall on the labelled dates, changing only the minor level. Weeks do not
// divide months, quarters or years evenly, so week ticks are dropped under labels of those units.
// Within one unit the tick step is raised to a divisor of the label step.
bool CalendarAxis::AlignTicksToLabels() {
  CalendarLevel& minor = levels_[kMinor];
  const CalendarLevel& labels = levels_[kLabels];
  if (labels.spec.unit < kUnitWeekly && minor.spec.unit == kUnitWeekly) {
    minor.mode = 0;
    return true;
  }
  if (minor.spec.unit > labels.spec.unit) return false;  // finer ticks than labels
  bool changed = false;
  int mult = minor.spec.mult;
  if (minor.spec.unit < labels.spec.unit) {
    const double perStep = freq_conversion_ratio(labels.spec, minor.spec.unit, minor.spec.mult);
    mult = std::max(1, static_cast<int>(0.9 * (IsNA(perStep) ? 1 : perStep) * labels.spec.mult));
    SetLevel(kMinor, labels.spec.unit, mult);
    changed = true;
  }
  const int target = labels.spec.mult;
  if (mult < target) {
    // Ends at the latest when m reaches target. A tick step of 5 under a label step of 12 becomes
    // 6; a step of 7 climbs to 12 and the minor ticks are switched off, since they would coincide
    // with the labels.
    int m = mult;
    while (target % m != 0) ++m;
    if (m != mult) {
      SetLevel(kMinor, labels.spec.unit, m);
      changed = true;
    }
    if (m == target) {
      minor.mode = 0;
      changed = true;
    }
  }
  return changed;
}

int CalendarAxis::ResolvedPlacement() const {
  // The result is never 0, so code that needs to know whether a placement was left automatic has
  // to look at the setup field.
  if (setup_.tickPlacement != 0) return setup_.tickPlacement;
  return setup_.areaGraph ? 3 : 2;
}

// Picks the calendar steps of all levels except the grid. The minor ticks come first because the
// label search starts from them; then the labels are set by the method or by search, the ticks are
// aligned, and the modes and the label shift are settled from the final steps.
void CalendarAxis::AutoLevels(GraphDC& dc) {
  const vsample& s = *setup_.sample;
  // Taken once at the start, because the label search changes workingAngle_ as it goes.
  const bool horizontal = workingAngle_ == 0 && !setup_.turned;
  formats_.single.clear();
  dualLevel_ = false;
  levels_[kUnit].mode = 0;
  levels_[kLabels].mode = 1;
  levels_[kMinor].mode = 2;
  labelShift_ = 0;

  FitStep(kMinor, horizontal, true, dc);
  const int step = std::max(setup_.step, 1);
  int baseUnit = 0, baseMult = 1;
  freq_base_unit(s.FreqCode(), baseUnit, baseMult);
  bool fixed = true;
  // Calendar intervals make no sense over a minor step in plain integers, so those methods fall
  // through to the automatic search.
  const bool integerMinor = levels_[kMinor].spec.unit == kUnitInteger;
  switch (setup_.method) {
    case kDateLabelYear: if (!integerMinor) SetLabelInterval(1, step, horizontal, dc); else fixed = false; break;
    case kDateLabelQuarter: if (!integerMinor) SetLabelInterval(3, step, horizontal, dc); else fixed = false; break;
    case kDateLabelMonth: if (!integerMinor) SetLabelInterval(4, step, horizontal, dc); else fixed = false; break;
    case kDateLabelDay: if (!integerMinor) SetLabelInterval(dayUnit_, step, horizontal, dc); else fixed = false; break;
    case kDateLabelHour: if (!integerMinor) SetLabelInterval(12, step, horizontal, dc); else fixed = false; break;
    case kDateLabelAll: SetLabelInterval(baseUnit, 1, horizontal, dc); break;
    case kDateLabelObs: SetLabelInterval(baseUnit, baseMult * step, horizontal, dc); break;
    default: fixed = false; break;
  }
  if (!fixed) {
    const bool custom = date_format_form(setup_.formatWord) >= 10;
    dualLevel_ = DualLevelAllowed();
    double h = 0;
    if (dualLevel_) {
      // Two rows are tried first with tight spacing. If they are given up, the labels are fitted
      // again below, since a single row has another format and other angle rules.
      h = FitStep(kLabels, horizontal, false, dc);
      const int lu = levels_[kLabels].spec.unit;
      if (!custom && lu == kUnitAnnual) {
        dualLevel_ = false;
      } else {
        int upper = UpperUnit(lu);
        if (upper == 0 && custom) upper = lu;
        if (upper == 0) {
          dualLevel_ = false;
        } else {
          SetLevel(kUpperLabels, upper, 1);
        }
      }
    }
    if (!dualLevel_) {
      h = FitStep(kLabels, horizontal, true, dc);
      // Fewer than three periods with data would leave too few labels, so the tighter spacing is
      // tried.
      if (PeriodsWithData(levels_[kLabels].spec) < 3) h = FitStep(kLabels, horizontal, false, dc);
    }
    if (levels_[kLabels].spec.unit == kUnitAnnual && FullYearsFit(h, dc) &&
        (setup_.padBreaks || s.Gaps() < 2)) {
      BuildFormats(kUnitAnnual, true, false);
    }
  }

  AlignTicksToLabels();
  CalendarLevel& minor = levels_[kMinor];
  CalendarLevel& unitTicks = levels_[kUnit];
  CalendarLevel& labels = levels_[kLabels];
  const bool sameUnit = minor.spec.unit == labels.spec.unit;
  if (labels.spec.mult > 1) {
    // Labels at every second month over finer ticks get an extra tick level at each month; when
    // the ticks already count in the label unit, that extra level is switched off.
    if (sameUnit) {
      unitTicks.mode = 0;
      if (labels.spec.mult < 4) minor.mode = labels.mode = 3;
    } else {
      SetLevel(kUnit, labels.spec.unit, 1);
      unitTicks.mode = 1;
    }
  }
  if (setup_.noMinorTicks || (sameUnit && minor.spec.mult == labels.spec.mult)) {
    if (minor.mode == 2) minor.mode = 0;
    if (unitTicks.mode != 0) unitTicks.mode = 3;
    labels.mode = 3;
  }
  // Only the two ends are labelled, so the dates carry four-digit years and no shift into periods
  // is needed.
  if (setup_.method == kDateLabelEnds) {
    if (horizontal) workingAngle_ = 0;
    BuildFormats(sampleUnit_, true, true);
    return;
  }
  if (dualLevel_) {
    levels_[kUpperLabels].mode = 1;
    if (minor.mode != 0) minor.mode = 2;
    if (sameUnit || minor.mode == 0) labels.mode = 2;
  }
  if (ResolvedPlacement() == 1) return;
  const int lu = labels.spec.unit;
  if (setup_.tickPlacement == 0 && lu >= 5 && lu <= 9) {
    labelShift_ = 0;
  } else if (labels.spec.mult <= 2 && lu != 0 && lu < sampleUnit_) {
    // Above 0 when a label names a whole period of several observations, as a year does over
    // monthly data with 12. CollectLevel tests only its sign, and then centres the label over the
    // period.
    labelShift_ = static_cast<int>(Ratio(lu, labels.spec.mult) + 0.5);
  }
}

// Sets the levels as counts of observations, for samples whose dates are not used for spacing: o
// observations between ticks and t between labels. In both branches t stays a multiple of o, so
// labels fall on ticks.
void CalendarAxis::ObsCountLevels(GraphDC& dc) {
  const vsample& s = *setup_.sample;
  BuildFormats(sampleUnit_, false, false);
  levels_[kMinor].mode = levels_[kLabels].mode = 3;
  levels_[kUnit].mode = 0;
  labelShift_ = 0;
  dualLevel_ = false;
  int o = 1, t = 1;
  const double m = setup_.minTickSpacing;
  const double b = setup_.obsStep;
  const bool automatic = setup_.method == kDateLabelAuto || setup_.method == kDateLabelEnds;
  if (setup_.slotsPerObs <= 1) {
    if (automatic) {
      // Takes the first multiple that reaches the minimum tick spacing: with 2 units per
      // observation and a minimum of 9, 2 gives 4 and 5 gives 10, so ticks stand at every fifth
      // observation.
      if (b < m) {
        for (int A = 1; A < 60; ++A) {
          const int v = decimal_multiple(1, A);
          if (v * b >= m) {
            o = t = v;
            break;
          }
        }
      }
    } else {
      t = setup_.method == kDateLabelAll ? 1 : std::max(setup_.step, 1);
      if (b > m) {
        o = 1;
      } else {
        // Starts with a tick per label and divides while the finer ticks stay further apart than
        // the minimum. A step of 12 with 4 units per observation and a minimum of 5 goes to 6 and
        // then 3, and stops there because single ticks would be 4 apart.
        o = t;
        while (o % 5 == 0 && o * b > 5 * m) o /= 5;
        while (o % 2 == 0 && o * b > 2 * m) o /= 2;
        while (o % 3 == 0 && o * b > 3 * m) o /= 3;
      }
    }
  }
  const std::string text = WidestLabel(dc) + " ";
  const bool horizontal = workingAngle_ == 0 && !setup_.turned;
  if (horizontal && setup_.slotsPerObs > 1) {
    const double v = setup_.slotGroupWidth;
    workingAngle_ = 7;
    // The length includes the space added above, so one-character labels stay level. Longer ones
    // that do not fit their group go to 45 and then 90 degrees.
    if (text.size() > 2 && dc.TextWidth(text) >= v) {
      workingAngle_ = 4;
      if (LabelRoom(dc, text, 45) > v) workingAngle_ = 1;
    }
  }
  if (setup_.method == kDateLabelAuto && setup_.slotsPerObs <= 1 && !setup_.obsLabels) {
    const double B = 1.05 * LabelRoom(dc, text, LabelAngleDegrees(workingAngle_));
    double C = o * b;
    for (int i = 0; i < 2 && B > 5 * C; ++i) {
      t *= 5;
      C *= 5;
    }
    // Multiplies by 3 where twice the distance is too little but 2.5 times would be enough, and
    // otherwise by 2: a need of 9 over a distance of 4 takes 3 and reaches 12. The limit on t ends
    // the loop even if the distance cannot grow.
    while (B > C && t < (1 << 28)) {
      if (B > 2 * C && 5 * C > 2 * B) {
        t *= 3;
        C *= 3;
      } else {
        t *= 2;
        C *= 2;
      }
    }
  }
  if (o != t) {
    levels_[kMinor].mode = 2;
    levels_[kLabels].mode = 1;
  }
  int baseUnit = 0, baseMult = 1;
  freq_base_unit(s.FreqCode(), baseUnit, baseMult);
  const DatePair zero = s.ObsDate(0, false);
  SetLevelAt(kUnit, baseUnit, o, zero);
  SetLevelAt(kMinor, baseUnit, o, zero);
  SetLevelAt(kLabels, baseUnit, t, zero);
}

// Has to follow the choice of the other levels, since without a grid unit of its own it copies the
// upper row or the labels.
void CalendarAxis::GridLevel() {
  const int g = std::max(setup_.gridStep, 1);
  levels_[kGrid].mode = 3;
  switch (setup_.gridMode) {
    case 2: SetLevel(kGrid, sampleUnit_, g * sampleMult_); return;
    case 3: SetLevel(kGrid, 1, g); return;
    case 4: SetLevel(kGrid, 3, g); return;
    case 5: SetLevel(kGrid, 4, g); return;
    case 6: SetLevel(kGrid, dayUnit_, g); return;
    default: break;
  }
  const vsample& s = *setup_.sample;
  if (dualLevel_) {
    const FreqSpec& up = levels_[kUpperLabels].spec;
    // An upper row that never changes within the sample would give no grid line, so the label
    // level is used instead.
    if (ObsPeriod(up, s.Last()) > ObsPeriod(up, s.First())) {
      levels_[kGrid].spec = up;
      return;
    }
  }
  levels_[kGrid].spec = levels_[kLabels].spec;
  if (!calendarLabels_) return;
  const int lu = levels_[kLabels].spec.unit;
  if (lu == kUnitInteger && !s.IsUndated()) return;
  if (levels_[kLabels].spec.mult > 1 && lu != kUnitAnnual && lu != kUnitInteger && lu != 0) {
    FreqSpec single;
    single.Set(lu, 1, nullptr, AnchorDate(), 1, false);
    const int F = PeriodsWithData(single);
    // Labels at every third month over eight months get a grid line each month; below 3 or above 9
    // periods the lines keep to the labels.
    if (F >= 3 && F <= 9) levels_[kGrid].spec = single;
  }
}

void CalendarAxis::Layout(const CalendarAxisSetup& setup, GraphDC& dc) {
  setup_ = setup;
  for (CalendarLevel& l : levels_) l = CalendarLevel();
  dualLevel_ = false;
  labelShift_ = 0;
  workingAngle_ = setup.workingAngle;
  formats_ = DateLabelFormats();
  // With no observations the levels stay empty, and Collect returns empty lists for the same
  // reason.
  if (!setup_.sample || setup_.sample->Last() < setup_.sample->First()) return;
  const vsample& s = *setup_.sample;
  endOfPeriod_ = (setup_.formatWord & kDateFormatEndOfPeriod) != 0;
  // Two-digit years would repeat across a century ("00" for 1900 and 2000).
  centuries_ = false;
  if (!s.IsUndated()) {
    int y1 = 0, y2 = 0, m = 0, d = 0;
    date_ymd(s.ObsDate(s.First(), false).day, y1, m, d);
    date_ymd(s.ObsDate(s.Last(), false).day, y2, m, d);
    centuries_ = y2 - y1 >= 100;
  }
  sampleUnit_ = s.Origin().unit;
  sampleMult_ = s.Origin().mult;
  irregularWeek_ = false;
  dayUnit_ = kUnitDaily7;
  if (sampleUnit_ >= kUnitDaily5 && sampleUnit_ != kUnitInteger) {
    DayTimeRange week;
    if (sampleUnit_ == kUnitDaily5) {
      dayUnit_ = kUnitDaily5;
    } else if (s.Origin().GetTimeBounds(week, true)) {
      // The count wraps round the end of the week: day 1 to day 5 gives 5, and so does day 6 to
      // day 3, though that week is also marked irregular because it does not start on day 1.
      const int days = (week.last_day - week.first_day + 7) % 7 + 1;
      if (week.first_day != 1) irregularWeek_ = true;
      if (days == 5) dayUnit_ = kUnitDaily5;
      else if (days != 7) irregularWeek_ = true;
    }
  }

  const int B = s.Gaps(), N = s.Count();
  const bool tooManyBreaks = !setup_.padBreaks && ((N > 10 && 3 * B > 2 * N) ||
                                                   ((s.FreqCode() == 39 || s.FreqCode() <= 10) && B > 5 && 10 * B > N));
  // Broken samples and observation labels turn to observation counts only when the method is
  // automatic; a method chosen by the user keeps the calendar. An undated sample cannot use it in
  // either case.
  calendarLabels_ = (!setup_.obsLabels && !tooManyBreaks) || setup_.method != kDateLabelAuto;
  if (s.IsUndated()) calendarLabels_ = false;

  if (calendarLabels_) {
    AutoLevels(dc);
  } else {
    ObsCountLevels(dc);
  }
  if (setup_.gridMode > 0) GridLevel();
}

// Walks the observations and acts where the period number changes: first the tick, then the label
// if it has room. It relies on Layout having set the levels, the shift and the formats, and
// changes none of them.
void CalendarAxis::CollectLevel(int k, GraphDC& dc, std::vector<CalendarTick>* ticks,
                                std::vector<CalendarLabel>* labels) const {
  const CalendarLevel& level = levels_[k];
  if (level.mode == 0 || level.spec.IsEmpty() || ErrorCode() != 0) return;
  if (k == kUpperLabels && !dualLevel_) return;
  const vsample& s = *setup_.sample;
  const bool wantLabels = (k == kLabels || k == kUpperLabels) && setup_.method != kDateLabelNone;
  // The row numbers that LabelText and RowDegrees expect follow from the level numbers, so the two
  // label levels cannot be renumbered on their own.
  const int row = dualLevel_ ? k - 1 : 0;
  const int placement = ResolvedPlacement();
  const double b = setup_.obsStep;
  int V = labelShift_;
  if (k == kUpperLabels) V = static_cast<int>(std::round(Ratio(level.spec.unit, level.spec.mult)));
  if (k == kGrid) V = 0;
  // Just under half a step, so that a boundary on a whole device unit is not cut to the one before
  // it: position 100 with a step of 10 gives 95.00025 and so 95.
  const double tickOffset = placement == 1 ? 0 : -b / 2.0001;
  const bool ends = setup_.method == kDateLabelEnds;
  const int first = s.First(), last = s.Last();
  // Excluded observations take the room the sample-break mode gives them, as the data do.
  const ObsSlotMap* map = setup_.slots && !setup_.slots->IsIdentity() ? setup_.slots : nullptr;
  auto pos = [&](int n) { return setup_.firstSlotPos + (map ? map->SlotOf(n) : n - first) * b; };
  auto takesRoom = [&](int n) { return !map || map->TakesRoom(n); };
  auto period = [&](int n) {
    if (calendarLabels_) return ObsPeriod(level.spec, n);
    const int m = std::max(level.spec.mult, 1);
    const int i = map ? map->CountedBefore(n) : n - first;
    // Rounds down for negative counts too. With groups of 3 the observation before the first gives
    // -1, where plain division would put it in group 0 with the first.
    return i >= 0 ? i / m : (i - m + 1) / m;
  };
  const double low = setup_.firstSlotPos - b / 2 - 1, high = pos(last) + b / 2 + 1;
  const double labelHigh = high;
  const bool fixed = is_fixed_method(setup_.method);
  double prevCentre = -1e9;
  double m = setup_.obsLabels ? 0.725 : 0.9;

  // The first period: a period that began before the first observation is skipped when labels
  // are not shifted into their periods (its ticks and labels would fall outside the data).
  int start = first;
  const bool skipPartial = calendarLabels_ && (level.spec.unit == kUnitInteger || V < 1);
  if (skipPartial && period(first - 1) == period(first)) {
    while (start <= last && period(start) == period(first)) ++start;
  }
  // With ticks between observations, one more step is taken so that a period ending with the
  // sample gets its closing tick.
  const int end = placement == 1 ? last : last + 1;
  for (int n = start; n <= end; ++n) {
    if (n != start && period(n) == period(n - 1)) continue;
    // Where positions are shared across a gap, the period's tick stands on the break line.
    const bool onBreak = map && map->SharedPositions() && (!s.IsIncluded(n) || map->BreakBefore(n));
    const double tickPos = pos(n) + (onBreak ? 0 : tickOffset);
    if (k == kGrid) {
      if (n != first && n <= last) ticks->push_back({k, level.mode, static_cast<int>(tickPos)});
      continue;
    }
    // Periods that begin inside a dropped or shared gap put their ticks in one place: one is drawn.
    const int at = static_cast<int>(tickPos);
    const bool repeated = !ticks->empty() && ticks->back().level == k && ticks->back().position == at;
    if (tickPos >= low && tickPos <= high && !repeated) ticks->push_back({k, level.mode, at});
    if (!wantLabels || ends || n > last) continue;
    int periodEnd = n;
    while (periodEnd + 1 <= last && period(periodEnd + 1) == period(n)) ++periodEnd;
    // A period is labelled at its first included observation; one without any is not labelled.
    int labelled = n;
    while (labelled <= periodEnd && !s.IsIncluded(labelled)) ++labelled;
    if (labelled > periodEnd) continue;
    int room = 0;
    for (int i = n; i <= periodEnd; ++i) room += takesRoom(i) ? 1 : 0;
    const std::string text = LabelText(labelled, row);
    const double O = LabelRoom(dc, text, RowDegrees(row));
    double centre = placement == 1 || onBreak ? pos(labelled) : tickPos + b / 2;
    if (V > 0) {
      const double R = b * std::max(room, 1);
      centre = tickPos + R / 2;
      // How far a label may overrun its period: a single-row label with a step of 1 may take 33
      // units of a period of 30, and a lower-row label with a longer step up to 1.7 times the
      // period.
      const double allowance = 1 + (k != kUpperLabels ? 0.1 : 0) + (level.spec.mult > 1 ? 0.4 : 0) + (row == 1 ? 0.2 : 0);
      if (O > R * allowance && !setup_.padBreaks) {
        if (level.spec.mult < 2) {
          if (!fixed) continue;
        } else if (R * 1.7 > O) {
          // A label too wide to be centred starts at its tick instead and runs on into the period.
          centre = tickPos + O / 2;
        } else if (!fixed) {
          continue;
        }
      }
    }
    // The least distance from the last label's centre, as a share of this label's room. Fixed
    // intervals only need to move forward, so their labels may touch.
    const double Q = fixed ? 0 : m * O;
    if (centre - prevCentre > Q && centre >= low && centre < labelHigh) {
      labels->push_back({row, static_cast<int>(std::lround(centre)), labelled, text});
      prevCentre = centre;
    } else {
      // After the first label that is turned down, observation labels lose their tighter spacing
      // and follow the normal share.
      m = 0.9;
    }
  }
  if (wantLabels && ends) {
    // The end labels are written without a test for overlap; a sample of one observation gets a
    // single label.
    labels->push_back({row, static_cast<int>(std::lround(pos(first))), first, LabelText(first, row)});
    if (last != first) labels->push_back({row, static_cast<int>(std::lround(pos(last))), last, LabelText(last, row)});
  }
}

void CalendarAxis::Collect(GraphDC& dc, std::vector<CalendarTick>* ticks, std::vector<CalendarLabel>* labels) const {
  ticks->clear();
  labels->clear();
  if (!setup_.sample || setup_.method == kDateLabelNone || setup_.sample->Last() < setup_.sample->First()) return;
  // Levels are finished one after another, which the check for repeated ticks needs, as it
  // compares only with the last tick stored.
  for (int k = 0; k < kLevels; ++k) {
    if (k == kGrid && setup_.gridMode <= 0) continue;
    CollectLevel(k, dc, ticks, labels);
  }
}
