/*
 * Turns the values of up to eight identifier series into one integer cell code per observation and
 * splits the page into cross-sections from it. SetIds stores the series, then BuildIdIndex ranks
 * the values of each one, combines the ranks as digits of a mixed-radix number and has
 * ComputeSections cut the page where the outer digits change. CheckRegularPanel reads those
 * sections, so it has to come after BuildIdIndex. The query methods only read the tables built
 * there and answer -1, false or NA for positions outside them.
 */
#include "data/workfile/identifier_structure.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_values_monotonic.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The whole part is the day and the fraction the time: 10.5 gives day 10 and 43200000 ms. Because
// of floor, -0.25 gives day -1 and 64800000 ms. Rounding can reach 86400000, which is no time of
// that day, hence the cap.
DatePair date_from_number(double v) {
  if (IsNA(v)) return kMissingDatePair;
  const double day = std::floor(v);
  const double ms = std::round((v - day) * 86400000.0);
  return DatePair(static_cast<int32_t>(day), static_cast<int32_t>(std::min(ms, 86399999.0)));
}

// Group numbers of the values in ascending order of the values (NA groups last).
template <class Key>
int rank_codes(const std::vector<Key>& keys, std::vector<int>& codes) {
  // The map drops duplicates and sorts the keys, so numbering its entries in order gives the
  // ranks: 30, 10, 30 become 1, 0, 1 and the result is 2.
  std::map<Key, int> ranks;
  for (const Key& k : keys) ranks.emplace(k, 0);
  int next = 0;
  for (auto& [key, rank] : ranks) rank = next++;
  codes.resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) codes[i] = ranks[keys[i]];
  return next;
}

}  // namespace

int id_value_codes(const series& s, int n, std::vector<int>& codes) {
  if (s.IsAlpha()) {
    const auto& alpha = static_cast<const seriesAlpha&>(s);
    std::vector<std::string> texts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) texts[static_cast<size_t>(i)] = alpha.GetText(i).str();
    return rank_codes(texts, codes);
  }
  // NA sorts after every number as its own group.
  std::vector<std::pair<int, double>> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double v = s.Value(i);
    // The first member of the pair decides the order, and the fixed 0.0 makes the NA values equal,
    // so they share one group.
    values[static_cast<size_t>(i)] = IsNA(v) ? std::make_pair(1, 0.0) : std::make_pair(0, v);
  }
  return rank_codes(values, codes);
}

WFIrregular::WFIrregular(WFStructure& owner, int range) : owner_(owner), range_(range) {}

// SetIds sets no owned flag, so series stored by it are left to their owner.
WFIrregular::~WFIrregular() {
  for (int k = 0; k < idCount_; ++k)
    if (flags_[k] & kIdFlagOwned) delete ids_[k];
}

void WFIrregular::SetIds(const std::vector<IdSeriesRef>& list, int timeIndex) {
  idCount_ = static_cast<int>(std::min<size_t>(list.size(), kMaxIdSeries));
  timeIndex_ = timeIndex;
  for (int k = 0; k < idCount_; ++k) {
    // The list is reversed: country, date puts date at position 0 and country at 1. timeIndex
    // counts these stored positions, not list positions.
    const IdSeriesRef& ref = list[static_cast<size_t>(idCount_ - 1 - k)];
    ids_[k] = ref.ids;
    names_[k] = ref.name;
    flags_[k] = (k == timeIndex_) ? kIdFlagDate : 0;
  }
}

bool WFIrregular::BuildIdIndex(const FreqSpec& freq) {
  cells_.clear();
  sectionOfObs_.clear();
  sectionEnds_.clear();
  legacy_ = true;
  if (ErrorCode()) return false;
  // Sums run in 64 bits while the radix grows. With 4 periods innermost and 3 countries, country 2
  // in period 1 gets 2 * 4 + 1 = 9.
  std::vector<int64_t> cells(static_cast<size_t>(range_), 0);
  int64_t radix = 1;
  for (int k = 0; k < idCount_; ++k) {
    series* s = ids_[k];
    if (!s || s->Length() < range_) {
      SetError(kErrSizeError);
      return false;
    }
    std::vector<int> codes;
    int size = 0;
    if (k == timeIndex_) {
      std::vector<int64_t> periods(static_cast<size_t>(range_));
      for (int i = 0; i < range_; ++i) {
        const DatePair d = date_from_number(s->Value(i));
        // Dates falling in the same period of freq share a code; missing dates get the largest key
        // and so form the last group.
        periods[static_cast<size_t>(i)] = d.IsMissing() ? INT64_MAX : freq_period_of(freq, d, false, nullptr);
      }
      size = rank_codes(periods, codes);
    } else {
      size = id_value_codes(*s, range_, codes);
    }
    // The outermost identifier already lists the observations in order.
    if (k == idCount_ - 1 && k != timeIndex_) legacy_ = series_monotonic(*s) == kMonotonicIncreasing;
    dimSizes_[k] = size;
    for (int i = 0; i < range_; ++i) cells[static_cast<size_t>(i)] += codes[static_cast<size_t>(i)] * radix;
    radix *= std::max(size, 1);
    // Codes stay below the product of the group counts, so this bound lets them fit the int cells.
    if (radix > INT_MAX) {
      SetError(kErrSizeError);
      return false;
    }
  }
  cells_.assign(cells.begin(), cells.end());
  periodCount_ = idCount_ > 0 ? std::max(dimSizes_[0], 1) : 1;
  ComputeSections();
  return true;
}

void WFIrregular::ComputeSections() {
  sectionEnds_.clear();
  sectionOfObs_.assign(static_cast<size_t>(range_), 0);
  if (range_ == 0) return;
  int section = 0;
  // Sections are runs of equal outer codes in page order; a code that returns later opens a new
  // section. Codes 0, 0, 1, 1, 0 give the ends 1, 3, 4.
  for (int i = 1; i < range_; ++i) {
    if (SectionCode(i) != SectionCode(i - 1)) {
      sectionEnds_.push_back(i - 1);
      ++section;
    }
    sectionOfObs_[static_cast<size_t>(i)] = section;
  }
  sectionEnds_.push_back(range_ - 1);
}

bool WFIrregular::CheckRegularPanel(const FreqSpec& freq) {
  regularPanel_ = false;
  if (!HasDateId() || SectionCount() <= 1) return false;
  int first = 0;
  for (int s = 0; s < SectionCount(); ++s) {
    const int last = sectionEnds_[static_cast<size_t>(s)];
    const DatePair a = date_from_number(DateValue(first));
    const DatePair b = date_from_number(DateValue(last));
    if (a.IsMissing() || b.IsMissing()) return false;
    // The distance in rows between the ends of a section must equal their distance in periods:
    // four quarterly rows must span three quarters.
    if (last - first != freq_period_of(freq, b, false, nullptr) - freq_period_of(freq, a, false, nullptr)) return false;
    first = last + 1;
  }
  regularPanel_ = true;
  return true;
}

int WFIrregular::SectionOf(int i) const {
  if (i < 0 || i >= range_ || sectionOfObs_.empty()) return -1;
  return sectionOfObs_[static_cast<size_t>(i)];
}

// This is the combined rank of the outer identifiers, not the running number SectionOf gives: cell
// 9 with 4 periods has section code 2 and inner position 1.
int WFIrregular::SectionCode(int i) const {
  if (i < 0 || i >= static_cast<int>(cells_.size())) return -1;
  return cells_[static_cast<size_t>(i)] / periodCount_;
}

int WFIrregular::InnerPosition(int i) const {
  if (i < 0 || i >= static_cast<int>(cells_.size())) return -1;
  return cells_[static_cast<size_t>(i)] % periodCount_;
}

bool WFIrregular::SameSection(int i, int k) const {
  if (i < 0 || i >= range_ || i + k < 0 || i + k >= range_) return false;
  return SectionOf(i) == SectionOf(i + k);
}

double WFIrregular::DateValue(int i) const {
  if (!HasDateId() || !ids_[timeIndex_]) return dNA;
  return ids_[timeIndex_]->Value(i);
}
