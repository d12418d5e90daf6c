/*
 * Fits the observations of a page, cross-section by cross-section, to a start and an end point
 * given as text, by inserting, dropping and sorting observations. The points are parsed first,
 * then the innermost identifier is turned into integers, either frequency periods or ranks of its
 * distinct values. A plan is worked out from these integers alone, and the limits and the user's
 * consent are checked against it before the page changes. Only then does the page grow, get its
 * new identifier values, get sorted and lose its tail. The checked identifiers must describe the
 * page as it stands, since observation numbers in them are used directly.
 */
#include "data/workfile/page_restructure_range.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_operations.h"
#include "data/workfile/page_resize.h"
#include "data/workfile/page_restructure.h"
#include "data/workfile/page_structure.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::trim_spaces_and_tabs;

namespace {

// Being INT_MIN, this sorts below real periods and would overflow in arithmetic, so it has to be
// tested for before a period is compared or offset.
constexpr int kNoPeriod = INT_MIN;

bool starts_with(const std::string& text, const char* word) { return text.rfind(word, 0) == 0; }

// The observation periods or ranks along the ordered list, and the range the points refer to.
struct Periods {
  // Indexed by observation number, not by position in the ordered list; holds ranks instead of
  // periods when ranks is set.
  std::vector<int> of;  // per observation
  bool ranks = false;
  int lowest = 0;
  int highest = 0;
  std::vector<int> rankObs;     // with ranks: one observation of each rank
  std::vector<int> rankPeriod;  // with ranks and a frequency: the rank's date period
};

// A missing date, or one the conversion reports as moved, gets no period, and plan_resize then
// puts its observation among the removals.
int date_period(const FreqSpec& freq, double value) {
  const DatePair d = date_of_value(value);
  if (d.IsMissing()) return kNoPeriod;
  bool moved = false;
  const int p = freq_period_of(freq, d, false, &moved);
  return moved ? kNoPeriod : p;
}

bool single_section(const CheckedIds& ids) {
  // The last position is left out because it closes a section in any case; only an earlier end
  // proves a second section.
  for (size_t p = 0; p + 1 < ids.sectionEnd.size(); ++p)
    if (ids.sectionEnd[p]) return false;
  return true;
}

Periods make_periods(const CheckedIds& ids, const FreqSpec* freq, const RangeFlags& flags, int n) {
  Periods out;
  out.of.assign(static_cast<size_t>(n), kNoPeriod);
  series* inner = ids.ids.back().ids;
  // Calendar periods need a frequency and dates, and either a single section or the notRegular
  // flag off. Otherwise ranks are used, where holes common to all sections vanish: dates at
  // periods 10, 12 and 15 become 0, 1 and 2, so 11 is not a gap.
  if (freq && ids.dated && (single_section(ids) || !flags.notRegular)) {
    bool any = false;
    for (int i = 0; i < n; ++i) {
      const int p = date_period(*freq, inner->Value(i));
      out.of[i] = p;
      if (p == kNoPeriod) continue;
      if (!any || p < out.lowest) out.lowest = p;
      if (!any || p > out.highest) out.highest = p;
      any = true;
    }
    return out;
  }
  out.ranks = true;
  const std::vector<int>& codes = ids.codes.back();
  const int groups = ids.groupCounts.back();
  out.rankObs.assign(static_cast<size_t>(groups), -1);
  for (int i = 0; i < n; ++i) {
    out.of[i] = codes[i];
    // The first observation found stands for its rank; its value is later copied to observations
    // inserted at that rank.
    if (out.rankObs[codes[i]] < 0) out.rankObs[codes[i]] = i;
  }
  out.lowest = 0;
  out.highest = groups - 1;
  if (freq && ids.dated)
    for (int r = 0; r < groups; ++r) out.rankPeriod.push_back(date_period(*freq, inner->Value(out.rankObs[r])));
  return out;
}

// An absolute point under ranks: the rank of the first group at or after the start, the last
// group at or before the end, counted on from the outermost groups beyond them.
int absolute_as_rank(const Periods& per, int period, bool end) {
  // With rank periods 10, 12, 15: a start of 11 gives rank 1, a start of 8 gives -2 and a start of
  // 16 gives 3, one past the last. An end of 13 gives rank 1, an end of 17 gives 4 and an end of 9
  // gives -1.
  const int groups = static_cast<int>(per.rankPeriod.size());
  if (groups == 0) return end ? -1 : 0;
  if (!end) {
    if (per.rankPeriod.front() != kNoPeriod && period < per.rankPeriod.front()) return period - per.rankPeriod.front();
    for (int r = 0; r < groups; ++r)
      if (per.rankPeriod[r] != kNoPeriod && per.rankPeriod[r] >= period) return r;
    return groups;
  }
  if (per.rankPeriod.back() != kNoPeriod && period > per.rankPeriod.back())
    return groups - 1 + period - per.rankPeriod.back();
  for (int r = groups - 1; r >= 0; --r)
    if (per.rankPeriod[r] != kNoPeriod && per.rankPeriod[r] <= period) return r;
  return -1;
}

// The period a point names for the cross-section whose periods (in order) are at positions
// f..l of the list.
int point_period(const std::vector<int>& list, const std::vector<int>& of, int f, int l, const RangePoint& pt,
                 const Periods& per, bool fillMiddle) {
  // Offsets pointing into the section count observations unless the middle is filled, when they
  // count periods. For periods 1, 2, 5, @FIRST+2 is 5, but 3 with filling. Past the other end the
  // count goes on in periods: @FIRST+4 is 5 + 2 = 7. The ALL points start from the page-wide
  // extremes instead.
  const int k = pt.offset;
  switch (pt.type) {
    case kPointAbsolute: return k;
    case kPointFirst:
      if (k <= 0 || fillMiddle) return of[list[f]] + k;
      return f + k <= l ? of[list[f + k]] : of[list[l]] + (f + k - l);
    case kPointLast:
      if (k >= 0 || fillMiddle) return of[list[l]] + k;
      return l + k >= f ? of[list[l + k]] : of[list[f]] + (l + k - f);
    case kPointFirstAll: return per.lowest + k;
    default: return per.highest + k;
  }
}

// Builds the new order without touching the page. An entry of zero or more is an existing
// observation; -1 - j stands for insert j. Removed observations are collected apart and appended
// last, so that cutting the tail of the sorted page drops exactly them.
ResizePlan plan_resize(const CheckedIds& ids, const Periods& per, const RangePoint& start, const RangePoint& end,
                       const RangeFlags& flags, int n) {
  ResizePlan plan;
  std::vector<int> removed;
  bool anySection = false;
  auto insert = [&](int source, int period) {
    plan.order.push_back(-1 - static_cast<int>(plan.insertSource.size()));
    plan.insertSource.push_back(source);
    plan.insertPeriod.push_back(period);
  };
  const std::vector<int>& list = ids.order;
  const std::vector<int>& of = per.of;
  int a = 0;
  while (a < n) {
    int b = a;
    while (b < n - 1 && !ids.sectionEnd[b]) ++b;
    // Observations without a period are trimmed from both ends, so that f and l hold real periods
    // to measure from; those in the middle are caught in the loop below.
    int f = a, l = b;
    while (f <= l && of[list[f]] == kNoPeriod) removed.push_back(list[f++]);
    while (l >= f && of[list[l]] == kNoPeriod) --l;
    for (int p = l + 1; p <= b; ++p) removed.push_back(list[p]);
    if (f > l) {
      ++plan.sectionsRemoved;
      a = b + 1;
      continue;
    }
    const int o = of[list[f]], t = of[list[l]];
    const int u = point_period(list, of, f, l, start, per, flags.fillMiddle);
    const int v = point_period(list, of, f, l, end, per, flags.fillMiddle);
    // Inserted observations copy their outer identifiers from this one, as these are the same
    // throughout the section.
    const int source = list[f];
    auto drop_all = [&]() {
      for (int p = f; p <= l; ++p) removed.push_back(list[p]);
    };
    // Tracks the range covered over the sections; resize_by_ids compares it with the observed
    // ranks when there is no frequency.
    auto note = [&](int first, int last) {
      plan.lowest = anySection ? std::min(plan.lowest, first) : first;
      plan.highest = anySection ? std::max(plan.highest, last) : last;
      anySection = true;
    };
    // Offsets can cross: periods 1 and 2 under @FIRST+3 to @LAST give 4 to 2, an empty range, so
    // the section goes.
    if (v < u) {
      drop_all();
      ++plan.sectionsRemoved;
    } else if (t < u || v < o) {
      // No overlap: the section is rebuilt over the whole range only when both ends extend.
      drop_all();
      // Periods 1 to 3 with a range of 5 to 7 give three removals and three inserts.
      if (flags.extendStart && flags.extendEnd) {
        for (int p = u; p <= v; ++p) insert(source, p);
        note(u, v);
      } else {
        ++plan.sectionsRemoved;
      }
    } else {
      // Periods 3, 4, 7 with a range of 1 to 9, both ends extending and the middle filled, insert
      // 1 and 2 here, 5 and 6 in the loop, and 8 and 9 after it.
      const bool front = u < o && flags.extendStart;
      if (front)
        for (int p = u; p < o; ++p) insert(source, p);
      int first = front ? u : kNoPeriod, last = kNoPeriod, previous = kNoPeriod;
      for (int p = f; p <= l; ++p) {
        const int obs = list[p];
        const int q = of[obs];
        if (q == kNoPeriod || q < u || q > v) {
          removed.push_back(obs);
          continue;
        }
        // A repeated period is neither a gap nor a removal; both observations stay.
        if (previous != kNoPeriod && q > previous + 1) {
          if (flags.fillMiddle)
            for (int g = previous + 1; g < q; ++g) insert(source, g);
          else
            plan.gaps += q - previous - 1;
        }
        if (first == kNoPeriod) first = q;
        previous = q;
        last = q;
        plan.order.push_back(obs);
      }
      if (t < v && flags.extendEnd) {
        for (int p = t + 1; p <= v; ++p) insert(source, p);
        last = v;
      }
      if (first != kNoPeriod && last != kNoPeriod) note(first, last);
    }
    a = b + 1;
  }
  plan.inserts = static_cast<int>(plan.insertSource.size());
  plan.removals = static_cast<int>(removed.size());
  plan.order.insert(plan.order.end(), removed.begin(), removed.end());
  return plan;
}

// The value of the innermost identifier at an inserted period.
double inserted_date(const Periods& per, const FreqSpec* freq, const series& inner, int period) {
  if (!freq) return per.ranks && period >= 0 && period <= per.highest ? inner.Value(per.rankObs[period]) : dNA;
  if (!per.ranks) return date_number(freq_date_of(*freq, period, false));
  if (period >= 0 && period <= per.highest) return inner.Value(per.rankObs[period]);
  if (per.rankPeriod.empty()) return dNA;
  // Reverses the count made by absolute_as_rank: with a last rank of 2 at period 15, rank 4 is
  // period 15 + 4 - 2 = 17.
  const int p = period < 0 ? per.rankPeriod.front() + period : per.rankPeriod.back() + period - per.highest;
  return date_number(freq_date_of(*freq, p, false));
}

}  // namespace

bool parse_range_point(RangePoint& out, const vstring& text, const FreqSpec* freq, bool end) {
  out = RangePoint();
  std::string t = trim_spaces_and_tabs(text.str());
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The longer keywords come first, since @FIRSTALL also starts with @FIRST and would leave "ALL"
  // as a bad offset.
  const char* keywords[] = {"@FIRSTALL", "@LASTALL", "@FIRST", "@LAST"};
  const int types[] = {kPointFirstAll, kPointLastAll, kPointFirst, kPointLast};
  for (int k = 0; k < 4; ++k) {
    if (!starts_with(t, keywords[k])) continue;
    out.type = types[k];
    const std::string rest = trim_spaces_and_tabs(t.substr(std::string(keywords[k]).size()));
    if (rest.empty()) return true;
    // An offset needs a sign and something after it: "@LAST-2" passes, "@LAST 2" and "@LAST-" are
    // errors.
    if (rest.size() == 1 || (rest[0] != '+' && rest[0] != '-')) {
      SetErrorText(kErrBadRangePoint, text, vstring());
      return false;
    }
    out.offset = static_cast<int>(std::strtol(rest.c_str(), nullptr, 10));
    return true;
  }
  if (!freq || freq->IsEmpty() || t.empty()) {
    SetErrorText(kErrBadRangePoint, text, vstring());
    return false;
  }
  const DatePair d = parse_date_text(*freq, vstring(t), !end, CurrentDateSettings().dateOrder);
  if (ErrorCode() || d.IsMissing()) {
    // The parser's own error is cleared so that the user sees the range point message with the
    // text as typed.
    ClearError();
    SetErrorText(kErrBadRangePoint, text, vstring());
    return false;
  }
  bool moved = false;
  out.type = kPointAbsolute;
  out.offset = freq_period_of(*freq, d, false, &moved);
  // When the conversion reports a move, an end takes the period before the one returned while a
  // start keeps it: 12 becomes 11 for an end.
  if (end && moved) --out.offset;
  return true;
}

vstring resize_by_ids_question(int inserts, int removals, int sectionsRemoved) {
  std::string q = "Resize involves ";
  if (inserts > 0) q += "inserting " + std::to_string(inserts);
  if (inserts > 0 && removals > 0) q += " and ";
  if (removals > 0) q += "removing " + std::to_string(removals);
  q += " observations";
  q += sectionsRemoved > 0 ? " (" + std::to_string(sectionsRemoved) + " cross sections will be removed completely)."
                           : ".\n";
  q += "\nContinue?";
  return vstring(q);
}

bool resize_by_ids(workfile& page, const CheckedIds& ids, const FreqSpec* freq, const vstring& startText,
                   const vstring& endText, const RangeFlags& flags, bool ask) {
  if (ErrorCode()) return false;
  vstring s(startText), e(endText);
  s.trim();
  e.trim();
  if (s.isNull() || e.isNull()) {
    SetError(kErrRangeNotGiven);
    return false;
  }
  RangePoint start, end;
  if (!parse_range_point(start, s, freq, false) || !parse_range_point(end, e, freq, true)) return false;
  const int n = page.ObsCount();
  Periods per = make_periods(ids, freq, flags, n);
  if (per.ranks && freq) {
    // Keyword points need no such step, as their offsets are applied to ranks directly in
    // point_period.
    if (start.type == kPointAbsolute) start.offset = absolute_as_rank(per, start.offset, false);
    if (end.type == kPointAbsolute) end.offset = absolute_as_rank(per, end.offset, true);
  }
  ResizePlan plan = plan_resize(ids, per, start, end, flags, n);
  if (n + plan.inserts - plan.removals <= 0) {
    SetError(kErrRemovesAllData);
    return false;
  }
  // Without a frequency there is no way to make a value beyond the observed ranks, so an extension
  // past them is refused.
  if (!freq && (plan.lowest < per.lowest || plan.highest > per.highest)) {
    SetError(kErrBeyondObservedIds);
    return false;
  }
  if ((plan.inserts > 0 || plan.removals > 0) &&
      !confirm_or_cancel(resize_by_ids_question(plan.inserts, plan.removals, plan.sectionsRemoved), ask))
    return false;
  if (static_cast<long long>(n) + plan.inserts > kMaxPageObservations) {
    SetError(kErrTooManyObservations);
    return false;
  }
  remove_page_ids(page);
  if (ErrorCode()) return false;
  // Even with nothing to insert or remove, the page is left in identifier order; the sort is
  // skipped when it is already so.
  if (plan.inserts == 0 && plan.removals == 0) {
    bool inOrder = true;
    for (int i = 0; i < n && inOrder; ++i) inOrder = ids.order[i] == i;
    return inOrder || sort_page(page, ids.order, false);
  }
  if (plan.inserts > 0) {
    if (page.Structure()->UseIrregular() || resize_page(page, 0, n + plan.inserts) != 1) return false;
    series* inner = ids.ids.back().ids;
    for (int j = 0; j < plan.inserts; ++j) {
      // Growing the page puts the new observations at its end, so insert j is observation n + j
      // until the sort.
      const int obs = n + j, source = plan.insertSource[j];
      for (size_t k = 0; k + 1 < ids.ids.size(); ++k) {
        series* id = ids.ids[k].ids;
        if (id->IsAlpha())
          static_cast<seriesAlpha*>(id)->SetText(obs, static_cast<seriesAlpha*>(id)->GetText(source));
        else
          id->SetValue(obs, id->Value(source));
      }
      const int period = plan.insertPeriod[j];
      if (inner->IsAlpha()) {
        auto* alpha = static_cast<seriesAlpha*>(inner);
        // Texts can only be copied from an observed rank; none is worked out from a period.
        if (per.ranks && period >= 0 && period <= per.highest) alpha->SetText(obs, alpha->GetText(per.rankObs[period]));
      } else {
        inner->SetValue(obs, inserted_date(per, freq, *inner, period));
      }
    }
  }
  std::vector<int> order = plan.order;
  for (int& o : order)
    if (o < 0) o = n + (-1 - o);
  // The sort has to come before the cut: it moves the removed observations to the end, where
  // shrinking the page takes them off.
  if (!sort_page(page, order, false)) return false;
  if (plan.removals > 0 && resize_page(page, 0, n + plan.inserts - plan.removals) != 1) return false;
  return ErrorCode() == 0;
}
