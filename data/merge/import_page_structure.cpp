/*
 * Gives a freshly loaded import page its structure, working on the page in place.
 * restructure_import_page resolves the identifier names to series, turns the date arguments into
 * one date number per row, and works out a row order before it moves anything. It then sorts the
 * page and either redates it, when the dates fill successive periods, or structures it by
 * identifiers with the date last. The steps depend on each other: the dates are read in the old
 * row order, and everything after the sort uses the new one. redate_import_page is the simpler
 * route, which changes only the frequency.
 */
#include "data/merge/import_page_structure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/merge/import_plan.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_operations.h"
#include "data/workfile/page_structure.h"
#include "libs/common/calendar/date_repr.h"

namespace {

series* Find(workfile& page, const vstring& name) {
  nobject* obj = page.FindObject(name, 0, false);
  return obj && obj->IsSeries() ? static_cast<series*>(obj) : nullptr;
}

// The date numbers that the arguments make up, one per observation; numeric receives the
// argument whose own values are the dates.
bool DateValues(workfile& page, const std::vector<vstring>& args, std::vector<double>& out, series** numeric) {
  std::vector<const series*> list;
  for (const vstring& a : args) {
    series* s = Find(page, a);
    if (s == nullptr) {
      SetErrorText(kErrImportDateFormat, a, vstring());
      return false;
    }
    list.push_back(s);
  }
  DateArgumentValues dates = date_argument_values(list, page.ObsCount());
  *numeric = dates.own ? const_cast<series*>(list.front()) : nullptr;
  out = std::move(dates.values);
  return true;
}

// Copies the unit, multiplier and alignment but moves the start, so that period 0 is the one
// holding the given date.
FreqSpec AnchoredAt(const FreqSpec& spec, double first) {
  FreqSpec anchored = spec;
  anchored.Set(spec.unit, spec.mult, nullptr, tabrix::cal::date_split_ms(first), spec.alignment, false);
  return anchored;
}

}  // namespace

bool redate_import_page(workfile& page, const ImportFrequency& freq) {
  if (freq.IsEmpty()) return true;
  FreqSpec spec = freq.spec;
  // A frequency without a start takes over the date of the page's current first period, so the
  // page still begins where it did.
  if (!freq.hasStart) spec = AnchoredAt(spec, freq_date_of(page.Frequency(), 0, false).day);
  return page.Redate(spec, false);
}

bool restructure_import_page(workfile& page, const std::vector<vstring>& ids,
                             const std::vector<vstring>& dateArguments, const ImportFrequency& freq) {
  if (ErrorCode()) return false;
  std::vector<series*> idSeries;
  for (const vstring& name : ids) {
    series* s = Find(page, name);
    if (s == nullptr) {
      SetErrorText(kErrImportSourceIds, name, vstring());
      return false;
    }
    idSeries.push_back(s);
  }
  std::vector<double> dates;
  series* numericDate = nullptr;
  const bool dated = !dateArguments.empty();
  if (dated && !DateValues(page, dateArguments, dates, &numericDate)) return false;

  // Observations in identifier order, the date last.
  const int n = page.ObsCount();
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    for (series* s : idSeries) {
      if (s->IsAlpha()) {
        const std::string x = static_cast<seriesAlpha*>(s)->Get(a).str(), y = static_cast<seriesAlpha*>(s)->Get(b).str();
        if (x != y) return x < y;
      } else if (s->Value(a) != s->Value(b)) {
        return s->Value(a) < s->Value(b);
      }
    }
    return dated && dates[static_cast<size_t>(a)] < dates[static_cast<size_t>(b)];
  });
  // dates is indexed by the old row numbers. This copy follows the new order and is the one to use
  // once sort_page has run.
  std::vector<double> sortedDates;
  for (int i : order) sortedDates.push_back(dated ? dates[static_cast<size_t>(i)] : 0.0);

  ImportFrequency f = freq;
  if (dated && f.IsEmpty()) {
    if (!detect_date_frequency(dates, f)) {
      const bool missing = std::any_of(dates.begin(), dates.end(), [](double v) { return std::isnan(v); });
      SetError(missing ? kErrImportNAIds : kErrImportSourceFrequency);
      return false;
    }
  }
  // order is a permutation, so if it is ascending it is the identity and the page need not be
  // moved.
  if (!std::is_sorted(order.begin(), order.end()) && !sort_page(page, order, false)) return false;

  if (dated && idSeries.empty()) {
    // Consecutive periods make a regular page.
    const FreqSpec anchored = AnchoredAt(f.spec, sortedDates.front());
    // Row i must fall in period i counted from the first date. Quarterly dates 1990Q1, 1990Q2,
    // 1990Q3 give 0, 1, 2 and pass; a gap (0, 2) or a repeat (0, 0) fails, and the page is then
    // structured by a date identifier instead.
    bool regular = true;
    for (int i = 0; i < n && regular; ++i) {
      const double v = sortedDates[static_cast<size_t>(i)];
      regular = !std::isnan(v) && freq_period_of(anchored, tabrix::cal::date_split_ms(v), false, nullptr) == i;
    }
    if (regular) return page.Redate(anchored, false);
  }
  std::vector<IdSeriesRef> refs;
  for (series* s : idSeries) refs.push_back({s, s->GetName()});
  if (dated) {
    // An argument that is its own date serves directly. Otherwise a new series is filled from
    // sortedDates, which fits only because the page is already sorted; the page then owns that
    // series.
    series* dateId = numericDate;
    if (dateId == nullptr) {
      auto made = std::make_unique<series>(page);
      vstring name("DATEID");
      if (page.FindObject(name, 0, false)) name = page.LookupName(name);
      made->SetName(name, false);
      made->SetFormatCode(0x70);
      for (int i = 0; i < n; ++i) made->SetValue(i, sortedDates[static_cast<size_t>(i)]);
      dateId = made.get();
      page.AddObject(std::move(made));
    }
    refs.push_back({dateId, dateId->GetName()});
  }
  return page.StructureByIds(refs, dated, dated ? &f.spec : nullptr);
}
