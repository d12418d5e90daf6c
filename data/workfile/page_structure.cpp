/*
 * Turns observation numbers into dates, labels and cross-sections, and dates back into numbers, in
 * two modes: a regular grid computed from freq_ and range_ alone, and identifier series held in
 * irregular_. SetIrregular enters the second mode: it creates the identifier part, settles the
 * frequency, builds the index and then derives the boundary dates. ResetRegular returns to the
 * grid. The queries test which mode applies and fall back to the grid, where the whole page counts
 * as one section.
 */
#include "data/workfile/page_structure.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/obs_date_format.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

namespace {

// Shared by the structures of the whole process and atomic, so two of them do not get the same
// stamp. Counting starts at 1, which leaves 0 as the value before the first stamp.
std::atomic<uint64_t> g_stampCounter{0};

// The whole part is the day and the fraction the time of day: 2.25 gives day 2 and 21600000 ms.
// Because floor rounds down, -0.25 gives day -1 and 64800000 ms, so the time is not negative.
DatePair date_of_number(double v) {
  if (IsNA(v)) return kMissingDatePair;
  const double day = std::floor(v);
  const double ms = std::round((v - day) * 86400000.0);
  // A fraction within half a millisecond of midnight rounds to 86400000, which belongs to the next
  // day; the cap keeps it on the last millisecond of this one.
  return DatePair(static_cast<int32_t>(day), static_cast<int32_t>(std::min(ms, 86399999.0)));
}

bool date_before(DatePair a, DatePair b) { return a.day != b.day ? a.day < b.day : a.ms < b.ms; }

DatePair round_to(const FreqSpec& f, DatePair d, bool end) {
  DatePair out;
  return freq_round_date(f, out, d, false, end, nullptr);
}

}  // namespace

WFStructure::WFStructure(workfile* page, const FreqSpec& freq, int range) : page_(page) { ResetRegular(freq, range); }

// useIrregular_ and irregular_ keep their defaults, so the copy answers from freq_ and range_,
// while the four boundary dates are taken over as they stand.
WFStructure::WFStructure(const WFStructure& other)
    : page_(other.page_),
      freq_(other.freq_),
      firstMin_(other.firstMin_),
      firstMax_(other.firstMax_),
      lastMin_(other.lastMin_),
      lastMax_(other.lastMax_),
      range_(other.range_),
      unstructured_(other.unstructured_) {
  Restamp();
}

WFStructure::~WFStructure() = default;

// The constructors, ResetRegular and the end of SetIrregular take a new stamp; SetPage,
// SetUnstructuredFlag and a direct call of ComputeFirstLast leave it as it is.
void WFStructure::Restamp() { stamp_ = ++g_stampCounter; }

void WFStructure::ResetRegular(const FreqSpec& freq, int range) {
  freq_ = freq;
  range_ = std::max(range, 0);
  useIrregular_ = false;
  irregular_.reset();
  // Reads freq_ and range_, so both must be set before this call.
  RecomputeRegularDates();
  Restamp();
}

// An empty page uses period 0 for both ends. With range 12 the last date is the end of period 11.
void WFStructure::RecomputeRegularDates() {
  firstMin_ = firstMax_ = freq_date_of(freq_, 0, false);
  lastMin_ = lastMax_ = freq_date_of(freq_, std::max(range_ - 1, 0), true);
}

// The flag alone does not decide: the page must also be undated and have "1" as the label of its
// first period.
bool WFStructure::IsUnstructured() const {
  return freq_.unit == FreqUndated && unstructured_ && FormatDate(freq_date_of(freq_, 0, false)) == "1";
}

vstring WFStructure::FormatDate(DatePair d) const {
  const DateSettings& s = CurrentDateSettings();
  return FormatObsDate(freq_, d, 0, s.dateOrder, s.frequencyDelimiter != 0);
}

DatePair WFStructure::ObsDate(int i, bool end) const {
  if (!IsDatedIrregular()) return freq_date_of(freq_, i, end);
  if (i < 0) {
    // Before the page the grid is counted back from the earliest first date: if that lies in
    // period 0, i = -1 gives period -1.
    const int p = freq_period_of(freq_, firstMin_, false, nullptr);
    return freq_date_of(freq_, static_cast<int64_t>(p) + i, end);
  }
  if (i < range_) {
    const DatePair d = date_of_number(irregular_->DateValue(i));
    // A missing date is handed back before rounding, so callers must be ready for one inside the
    // page.
    if (d.IsMissing()) return d;
    return round_to(freq_, d, end);
  }
  // Beyond the page the grid goes on from the latest last date: with range_ 10 and that date in
  // period 20, i = 10 gives 20 + 11 - 10 = 21.
  const int p = freq_period_of(freq_, lastMax_, false, nullptr);
  return freq_date_of(freq_, static_cast<int64_t>(p) + (i + 1 - range_), end);
}

// On dated irregular pages gaps in the dates show up as jumps in the period. Past the end,
// counting goes on from the period of observation range_ - 1.
int WFStructure::ObsPeriod(int i) const {
  if (!IsDatedIrregular() || i < 0) return i;
  if (i < range_) return freq_period_of(freq_, date_of_number(irregular_->DateValue(i)), false, nullptr);
  return freq_period_of(freq_, ObsDate(range_ - 1, false), false, nullptr) + (i - range_ + 1);
}

// Both binary searches need period starts that do not decrease from one observation to the next.
int WFStructure::ObsOfDate(DatePair date, bool atOrAfter) const {
  if (!IsDatedIrregular()) return freq_period_of(freq_, date, atOrAfter, nullptr);
  if (range_ == 0) return 0;
  auto start = [this](int i) { return ObsDate(i, false); };
  if (!atOrAfter) {
    // Once this test has passed, some start lies after date, and the loop finds the first such
    // one. For starts 1, 3, 5 and date 3, low ends at 2 and the result is 1. Of equal starts the
    // last is returned, and a date before them all gives -1.
    if (!date_before(date, start(range_ - 1))) return range_ - 1;
    int low = 0, high = range_ - 1;
    while (low < high) {
      const int mid = (low + high) / 2;
      if (!date_before(date, start(mid))) low = mid + 1;
      else high = mid;
    }
    return low - 1;
  }
  // Mirror image: start(0) is now known to lie before date, and the loop looks for the last such
  // start. For starts 1, 3, 5 and date 4, low ends at 1 and the result is 2.
  if (!date_before(start(0), date)) return 0;
  int low = 0, high = range_ - 1;
  while (low < high) {
    // Rounding up is needed because low = mid would not advance when high is low + 1.
    const int mid = (low + high + 1) / 2;
    if (!date_before(start(mid), date)) high = mid - 1;
    else low = mid;
  }
  return low + 1;
}

vstring WFStructure::IdValueText(int id, int i) const {
  if (!irregular_ || id < 0 || id >= irregular_->IdCount()) return vstring();
  series* s = irregular_->IdSeries(id);
  if (!s) return vstring();
  // A date identifier is shown as the start of its period in the page frequency, not as the raw
  // number of the series.
  if (irregular_->IdFlags(id) & kIdFlagDate) return FormatDate(ObsDate(i, false));
  return s->DisplayText(i);
}

vstring WFStructure::ObsLabel(int i, int dateOrder, bool skipFirst, bool skipLast) const {
  if (!useIrregular_ || !irregular_) {
    const DateSettings& s = CurrentDateSettings();
    return FormatObsDate(freq_, ObsDate(i, false), 0, dateOrder, s.frequencyDelimiter != 0);
  }
  vstring out;
  // Identifiers are joined from the highest number down, so three of them read 2 - 1 - 0.
  // skipFirst drops number 0 and skipLast the highest.
  const int top = irregular_->IdCount() - 1 - (skipLast ? 1 : 0);
  const int bottom = skipFirst ? 1 : 0;
  for (int k = top; k >= bottom; --k) {
    if (!out.isNull()) out += " - ";
    out += IdValueText(k, i);
  }
  return out;
}

vstring WFStructure::ObsIdText(int section) const {
  if (!useIrregular_ || !irregular_ || SectionCount() < 2) return vstring();
  int first = 0, last = 0;
  if (!SectionRange(section, first, last)) return vstring();
  // Leaving out identifier 0 makes the label of the first observation a name for its section.
  return ObsLabel(first, CurrentDateSettings().dateOrder, true, false);
}

int WFStructure::SectionCount() const {
  if (useIrregular_ && irregular_ && irregular_->SectionCount() > 0) return irregular_->SectionCount();
  return 1;
}

int WFStructure::SectionOf(int i) const {
  if (i < 0 || i >= range_) return -1;
  if (useIrregular_ && irregular_ && irregular_->SectionCount() > 0) return irregular_->SectionOf(i);
  return 0;
}

bool WFStructure::SectionRange(int section, int& first, int& last) const {
  if (section == -1) {
    first = 0;
    last = range_ - 1;
    return true;
  }
  if (section < 0 || section >= SectionCount()) return false;
  if (!useIrregular_ || !irregular_ || irregular_->SectionCount() == 0) {
    first = 0;
    last = range_ - 1;
    return true;
  }
  // Section ends are stored inclusive: with ends 9 and 19, section 1 runs from 10 to 19.
  first = section == 0 ? 0 : irregular_->SectionEnd(section - 1) + 1;
  last = irregular_->SectionEnd(section);
  return true;
}

// With sections, a lag must not reach into the neighbouring unit: if section 1 starts at 10, i =
// 10 with k = -1 fails although observation 9 exists.
bool WFStructure::HasObs(int i, int k) const {
  if (useIrregular_ && irregular_ && irregular_->SectionCount() > 0) return irregular_->SameSection(i, k);
  return i + k >= 0 && i + k < range_;
}

vstring WFStructure::Describe() const {
  vstring out = FormatDate(firstMin_) + " " + FormatDate(lastMax_);
  if (useIrregular_ && irregular_) {
    if (irregular_->HasDateId()) {
      if (SectionCount() < 2) out += " (irregular)";
      else out += vstring(" x ") + vstring(std::to_string(SectionCount()));
    } else if (irregular_->IdCount() == 1) {
      out += " (indexed)";
    }
    const int others = irregular_->IdCount() - (irregular_->HasDateId() ? 1 : 0);
    // Sizes are listed from two non-date identifiers on, highest number first: sizes 3 and 4 for
    // numbers 2 and 1 give "Dim(3,4)".
    if (others > 1) {
      vstring dims;
      for (int k = irregular_->IdCount() - 1; k >= 0; --k) {
        if (irregular_->IdFlags(k) & kIdFlagDate) continue;
        if (!dims.isNull()) dims += ",";
        dims += vstring(std::to_string(irregular_->DimensionSize(k)));
      }
      out += vstring("   Dim(") + dims + ")";
    }
  }
  return out;
}

vstring WFStructure::RangeText() const { return FormatDate(firstMin_) + " " + FormatDate(lastMax_); }

// Looks at a bounded number of labels, so the cost does not grow with the page: both ends of a
// regular page, ten at either end for a single identifier, otherwise the ends of up to 20
// sections.
vstring WFStructure::WidestLabel() const {
  const int order = CurrentDateSettings().dateOrder;
  vstring best;
  auto consider = [&best](const vstring& t) {
    if (t.len() > best.len()) best = t;
  };
  if (!useIrregular_ || !irregular_) {
    consider(ObsLabel(0, order));
    consider(ObsLabel(range_ - 1, order));
    return best;
  }
  if (irregular_->IdCount() == 1) {
    for (int i = 0; i < std::min(10, range_); ++i) consider(ObsLabel(i, order));
    for (int i = std::max(0, range_ - 10); i < range_; ++i) consider(ObsLabel(i, order));
    return best;
  }
  for (int s = 0; s < std::min(20, SectionCount()); ++s) {
    int first = 0, last = 0;
    if (!SectionRange(s, first, last)) continue;
    vstring head = ObsIdText(s);
    if (!head.isNull()) head += " - ";
    consider(head + IdValueText(0, first));
    consider(head + IdValueText(0, last));
  }
  return best;
}

bool WFStructure::SetIrregular(const std::vector<IdSeriesRef>& ids, bool dated, const FreqSpec* freq) {
  if (ids.empty() || ids.size() > static_cast<size_t>(kMaxIdSeries)) {
    SetError(kErrInternal);
    return false;
  }
  // A date identifier without a usable frequency leaves the page undated with integer dates.
  if (dated && (!freq || freq->IsEmpty() || freq->GetCode(nullptr) == kFreqCodeNone)) {
    dated = false;
    if (!in_program())
      message_box(kMsgOk,
                  "Frequency of date series could not be determined or is not currently supported by Tabrix.\n\n"
                  "Workfile will be set to an equivalent structure using integer dates.",
                  1, 0, -1, 0, nullptr);
  }
  irregular_ = std::make_unique<WFIrregular>(*this, range_);
  irregular_->SetIds(ids, dated ? 0 : -1);
  useIrregular_ = true;
  // The page frequency: the date identifier's, with its earliest date in period 0; else undated.
  if (dated) {
    // The whole page is searched because in a panel the earliest date need not be in the first
    // observation.
    DatePair earliest = kMissingDatePair;
    for (int i = 0; i < range_; ++i) {
      const DatePair d = date_of_number(irregular_->DateValue(i));
      if (d.IsMissing()) continue;
      if (earliest.IsMissing() || date_before(d, earliest)) earliest = d;
    }
    freq_ = *freq;
    // Moves the grid so that the earliest date falls in period 0: if it is in period 40 of the
    // given frequency, the offset grows by 40.
    if (!earliest.IsMissing()) freq_.offset += freq_period_of(*freq, earliest, false, nullptr);
  } else {
    freq_.Set(FreqUndated, 1, nullptr, kDefaultUndatedOrigin, 2, true);
  }
  if (ErrorCode()) return false;
  // The index is built with the new freq_, and ComputeFirstLast below finds section edges through
  // HasObs, so this order matters.
  if (!irregular_->BuildIdIndex(freq_)) {
    irregular_.reset();
    useIrregular_ = false;
    return false;
  }
  irregular_->CheckRegularPanel(freq_);
  unstructured_ = false;
  ComputeFirstLast();
  Restamp();
  return true;
}

void WFStructure::ComputeFirstLast() {
  if (!IsDatedIrregular()) {
    if (useIrregular_) {
      // Without a date identifier the bounds are plain positions, 1 to range_, held in the ms
      // field with day -1.
      firstMin_ = firstMax_ = DatePair(-1, 1);
      lastMin_ = lastMax_ = DatePair(-1, range_);
    } else {
      RecomputeRegularDates();
    }
    return;
  }
  // For two sections dated 1990 to 1999 and 1995 to 2005, the first dates span 1990 to 1995 and
  // the last dates 1999 to 2005. A section whose edge date is missing does not count towards that
  // bound.
  bool any = false;
  auto update = [&any](DatePair& lo, DatePair& hi, DatePair d, bool& seen) {
    if (d.IsMissing()) return;
    if (!seen || date_before(d, lo)) lo = d;
    if (!seen || date_before(hi, d)) hi = d;
    seen = true;
    any = true;
  };
  bool seenFirst = false, seenLast = false;
  DatePair fMin, fMax, lMin, lMax;
  for (int i = 0; i < range_; ++i) {
    // Both tests can hold for the same observation, which is then a section of its own.
    const bool startsSection = i == 0 || !HasObs(i - 1, 1);
    const bool endsSection = i == range_ - 1 || !HasObs(i, 1);
    const DatePair d = date_of_number(irregular_->DateValue(i));
    if (startsSection) update(fMin, fMax, d, seenFirst);
    if (endsSection) update(lMin, lMax, d, seenLast);
  }
  // Without a single usable date the earlier bounds stay.
  if (!any) return;
  firstMin_ = round_to(freq_, fMin, false);
  firstMax_ = round_to(freq_, fMax, false);
  lastMin_ = round_to(freq_, lMin, true);
  lastMax_ = round_to(freq_, lMax, true);
}

bool WFStructure::IsRegularDated() const {
  if (!useIrregular_ || !irregular_ || irregular_->IdCount() != 1 || !irregular_->HasDateId() || ErrorCode())
    return false;
  if (range_ == 0) return false;
  // Only the two end periods are compared with the count: periods 5 to 8 give 8 - 5 + 1 = 4 for
  // four observations, while 5, 6, 8 give 4 for three. This relies on ascending dates without
  // repeats.
  return ObsPeriod(range_ - 1) - ObsPeriod(0) + 1 == range_;
}
