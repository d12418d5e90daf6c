/*
 * Decides whether a set of series can identify the observations of a page, and prepares what the
 * restructure needs for it. A date specification is first reduced to one numeric date series;
 * check_id_series then looks the identifiers up, handles missing or implausible values and may
 * delete observations. check_panel_ids works on the remaining observations: it turns values into
 * group codes, rejects nested identifiers, makes duplicates unique with a counter series and fills
 * the order and section ends in CheckedIds. The frequency check reads these results to count
 * duplicates and gaps. Questions go to the user, or are answered by the options when nobody can be
 * asked, and a refusal is reported as a silent error.
 */
#include "data/workfile/page_restructure_checks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>

#include "core/base/date_settings.h"
#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/freq_detect.h"
#include "core/base/obs_date_format.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_operations.h"
#include "data/workfile/page_resize.h"
#include "data/workfile/page_restructure.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

namespace {

constexpr int kLastValidDay = 3652058;  // 9999-12-31
// Stands for a missing date among period numbers, where 0 and negative values are ordinary
// periods.
constexpr int kNoPeriod = INT32_MIN;
// Some negative days have to pass, because recoded integer dates are stored under day -1.
constexpr int kFirstValidDay = -50;
constexpr double kLargestWholeDate = 9007199254740992.0;  // 2^53

std::vector<std::string> words_of(const vstring& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text.str()) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string upper_trimmed(const vstring& text) {
  vstring t(text);
  t.trim();
  t.upr();
  return t.str();
}

bool before_date(DatePair a, DatePair b) { return a.day != b.day ? a.day < b.day : a.ms < b.ms; }

// A missing name and an object that is no series both give null, without setting an error; callers
// report it themselves.
series* find_series(workfile& page, const std::string& name) {
  nobject* obj = page.FindObject(vstring(name), 0, false);
  return obj && obj->IsSeries() ? static_cast<series*>(obj) : nullptr;
}

vstring free_name(workfile& page, const char* base) {
  if (!page.FindObject(vstring(base), 0, false)) return vstring(base);
  return page.LookupName(vstring(base));
}

series* add_numeric_series(workfile& page, const vstring& name) {
  auto s = std::make_unique<series>(page);
  s->SetName(name, false);
  // The page takes over ownership in the next step, so the plain pointer is fetched first and the
  // caller must not delete it.
  series* raw = s.get();
  page.AddObject(std::move(s));
  return raw;
}

// NA values are skipped, but a series with nothing except NA fails, so an empty series is never
// mistaken for years, months or days.
bool whole_values(const series& s, double lo, double hi) {
  bool any = false;
  for (int i = 0; i < s.Length(); ++i) {
    const double v = s.Value(i);
    if (IsNA(v)) continue;
    if (v != std::floor(v) || v < lo || v > hi) return false;
    any = true;
  }
  return any;
}

// Times of day are fractions from 0 up to but not including 1; unlike whole_values, a series of
// nothing but NA passes.
bool fractions_of_day(const series& s) {
  for (int i = 0; i < s.Length(); ++i) {
    const double v = s.Value(i);
    if (!IsNA(v) && (v < 0 || v >= 1)) return false;
  }
  return true;
}

// Ranks of values in ascending order; equal values share a rank.
template <class Key>
int rank_of(const std::vector<Key>& keys, std::vector<int>& codes) {
  // The indexes are sorted, not the keys, so each rank can be written back to its observation.
  // Keys 30, 10, 30 give the codes 1, 0, 1 and the result 2.
  std::vector<int> idx(keys.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return keys[a] < keys[b]; });
  codes.assign(keys.size(), 0);
  int rank = -1;
  for (size_t p = 0; p < idx.size(); ++p) {
    if (p == 0 || keys[idx[p - 1]] < keys[idx[p]]) ++rank;
    codes[idx[p]] = rank;
  }
  return rank + 1;
}

// Codes of the groups of (previous, next); returns their number.
int combine_codes(const std::vector<int>& previous, const std::vector<int>& next, std::vector<int>& out) {
  // The earlier code leads the pair, so the combined codes still sort by it first. Codes {0, 0, 1}
  // with {1, 0, 0} give {1, 0, 2}, which are three groups.
  std::vector<std::pair<int, int>> keys(previous.size());
  for (size_t i = 0; i < previous.size(); ++i) keys[i] = {previous[i], next[i]};
  return rank_of(keys, out);
}

std::string count_text(int n) { return std::to_string(n); }

// Removes the marked observations from the page (the identifier structure goes first).
bool drop_marked(workfile& page, const std::vector<char>& marked, int count) {
  const int n = page.ObsCount();
  // Marked observations are moved to the end, both parts keeping their order, and are then cut off
  // by the resize: with marks {0, 1, 0} the permutation is {0, 2, 1} and two observations remain.
  std::vector<int> perm;
  perm.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    if (!marked[i]) perm.push_back(i);
  for (int i = 0; i < n; ++i)
    if (marked[i]) perm.push_back(i);
  // The resize refuses a page structured by identifiers, so these go first. The result is ignored
  // because it is false for a page without identifiers as well; only the error state counts.
  remove_page_ids(page);
  if (ErrorCode()) return false;
  if (!sort_page(page, perm, false)) return false;
  return resize_page(page, 0, n - count) == 1;
}

}  // namespace

// A date becomes its day number plus the elapsed part of the day, so noon of day 10 is 10.5. This
// is the form in which date series hold their values.
double date_number(DatePair date) { return date.IsMissing() ? dNA : date.day + date.ms / 86400000.0; }

DatePair date_of_value(double v) {
  if (IsNA(v)) return kMissingDatePair;
  // Rounding down keeps the time part positive for negative numbers too: -0.5 is day -1 with
  // 43200000 milliseconds.
  const double day = std::floor(v);
  const double ms = std::round((v - day) * 86400000.0);
  // Rounding may reach a full 86400000 milliseconds just before midnight; the limit keeps the time
  // inside its own day.
  return DatePair(static_cast<int32_t>(day), static_cast<int32_t>(std::min(ms, 86399999.0)));
}

// Agrees by itself when no question is wanted or possible. A refusal sets the silent error, which
// lets callers stop without a further message and also tell a refusal from other errors.
bool confirm_or_cancel(const vstring& question, bool ask) {
  if (!ask || answer_without_asking()) return true;
  if (object_environment().AskYesNo(question) == kAnswerYes) return true;
  SetError(kErrSilent);
  return false;
}

// On success text holds the name of a single date series. When created is set, that series was
// added to the page here and the caller has to delete it if the restructure fails. The forms are
// tried one after another, and the first whose values fit is taken.
bool resolve_date_spec(workfile& page, vstring& text, bool& created) {
  created = false;
  if (ErrorCode()) return false;
  const std::vector<std::string> members = words_of(vstring(upper_trimmed(text)));
  const int n = page.ObsCount();
  // Besides making the series, this sets created and replaces text, so a form must call it only
  // once it is sure to succeed.
  auto make_dateid = [&]() {
    series* s = add_numeric_series(page, free_name(page, "DATEID"));
    s->SetFormatCode(kFormatKindDay);
    created = true;
    text = s->GetName();
    return s;
  };
  if (members.size() == 1 && members[0] == "@DATE") {
    series* s = make_dateid();
    for (int i = 0; i < n; ++i) s->SetValue(i, date_number(page.Structure()->ObsDate(i, false)));
    return true;
  }
  // Members with their lags or leads: "NAME(-1)" reads observation i - 1 at i.
  std::vector<series*> list;
  std::vector<int> offsets;
  for (const std::string& m : members) {
    const size_t open = m.find('(');
    int offset = 0;
    if (open != std::string::npos) {
      char* end = nullptr;
      offset = static_cast<int>(std::strtol(m.c_str() + open + 1, &end, 10));
      // The number has to be followed by the closing bracket and the end of the word, so
      // "NAME(-1)X" is refused.
      if (!end || *end != ')' || end[1] != '\0') {
        SetError(kErrBadDateSpec);
        return false;
      }
    }
    const std::string name = m.substr(0, open);
    series* s = find_series(page, name);
    if (!s) {
      SetErrorText(kErrNotDefined, vstring(name), vstring());
      return false;
    }
    list.push_back(s);
    offsets.push_back(offset);
  }
  const bool shifted = std::any_of(offsets.begin(), offsets.end(), [](int k) { return k != 0; });
  // A single numeric member that needs a copy: shifted, or not an ordinary series.
  auto shifted_copy = [&]() {
    series* source = list[0];
    series* s = make_dateid();
    s->SetFormatCode(source->FormatCode());
    for (int i = 0; i < n; ++i) {
      // With an offset of -1, observation 0 has no source and becomes NA; a lead does the same at
      // the end of the page.
      const int j = i + offsets[0];
      s->SetValue(i, j >= 0 && j < n ? source->Value(j) : dNA);
    }
    return true;
  };
  // Whole numbers from 1000 to 9999 in a series not marked as dates are left for the year form
  // below: 1995 should mean the year, not day number 1995.
  if (list.size() == 1 && !list[0]->IsAlpha() && (list[0]->HoldsDates() || !whole_values(*list[0], 1000, 9999))) {
    // An unshifted series of an ordinary kind is used directly, so created stays false and nothing
    // has to be cleaned up later.
    if (shifted || (list[0]->Kind() != kSeriesNumeric && list[0]->Kind() != kSeriesText)) return shifted_copy();
    text = vstring(members[0]);
    return true;
  }

  if (list.size() == 2 && !list[0]->IsAlpha() && !list[1]->IsAlpha() && whole_values(*list[0], -1e9, 1e9) &&
      fractions_of_day(*list[1]) && list[0]->HoldsDates()) {
    series* s = make_dateid();
    for (int i = 0; i < n; ++i) {
      const int ja = i + offsets[0], jb = i + offsets[1];
      const double a = ja >= 0 && ja < n ? list[0]->Value(ja) : dNA;
      const double b = jb >= 0 && jb < n ? list[1]->Value(jb) : dNA;
      // Day number and fraction of the day add up to the stored form of a date: day 730000 and
      // 0.25 give 730000.25, six in the morning.
      s->SetValue(i, IsNA(a) || IsNA(b) ? dNA : a + b);
    }
    return true;
  }
  // A year series, with a month series and a day series after it.
  if (!list.empty() && list.size() <= 3 && std::none_of(list.begin(), list.end(), [](series* s) { return s->IsAlpha(); }) &&
      whole_values(*list[0], 1000, 9999) && (list.size() < 2 || whole_values(*list[1], 1, 12)) &&
      (list.size() < 3 || whole_values(*list[2], 1, 31))) {
    series* s = make_dateid();
    auto at = [&](size_t k, int i) {
      const int j = i + offsets[k];
      return j >= 0 && j < n ? list[k]->Value(j) : dNA;
    };
    for (int i = 0; i < n; ++i) {
      const double y = at(0, i);
      // Members that are not given default to 1, so a year alone stands for its first of January,
      // and year and month for the first of that month.
      const double m = list.size() > 1 ? at(1, i) : 1;
      const double d = list.size() > 2 ? at(2, i) : 1;
      DatePair date;
      // The range tests above look at each member separately. A combination that cannot be turned
      // into a date becomes NA here and is dealt with by check_id_series.
      if (IsNA(y) || IsNA(m) || IsNA(d) || !date_from_ymd(date, static_cast<int>(y), static_cast<int>(m),
                                                          static_cast<int>(d), false)) {
        s->SetValue(i, dNA);
        continue;
      }
      date.ms = 0;
      s->SetValue(i, date_number(date));
    }
    return true;
  }
  // An alpha series of date texts: at least nine in ten of its non-empty values must read as dates.
  if (list.size() == 1 && list[0]->IsAlpha() && !shifted) {
    const auto* alpha = static_cast<const seriesAlpha*>(list[0]);
    std::vector<double> values(static_cast<size_t>(n), dNA);
    int texts = 0, dates = 0;
    for (int i = 0; i < n; ++i) {
      vstring t = alpha->GetText(i);
      t.trim();
      if (t.isNull()) continue;
      ++texts;
      DatePair d;
      int unit = 0, count = 0, used = 0;
      const int length = static_cast<int>(std::strlen(t.optr()));
      // The whole text has to be consumed; one that merely begins with a date does not count.
      if (d.Parse(unit, count, t.optr(), length, &used, false, nullptr, CurrentDateSettings().dateOrder) &&
          used == length && !d.IsMissing()) {
        if (d.ms < 0) d.ms = 0;
        values[i] = date_number(d);
        ++dates;
      }
    }
    // Texts that could not be read may have left an error behind, which would make the steps after
    // this one refuse to run.
    ClearError();
    // Of 10 texts, 9 readable dates are enough and 8 are not. The unreadable ones stay NA in the
    // new series.
    if (texts > 0 && dates >= 0.9 * texts) {
      series* s = make_dateid();
      for (int i = 0; i < n; ++i) s->SetValue(i, values[i]);
      return true;
    }
  }
  if (list.size() == 1 && !list[0]->IsAlpha()) {
    if (shifted || (list[0]->Kind() != kSeriesNumeric && list[0]->Kind() != kSeriesText)) return shifted_copy();
    text = vstring(members[0]);
    return true;
  }
  SetError(kErrBadDateSpec);
  return false;
}

bool check_id_series(workfile& page, const vstring& crossText, const vstring& dateName, const IdCheckOptions& options,
                     CheckedIds& out) {
  // Results of an earlier call are cleared first, so a failure cannot leave old identifiers in
  // out.
  out = CheckedIds();
  if (ErrorCode()) return false;
  std::vector<std::string> names = words_of(vstring(upper_trimmed(crossText)));
  const std::string date = upper_trimmed(dateName);
  // The date is always the innermost identifier, so it cannot be a cross-section identifier at the
  // same time.
  for (const std::string& w : names)
    if (w == date && !date.empty()) {
      SetError(kErrDateNotInner);
      return false;
    }
  // Appending the date keeps it at the end of the list; later code relies on this and takes the
  // last identifier as the date whenever dated is set.
  if (!date.empty()) names.push_back(date);
  for (const std::string& w : names)
    if (w.find('(') != std::string::npos) {
      SetError(kErrLagsInIds);
      return false;
    }
  if (names.size() > static_cast<size_t>(kMaxIdSeries)) {
    SetError(kErrTooManyIdDimensions);
    return false;
  }
  if (names.empty()) {
    SetError(kErrIncompleteStructure);
    return false;
  }
  for (const std::string& w : names) {
    series* s = find_series(page, w);
    if (!s) {
      SetErrorText(kErrNotDefined, vstring(w), vstring());
      return false;
    }
    out.ids.push_back({s, s->GetName()});
  }
  out.dated = !date.empty();
  const int n = page.ObsCount();
  // Observations to delete are collected here over all the checks and removed in one step near the
  // end, so the indexes stay valid until then.
  std::vector<char> marked(static_cast<size_t>(n), 0);
  int markedCount = 0;
  bool recode = false;
  series* dateSeries = out.dated ? out.ids.back().ids : nullptr;
  if (dateSeries) {
    if (dateSeries->IsAlpha()) {
      SetError(kErrAlphaDate);
      return false;
    }
    int nas = 0, invalid = 0;
    bool seen = false, whole = true;
    DatePair earliest, latest;
    for (int i = 0; i < n; ++i) {
      const double v = dateSeries->Value(i);
      if (IsNA(v)) {
        ++nas;
        marked[i] = 1;
        continue;
      }
      const DatePair d = date_of_value(v);
      if (d.day < kFirstValidDay || d.day > kLastValidDay) {
        ++invalid;
        marked[i] = 1;
        continue;
      }
      if (seen && (v != std::floor(v) || v < 0 || v > kLargestWholeDate)) whole = false;
      if (!seen || before_date(d, earliest)) earliest = d;
      if (!seen || before_date(latest, d)) latest = d;
      seen = true;
    }
    // With no usable date left, a question about removing observations would be pointless; each
    // kind of bad value has its own error.
    if (nas == n) {
      SetError(kErrDateIdHasNA);
      return false;
    }
    if (nas + invalid == n) {
      SetError(kErrDateIdInvalid);
      return false;
    }
    if (nas + invalid > 0) {
      // Without a user the two options stand in for the answers, and an option that is off makes
      // the bad values an error. Otherwise the question is asked, or taken as agreed when
      // options.ask is off.
      if (answer_without_asking()) {
        if (nas > 0 && !options.dropNA) {
          SetError(kErrDateIdHasNA);
          return false;
        }
        if (invalid > 0 && !options.dropBad) {
          SetError(kErrDateIdInvalid);
          return false;
        }
      } else {
        std::string q = "Date series has ";
        if (nas > 0) {
          q += count_text(nas) + " NA" + (nas > 1 ? "'s" : "");
          if (invalid > 0) q += " and " + count_text(invalid) + " invalid dates";
        } else {
          q += count_text(invalid) + " invalid dates";
        }
        q += ".\n\nRemove these observations and continue?";
        if (!confirm_or_cancel(vstring(q), options.ask)) return false;
      }
      markedCount += nas + invalid;
    }
    DatePair year1000;
    date_from_ymd(year1000, 1000, 1, 1, false);
    // Numbers such as 1 to 50 would be dates long before the year 1000, so they are more likely to
    // be plain counters.
    if (whole && earliest.ms == 0 && earliest.day >= 0 && earliest.day < year1000.day) {
      recode = confirm_or_cancel(vstring("Date series appears to be a set of integers.\n\n Would you like to recode "
                                         "this as an integer date series?"),
                                 options.ask);
      if (!recode) {
        // Declining the recoding is not a cancellation: the silent error from the question is
        // cleared and the values are kept as ordinary dates. Other errors still stop the check.
        if (ErrorCode() != kErrSilent) return false;
        ClearError();
      }
    }
    if (!recode && !answer_without_asking() && options.ask) {
      DatePair lo, hi;
      date_from_ymd(lo, 1800, 1, 1, false);
      date_from_ymd(hi, 2099, 12, 31, false);
      // Three kinds of range pass without a question: days from -49 to -1, dates from 1800 to
      // 2099, and values that all lie in day 0. Anything else is shown to the user for
      // confirmation.
      const bool timeOnly = earliest.day >= -49 && latest.day <= -1;
      const bool modern = earliest.day >= lo.day && latest.day <= hi.day;
      const bool dayZero = earliest.day == 0 && latest.day == 0;
      if (!timeOnly && !modern && !dayZero) {
        const DateSettings& ds = CurrentDateSettings();
        FreqSpec daily;
        freq_spec_for_code(daily, 19, DatePair());
        const std::string q = "Date series ranges from " +
                              FormatObsDate(daily, earliest, 0, ds.dateOrder, false).str() + " to " +
                              FormatObsDate(daily, latest, 0, ds.dateOrder, false).str() +
                              ".\n\nAre you sure this is a valid date series?";
        // The condition above has already established that asking is wanted, hence the fixed true.
        if (!confirm_or_cancel(vstring(q), true)) return false;
      }
    }
  }
  // Cross-section identifiers: NA values first, then blank strings.
  const size_t crossCount = out.ids.size() - (out.dated ? 1 : 0);
  // Two passes, because numeric and alpha identifiers have separate questions. Observations that
  // are already marked are skipped, so they are neither counted twice nor a reason to ask.
  for (int pass = 0; pass < 2; ++pass) {
    const bool alphaPass = pass == 1;
    bool asked = false, dropping = false;
    // The question comes up at the first missing value and its answer holds for the rest of the
    // pass; once the values are to be kept, the loop ends.
    for (int i = 0; i < n && !(asked && !dropping); ++i) {
      if (marked[i]) continue;
      bool missing = false;
      for (size_t k = 0; k < crossCount && !missing; ++k) {
        series* s = out.ids[k].ids;
        if (s->IsAlpha() != alphaPass) continue;
        if (alphaPass) {
          vstring t = static_cast<seriesAlpha*>(s)->GetText(i);
          t.trim();
          missing = t.isNull();
        } else {
          missing = IsNA(s->Value(i));
        }
      }
      if (!missing) continue;
      if (!asked) {
        asked = true;
        if (answer_without_asking()) {
          // Here an option that is off is no error, unlike for dates: NA or a blank string simply
          // remains as a group of its own.
          dropping = options.dropNA;
        } else {
          const char* q = alphaPass
                              ? "Cross-section index contains blank strings. If left in the workfile, blank string "
                                "will be a cross-section group.\n\nRemove observations containing blank strings?"
                              : "Cross-section index has NA's. If left in the workfile, NA will be a cross-section "
                                "group.\n\nRemove observations containing NA?";
          const int answer = message_box(kMsgYesNoCancel, q, 1, 0, -1, 0, nullptr);
          if (answer == kAnswerCancel) {
            SetError(kErrSilent);
            return false;
          }
          dropping = answer == kAnswerYes;
        }
        if (!dropping) break;
      }
      marked[i] = 1;
      ++markedCount;
    }
  }
  if (markedCount > 0) {
    // At least one observation has to survive the deletion.
    if (markedCount >= n) {
      SetError(kErrTooManyToRemove);
      return false;
    }
    const std::string q = count_text(markedCount) + " of the workfile's " + count_text(n) +
                          " observations will be deleted and can not be recovered.\n\nAre you sure?";
    if (!confirm_or_cancel(vstring(q), options.ask)) return false;
    if (!drop_marked(page, marked, markedCount)) return false;
  }
  // Recoding waits until after the deletion, so just the surviving observations are rewritten and
  // a cancelled deletion leaves the series unchanged.
  if (recode) {
    // Whole numbers become integer dates: observation number v of the undated calendar.
    for (int i = 0; i < page.ObsCount(); ++i) {
      const double v = dateSeries->Value(i);
      // The number is stored as milliseconds of day -1: 5 becomes -1 + 5/86400000, which
      // date_of_value turns back into day -1 and 5 milliseconds.
      if (!IsNA(v)) dateSeries->SetValue(i, date_number(DatePair(-1, static_cast<int32_t>(v))));
    }
  }
  return ErrorCode() == 0;
}

// Works on group codes, small numbers from 0 in place of the values, so numeric and alpha
// identifiers can be compared and combined alike. On success ids holds codes, order and section
// ends that match the page as it is now.
bool check_panel_ids(workfile& page, const IdCheckOptions& options, CheckedIds& ids) {
  if (ErrorCode()) return false;
  const int n = page.ObsCount();
  int m = static_cast<int>(ids.ids.size());
  ids.codes.assign(static_cast<size_t>(m), {});
  ids.groupCounts.assign(static_cast<size_t>(m), 0);
  for (int k = 0; k < m; ++k) ids.groupCounts[k] = id_value_codes(*ids.ids[k].ids, n, ids.codes[k]);
  const std::vector<int> one(static_cast<size_t>(n), 0);
  auto name_of = [&](int k) { return ids.ids[k].name.str(); };
  if (m >= 2 && n > 0) {
    // Innermost outwards: an identifier that adds no groups is nested within the later ones.
    std::vector<int> grouping = ids.codes[m - 1], next;
    int groups = ids.groupCounts[m - 1];
    // Codes {0, 0, 1, 1} outside {0, 1, 2, 3} still give four groups: the inner identifier alone
    // determines the outer one, which therefore adds nothing.
    for (int k = m - 2; k >= 0; --k) {
      const int more = combine_codes(grouping, ids.codes[k], next);
      if (more == groups) {
        const std::string other = k == m - 2 ? name_of(m - 1) : "subsequent dimensions of the panel structure";
        SetErrorText(kErrIllegalPanel, vstring(name_of(k) + " is nested within " + other), vstring());
        return false;
      }
      grouping.swap(next);
      groups = more;
    }
    // Outermost inwards: an identifier that adds no groups is nested within the earlier ones.
    grouping = ids.codes[0];
    groups = ids.groupCounts[0];
    // The other direction is needed as well: {0, 0, 1, 1} inside {0, 1, 2, 3} adds no group
    // either, because each outer group holds one inner value.
    for (int k = 1; k < m; ++k) {
      const int more = combine_codes(grouping, ids.codes[k], next);
      if (more == groups) {
        const std::string other = k == 1 ? name_of(0) : "the previous dimensions of the panel structure";
        SetErrorText(kErrIllegalPanel, vstring(name_of(k) + " is nested within " + other), vstring());
        return false;
      }
      grouping.swap(next);
      groups = more;
    }
  }
  // Starting from one common group, the identifiers are added in turn. At the end all holds the
  // number of each observation's complete combination, and groups tells how many different
  // combinations exist.
  std::vector<int> all = one, next;
  int groups = n > 0 ? 1 : 0;
  for (int k = 0; k < m; ++k) groups = combine_codes(all, ids.codes[k], next), all.swap(next);
  // The identifier order: outermost first, ties in page order.
  ids.order.resize(static_cast<size_t>(n));
  std::iota(ids.order.begin(), ids.order.end(), 0);
  // Comparing codes gives the same order as comparing values, since ranks ascend with them.
  // Stability matters for duplicates, which the counter series below numbers in this order.
  std::stable_sort(ids.order.begin(), ids.order.end(), [&](int a, int b) {
    for (int k = 0; k < m; ++k)
      if (ids.codes[k][a] != ids.codes[k][b]) return ids.codes[k][a] < ids.codes[k][b];
    return false;
  });
  // Fewer combinations than observations means duplicates: 5 observations in 4 groups are reported
  // as 1.
  if (groups < n) {
    if (!options.createId) {
      if (answer_without_asking()) {
        SetError(kErrIdsNotUnique);
        return false;
      }
      const std::string q = "Indicies do not uniquely identify observations.\n" + count_text(n - groups) +
                            (ids.dated ? " duplicate date(s) " : " duplicate(s) ") +
                            "found.\n\nCreate CELLID series to identify observations?";
      // These questions change the kind of structure the user gets, so they are put even when
      // options.ask is off.
      if (!confirm_or_cancel(vstring(q), true)) return false;
      const std::string q2 = "Adding CELLID as the inner index will create a " + count_text(m + 1) +
                             " dimension unbalanced undated panel.\n\nAre you sure you wish to continue?";
      if (!confirm_or_cancel(vstring(q2), true)) return false;
    }
    // The limit is tested again because the counter series takes up one more place among the
    // identifiers.
    if (m >= kMaxIdSeries) {
      SetError(kErrTooManyIdDimensions);
      return false;
    }
    vstring name = page.FindObject("CELLID", 0, false) ? page.LookupName("CELLID") : vstring("CELLID");
    series* cell = add_numeric_series(page, name);
    std::vector<int> cellCodes(static_cast<size_t>(n), 0);
    int number = 0;
    for (int p = 0; p < n; ++p) {
      const int obs = ids.order[p];
      // Equal combinations lie next to each other in ids.order, so looking at the previous
      // position is enough. Groups 7, 7, 9 get the numbers 1, 2, 1. As the numbers rise along this
      // order, ids.order remains correct with the new innermost identifier and needs no second
      // sort.
      number = (p > 0 && all[ids.order[p - 1]] == all[obs]) ? number + 1 : 1;
      cell->SetValue(obs, number);
      // The series counts from 1 for the reader, while codes start at 0 like those of the other
      // identifiers.
      cellCodes[obs] = number - 1;
    }
    ids.ids.push_back({cell, cell->GetName()});
    ids.codes.push_back(cellCodes);
    ids.groupCounts.push_back(*std::max_element(cellCodes.begin(), cellCodes.end()) + 1);
    // The innermost identifier is now the counter and no longer the date, so the panel must be
    // treated as undated and the frequency check is skipped.
    ids.dated = false;
    ++m;
  }
  // Cross-sections: the groups of every identifier but the innermost.
  ids.sectionEnd.assign(static_cast<size_t>(n), 0);
  for (int p = 0; p < n; ++p) {
    bool ends = p == n - 1;
    // The last position already ends a section, and the test of ends then keeps the loop from
    // reading beyond the order. With a single identifier the loop never runs and the page is one
    // section.
    for (int k = 0; k + 1 < m && !ends; ++k) ends = ids.codes[k][ids.order[p]] != ids.codes[k][ids.order[p + 1]];
    // Indexed by position in ids.order, not by observation number.
    ids.sectionEnd[p] = ends;
  }
  return true;
}

// Works section by section on dates in ascending order. The result tells only whether there were
// duplicates; gaps are left for the caller to judge.
bool count_date_gaps(int& duplicates, int& gaps, const std::vector<double>& dates, const std::vector<int>& order,
                     const std::vector<char>& sectionEnd, const FreqSpec& freq) {
  duplicates = 0;
  gaps = 0;
  const int n = static_cast<int>(order.size());
  int start = 0;
  while (start < n) {
    int end = start;
    while (end < n - 1 && !sectionEnd[end]) ++end;
    int firstPos = -1, lastPos = -1, firstPeriod = 0, lastPeriod = 0, dups = 0, unmapped = 0, previous = 0;
    for (int p = start; p <= end; ++p) {
      bool moved = false;
      const DatePair d = date_of_value(dates[order[p]]);
      const int period = d.IsMissing() ? kNoPeriod : freq_period_of(freq, d, false, &moved);
      // A date that had to be moved to reach a period does not really belong to the frequency, so
      // it is treated like a missing one.
      const bool mapped = period != kNoPeriod && !moved;
      if (firstPos < 0) {
        if (!mapped) continue;
        firstPos = lastPos = p;
        firstPeriod = lastPeriod = previous = period;
        continue;
      }
      if (!mapped) {
        ++unmapped;
        continue;
      }
      // Comparing with the previous period alone is enough because the dates ascend within a
      // section.
      if (period == previous) ++dups;
      previous = period;
      lastPos = p;
      lastPeriod = period;
    }
    if (firstPos >= 0) {
      duplicates += dups;
      // Periods 3, 4, 4, 7 span 4 steps over 3 positions; adding the one duplicate gives 2 gaps,
      // namely periods 5 and 6.
      gaps += (lastPeriod - firstPeriod) - (lastPos - firstPos) + dups + unmapped;
    }
    start = end + 1;
  }
  return duplicates == 0;
}

// An empty freq is an output as well: it receives the detected frequency, or stays empty when none
// is found, which still counts as success.
bool check_date_frequency(workfile& page, const CheckedIds& ids, FreqSpec& freq, bool ask) {
  if (ErrorCode() || !ids.dated) return ErrorCode() == 0;
  const int n = page.ObsCount();
  series* dateSeries = ids.ids.back().ids;
  std::vector<double> dates(static_cast<size_t>(n));
  // The dates stay in page order; ids.order is passed along wherever they have to be read in
  // sequence.
  for (int i = 0; i < n; ++i) dates[i] = dateSeries->Value(i);
  int duplicates = 0, gaps = 0;
  if (freq.IsEmpty()) {
    std::vector<uint8_t> marks(static_cast<size_t>(n), 0);
    // The detector gets the section ends by position, so that the step from one cross-section to
    // the next can be told from a step in time.
    for (int p = 0; p < n; ++p) marks[p] = ids.sectionEnd[p] ? 2 : 0;
    FreqSpec detected;
    bool regular = false;
    int minStep = 0, maxStep = 0;
    if (!freq_detect(detected, n, dates.data(), ids.order.data(), marks.data(), &regular, &duplicates, &gaps, &minStep,
                     &maxStep, false)) {
      ClearError();
      return true;  // no frequency: the page becomes undated with integer dates
    }
    freq = detected;
    // The detector's own counts are replaced, so that detected and given frequencies are judged by
    // the same rule.
    count_date_gaps(duplicates, gaps, dates, ids.order, ids.sectionEnd, freq);
  } else {
    count_date_gaps(duplicates, gaps, dates, ids.order, ids.sectionEnd, freq);
  }
  // A period can hold just one observation of a section, so duplicates end the check, whereas gaps
  // are at most a question.
  if (duplicates > 0) {
    SetError(kErrDuplicateDates);
    return false;
  }
  // Few gaps pass silently: with 10 observations the question appears from 10 gaps on, a hint that
  // the frequency may be too fine for the data.
  if (gaps >= n && n > 0) {
    const std::string q = "There are " + count_text(gaps) +
                          " gaps in the data when the selected frequency is applied.\n\nContinue?";
    if (!confirm_or_cancel(vstring(q), ask)) return false;
  }
  return true;
}
