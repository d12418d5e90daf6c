/*
 * Turns two dated or identified pages into integer keys per row and then into a merge plan. The
 * key builders give matching rows equal non-negative keys and mark rows that take no part with -1.
 * The plan's constructor sorts each side by key, flags the end of each run and walks both sides
 * together to make the step table. Identifier keys come from ranking both sides in one merge,
 * which relies on each side being ordered by the same row comparison.
 */
#include "data/workfile/series/link_match_plan.h"

#include <algorithm>
#include <numeric>

#include "data/workfile/series/link_index_cache.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Rows with a key, ordered by key then row; flags end each run of equal keys.
void order_side(const std::vector<int>& keys, std::vector<int>& rows, std::vector<uint8_t>& flags) {
  // Keys are small ranks: a counting sort keeps rows of one key in row order.
  int top = -1;
  // For keys 1, -1, 0, 1 the start positions become 0, 1, 3, the rows 2, 0, 3 and the flags 1, 0,
  // 1. When no row has a key, top stays -1 and start holds a single zero, so the rows come out
  // empty.
  for (int k : keys) top = std::max(top, k);
  std::vector<int> start(static_cast<size_t>(top) + 2, 0);
  for (int k : keys)
    if (k >= 0) ++start[static_cast<size_t>(k) + 1];
  for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  rows.assign(static_cast<size_t>(start.back()), 0);
  for (int r = 0; r < static_cast<int>(keys.size()); ++r) {
    const int k = keys[static_cast<size_t>(r)];
    if (k >= 0) rows[static_cast<size_t>(start[static_cast<size_t>(k)]++)] = r;
  }
  flags.assign(rows.size(), 0);
  for (size_t p = 0; p < rows.size(); ++p)
    if (p + 1 == rows.size() || keys[rows[p + 1]] != keys[rows[p]]) flags[p] = 1;
}

// A day number with the time as a fraction: 43200000 ms adds 0.5. Negative ms counts as the start
// of the day.
double day_value(const DatePair& d) { return d.day + (d.ms < 0 ? 0.0 : d.ms / 86400000.0); }

// The observation among rows first..last whose period holds date, or -1. A panel page repeats
// its dates in every cross-section, so there the search stays inside the rows given.
int obs_holding(const WFStructure& st, int observations, int first, int last, const DatePair& date) {
  // The search needs period starts that ascend within first..last. A date before the first start
  // leaves k at first - 1, which the range check turns into -1.
  const double t = day_value(date);
  int k;
  if (!st.IsPanel() && first == 0 && last == observations - 1) {
    k = st.ObsOfDate(date, false);
  } else {
    // The last row of the range starting on or before date.
    int low = first, high = last + 1;
    while (low < high) {
      const int mid = (low + high) / 2;
      if (day_value(st.ObsDate(mid, false)) <= t) low = mid + 1;
      else high = mid;
    }
    k = low - 1;
  }
  if (k < first || k > last) return -1;
  // The row found may still end before the date when periods have gaps between them, so both ends
  // are tested.
  if (t < day_value(st.ObsDate(k, false)) || t > day_value(st.ObsDate(k, true))) return -1;
  return k;
}

// Measured on the first observation alone; a page without observations has length 0.
double period_length(const WFStructure& st, int observations) {
  if (observations <= 0) return 0;
  return day_value(st.ObsDate(0, true)) - day_value(st.ObsDate(0, false));
}

}  // namespace

// Source keys 1, -1, 0, 1 against destination keys 0, 2 give the steps 3, 2, 1: key 0 on both
// sides, key 1 in the source only, key 2 in the destination only. Only the first destination row
// is marked as matched.
LinkMatchPlan::LinkMatchPlan(const std::vector<int>& sourceKeys, const std::vector<int>& destinationKeys) {
  order_side(sourceKeys, srcRows_, srcFlags_);
  order_side(destinationKeys, dstRows_, dstFlags_);
  matched_.assign(destinationKeys.size(), false);
  // Walk both ordered sides group by group: 3 both, 1 destination only, 2 source only.
  size_t s = 0, d = 0;
  while (s < srcRows_.size() || d < dstRows_.size()) {
    // The -1 merely fills in for a side that has run out; the position tests below decide, so it
    // is never taken for a key.
    const int sk = s < srcRows_.size() ? sourceKeys[srcRows_[s]] : -1;
    const int dk = d < dstRows_.size() ? destinationKeys[dstRows_[d]] : -1;
    uint8_t code;
    if (s < srcRows_.size() && d < dstRows_.size() && sk == dk) code = kStepDestination | kStepSource;
    else if (d < dstRows_.size() && (s >= srcRows_.size() || dk < sk)) code = kStepDestination;
    else code = kStepSource;
    table_.push_back(code);
    if (code & kStepDestination) {
      while (d < dstRows_.size() && destinationKeys[dstRows_[d]] == dk) {
        if (code & kStepSource) matched_[static_cast<size_t>(dstRows_[d])] = true;
        ++d;
      }
    }
    if (code & kStepSource)
      while (s < srcRows_.size() && sourceKeys[srcRows_[s]] == sk) ++s;
  }
  // The plan points into this object's own vectors. They must not change after this, and a copied
  // object would keep pointing at the original's data, which is why copying is deleted.
  plan_.destination = {dstRows_.data(), dstFlags_.data(), static_cast<int>(dstRows_.size())};
  plan_.source = {srcRows_.data(), srcFlags_.data(), static_cast<int>(srcRows_.size())};
  plan_.matchTable = table_.data();
  plan_.stepCount = static_cast<int>(table_.size());
  plan_.appendPosition = -1;
  plan_.mode = kMergeOverwrite;
}

bool link_is_high_to_low(const workfile& sourcePage, const workfile& destinationPage) {
  // Pages of one frequency pair observations one to one (months differ in length).
  return sourcePage.FrequencyCode() == destinationPage.FrequencyCode() ||
         period_length(*sourcePage.Structure(), sourcePage.ObsCount()) <
             period_length(*destinationPage.Structure(), destinationPage.ObsCount());
}

// Both pages must have a structure, as it is dereferenced unchecked. Monthly source rows from
// January on a quarterly destination get keys 0, 0, 0, 1, 1, 1 against destination keys 0, 1. With
// the roles swapped, the source quarters are keyed 0, 1 and the months 0, 0, 0, 1, 1, 1.
bool link_date_keys(const workfile& sourcePage, const workfile& destinationPage, std::vector<int>& sourceKeys,
                    std::vector<int>& destinationKeys, int destinationFirst, int destinationLast) {
  const WFStructure& src = *sourcePage.Structure();
  const WFStructure& dst = *destinationPage.Structure();
  const int ns = sourcePage.ObsCount();
  const int nd = destinationPage.ObsCount();
  const int first = std::max(destinationFirst, 0);
  const int last = destinationLast < 0 ? nd - 1 : std::min(destinationLast, nd - 1);
  sourceKeys.assign(static_cast<size_t>(ns), -1);
  destinationKeys.assign(static_cast<size_t>(nd), -1);
  const bool highToLow = link_is_high_to_low(sourcePage, destinationPage);
  if (highToLow) {
    // Source rows that start outside the chosen destination rows get -1 and drop out of the plan.
    for (int i = 0; i < ns; ++i)
      sourceKeys[static_cast<size_t>(i)] = obs_holding(dst, nd, first, last, src.ObsDate(i, false));
    for (int j = first; j <= last; ++j) destinationKeys[static_cast<size_t>(j)] = j;
  } else {
    std::iota(sourceKeys.begin(), sourceKeys.end(), 0);
    for (int j = first; j <= last; ++j)
      destinationKeys[static_cast<size_t>(j)] = obs_holding(src, ns, 0, ns - 1, dst.ObsDate(j, false));
  }
  return highToLow;
}

// Source values 10, 20, 20 and destination values 20, 30 give source keys 0, 1, 1 and destination
// keys 1, 2. With naCategory, missing values compare equal and so form a group that can match
// across the sides.
void link_identifier_keys(const std::vector<LinkKeyColumn>& sourceColumns,
                          const std::vector<LinkKeyColumn>& destinationColumns, bool naCategory,
                          const std::vector<bool>& includeSource, std::vector<int>& sourceKeys,
                          std::vector<int>& destinationKeys, const std::vector<int>* sourceOrder,
                          const std::vector<int>* destinationOrder) {
  auto rows_of = [](const std::vector<LinkKeyColumn>& cols) -> int {
    if (cols.empty()) return 0;
    return static_cast<int>(cols[0].alpha ? cols[0].texts.size() : cols[0].numbers.size());
  };
  const int ns = rows_of(sourceColumns);
  const int nd = rows_of(destinationColumns);
  auto missing = [&](const std::vector<LinkKeyColumn>& cols, int r) {
    for (const LinkKeyColumn& c : cols)
      if (c.alpha ? c.texts[static_cast<size_t>(r)].empty() : IsNA(c.numbers[static_cast<size_t>(r)])) return true;
    return false;
  };
  std::vector<int> ownSource, ownDestination;
  // An order computed here lives in the local vector, and the pointer is aimed at it so both cases
  // read alike below. An order passed in must come from the same comparison, or equal values could
  // be split over several ranks.
  if (!sourceOrder) sourceOrder = &(ownSource = link_key_order(sourceColumns));
  if (!destinationOrder) destinationOrder = &(ownDestination = link_key_order(destinationColumns));
  // The rows that take part, each side in key order.
  std::vector<int> src, dst;
  for (int r : *sourceOrder)
    if ((includeSource.empty() || includeSource[static_cast<size_t>(r)]) && (naCategory || !missing(sourceColumns, r)))
      src.push_back(r);
  for (int r : *destinationOrder)
    if (naCategory || !missing(destinationColumns, r)) dst.push_back(r);
  // Merge the two ordered sides; equal keys on either side share a rank.
  sourceKeys.assign(static_cast<size_t>(ns), -1);
  destinationKeys.assign(static_cast<size_t>(nd), -1);
  int rank = -1;
  bool havePrevious = false;
  bool previousSource = false;
  int previousRow = 0;
  size_t i = 0, j = 0;
  while (i < src.size() || j < dst.size()) {
    bool takeSource;
    if (i < src.size() && j < dst.size())
      takeSource = link_compare_rows(sourceColumns, src[i], destinationColumns, dst[j]) <= 0;
    else
      takeSource = i < src.size();
    const int row = takeSource ? src[i++] : dst[j++];
    const std::vector<LinkKeyColumn>& cols = takeSource ? sourceColumns : destinationColumns;
    // The previous row may come from the other side, so it is read through its own columns. The
    // first row raises the rank from -1 to 0.
    if (!havePrevious ||
        link_compare_rows(previousSource ? sourceColumns : destinationColumns, previousRow, cols, row) != 0)
      ++rank;
    (takeSource ? sourceKeys : destinationKeys)[static_cast<size_t>(row)] = rank;
    havePrevious = true;
    previousSource = takeSource;
    previousRow = row;
  }
}
