/*
 * Works on the members of a group as columns: counts their observations, clears or shifts rows,
 * computes covariances, stacks columns into a vector and checks or compares member values. The
 * text commands for clearing, inserting and deleting go through rows_arguments, which resolves the
 * observation, column range and row count before any cell is written; the index-based functions
 * then do the writing and mark what changed. Counting and covariance trim a private copy of a
 * sample, so the caller's sample is left as it was. Failures are reported through the pending
 * error, and several entry points refuse to start while one is set.
 */
#include "data/workfile/series/group_data_ops.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <string>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::trim_spaces_and_tabs;

namespace {

constexpr int kTypeMatrixObject = 41;

// Included observations of a copy of the current sample trimmed for the list.
int trimmed_count(const var_list& list) {
  workfile* page = list.Page();
  if (!page || !page->CurrentSample()) return 0;
  sample copy(*page->CurrentSample());
  copy.AdjustForList(list, 0);
  return copy.Count();
}

// Builds a list of one member with the same lag and item name, so that the sample is trimmed for
// this member alone.
int member_obs(const var_list& list, int i) {
  series_list one(list.Page(), 1);
  one.Add(list.Member(i), list.Lag(i), list.ItemName(i), true, -1, false);
  return trimmed_count(one);
}

// Accepts only text that strtol consumes to the end: "-3" passes, "3x" and an empty text do not.
bool integer_of(const std::string& s, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return end && *end == '\0';
}

// Compares without regard to case; when a name occurs twice the first member wins, and -1 means
// not found.
int member_index(const var_list& list, const std::string& name) {
  std::string up;
  for (char c : name) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int i = 0; i < list.Count(); ++i) {
    std::string item = list.ItemName(i).str();
    for (char& c : item) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (item == up) return i;
  }
  return -1;
}

// First and last member of a column specification; false with the error set.
bool column_range(const var_list& list, const std::string& spec, int& first, int& last) {
  if (spec.empty()) {
    SetError(kErrMissingColumns);
    return false;
  }
  std::string up;
  for (char c : spec) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (up == "@ALL") {
    first = 0;
    last = list.Count() - 1;
    return true;
  }
  // Without a colon the single name serves as both ends, so "X" selects one column.
  const size_t colon = spec.find(':');
  const std::string a = spec.substr(0, colon);
  const std::string b = colon == std::string::npos ? a : spec.substr(colon + 1);
  first = member_index(list, a);
  last = member_index(list, b);
  if (first < 0 || last < 0) {
    SetErrorText(kErrNotDefined, vstring(first < 0 ? a : b), vstring());
    return false;
  }
  // The ends may be given in either order: "C:A" selects the same columns as "A:C".
  if (first > last) std::swap(first, last);
  return true;
}

// The observation, the columns and the count of a CLEAR, INSERTOBS or DELETEOBS; count 0 does
// nothing.
bool rows_arguments(series_list& list, const vstring& obsText, const vstring& columns, const vstring& rows,
                    int32_t rowsError, int& obs, int& first, int& last, int& count) {
  workfile* page = list.Page();
  // Count is zeroed before anything can fail, and a blank row count later succeeds with this zero,
  // which the writing functions treat as nothing to do.
  count = 0;
  if (!page) return false;
  obs = page->ObsIndexOf(vstring(trim_spaces_and_tabs(obsText.str())));
  if (obs < 0) {
    // An error already raised by the lookup is kept; the general one is set only when none is
    // pending. This relies on the callers having refused to start with an error pending.
    if (!ErrorCode()) SetErrorText(kErrObsOutOfRange, obsText, vstring());
    return false;
  }
  if (!column_range(list, trim_spaces_and_tabs(columns.str()), first, last)) return false;
  const std::string r = trim_spaces_and_tabs(rows.str());
  if (r.empty()) return true;
  long n = 0;
  if (!integer_of(r, n)) {
    SetError(rowsError);
    return false;
  }
  // The cap is the number of observations after obs: on a page of 10, index 7 turns a count of 5
  // into 2. Negative counts, which run towards the start of the page, are not capped here but
  // bounded where the rows are written.
  const long limit = page->ObsCount() - obs - 1;
  count = static_cast<int>(std::min(n, limit));
  return true;
}

void set_missing(series& s, int row) {
  if (auto* alpha = dynamic_cast<seriesAlpha*>(&s)) alpha->SetText(row, vstring(""));
  else s.SetValue(row, dNA);
}

// An alpha series is copied as text; the numeric path is only for the other series.
void copy_row(series& s, int to, int from) {
  if (auto* alpha = dynamic_cast<seriesAlpha*>(&s)) alpha->SetText(to, alpha->GetText(from));
  else s.SetValue(to, s.Value(from));
}

// Null for an absent member or one that is not a series, so callers must test the result before
// using it.
series* member_series(series_list& list, int i) {
  nobject* obj = list.Member(i);
  return obj && obj->IsSeries() ? static_cast<series*>(obj) : nullptr;
}

// A member whose rows can be written: an alpha series (its texts) or a numeric series with
// values of its own (not a link or a formula).
series* writable_member(series_list& list, int i) {
  series* s = member_series(list, i);
  return s && (s->IsAlpha() || s->OwnsValues()) ? s : nullptr;
}

// Marks each series in the range, including those skipped because their rows cannot be written,
// and then the list itself.
void after_change(series_list& list, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (series* s = member_series(list, i)) s->MarkModified();
  list.MarkModified();
}

}  // namespace

// Trims for all members together, whereas the maximum and minimum below trim for one member at a
// time.
int group_common_obs(const var_list& list) { return trimmed_count(list); }

// An empty list gives -1. A pending error ends the loop, and the best count so far is returned.
int group_max_obs(const var_list& list) {
  int best = -1;
  for (int i = 0; i < list.Count() && !ErrorCode(); ++i) best = std::max(best, member_obs(list, i));
  return best;
}

// Starts from the untrimmed sample count, so the result never exceeds it and an empty list returns
// it unchanged; without a current sample the start is 0.
int group_min_obs(const var_list& list) {
  workfile* page = list.Page();
  int best = page && page->CurrentSample() ? page->CurrentSample()->Count() : 0;
  for (int i = 0; i < list.Count() && !ErrorCode(); ++i) best = std::min(best, member_obs(list, i));
  return best;
}

// The sign of count gives the direction, and obs itself is included: obs 5 with count -3 clears
// rows 5, 4 and 3. Rows beyond either end of the page are ignored, and a zero count leaves even
// the modified marks alone.
void group_fill_missing(series_list& list, int obs, int first, int last, int count) {
  workfile* page = list.Page();
  if (!page || count == 0) return;
  last = std::min(last, list.Count() - 1);
  const int n = page->ObsCount();
  const int step = count > 0 ? 1 : -1;
  for (int i = std::max(first, 0); i <= last; ++i) {
    series* s = writable_member(list, i);
    if (!s) continue;
    for (int k = 0, row = obs; k < std::abs(count) && row >= 0 && row < n; ++k, row += step) set_missing(*s, row);
  }
  after_change(list, first, last);
}

// Shifts rows within the fixed length of the page: inserting pushes values off one end, deleting
// leaves missing rows at one end. A positive count moves the rows from obs to the end of the page,
// a negative one the rows from the start up to obs. Members that cannot be written are skipped and
// keep their alignment.
void group_shift_rows(series_list& list, int obs, int first, int last, int count, bool remove) {
  workfile* page = list.Page();
  if (!page || count == 0) return;
  last = std::min(last, list.Count() - 1);
  const int n = page->ObsCount();
  // Bounds the shift by the page length, or for a negative count by the obs + 1 rows that exist up
  // to and including obs.
  const int m = std::min(std::abs(count), count > 0 ? n : obs + 1);
  for (int i = std::max(first, 0); i <= last; ++i) {
    series* s = writable_member(list, i);
    if (!s) continue;
    if (!remove && count > 0) {
      // Runs downwards so that each row is read before it is overwritten. With 10 rows, obs 3 and
      // count 2, rows 9 to 5 take rows 7 to 3, then rows 3 and 4 become missing.
      for (int t = n - 1; t >= obs + m; --t) copy_row(*s, t, t - m);
      for (int t = obs; t < obs + m && t < n; ++t) set_missing(*s, t);
    } else if (!remove) {
      // The mirror case runs upwards for the same reason: obs 5 and count -2 move rows 2 to 5 into
      // 0 to 3, then clear 5 and 4.
      for (int t = 0; t <= obs - m; ++t) copy_row(*s, t, t + m);
      for (int t = obs; t > obs - m && t >= 0; --t) set_missing(*s, t);
    } else if (count > 0) {
      for (int t = obs; t <= n - 1 - m; ++t) copy_row(*s, t, t + m);
      // Starting no earlier than obs protects the rows before it when the count reaches past the
      // end: with 10 rows, obs 8 and m 4, only rows 8 and 9 are cleared, not 6 and 7.
      for (int t = std::max(n - m, obs); t < n; ++t) set_missing(*s, t);
    } else {
      // Deletes rows obs - m + 1 to obs by moving the earlier rows towards obs, which frees the
      // first m rows.
      for (int t = obs; t >= m; --t) copy_row(*s, t, t - m);
      for (int t = 0; t < m && t <= obs; ++t) set_missing(*s, t);
    }
  }
  after_change(list, first, last);
}

// Returns true with nothing changed when the row count is blank or zero; false means an argument
// failed or an error was already pending.
bool group_clear_cells(series_list& list, const vstring& obsText, const vstring& columns, const vstring& rows) {
  if (ErrorCode()) return false;
  int obs = 0, first = 0, last = 0, count = 0;
  if (!rows_arguments(list, obsText, columns, rows, kErrBadRows, obs, first, last, count)) return false;
  group_fill_missing(list, obs, first, last, count);
  return true;
}

// Parses like the clear command; the direction of the operation only selects the error for a bad
// count and the kind of shift.
bool group_insert_delete_obs(series_list& list, const vstring& obsText, const vstring& columns, const vstring& rows,
                             bool remove) {
  if (ErrorCode()) return false;
  int obs = 0, first = 0, last = 0, count = 0;
  if (!rows_arguments(list, obsText, columns, rows, remove ? kErrBadDeleteRows : kErrInsertCount, obs, first, last,
                      count))
    return false;
  group_shift_rows(list, obs, first, last, count, remove);
  return true;
}

// Null only when the user breaks off. An empty list still yields a matrix of order one, because
// the order is at least 1.
std::unique_ptr<TriangularMatrix> group_covariance(const var_list& list, const sample& smpl, bool divideByN) {
  if (CheckBreak()) return nullptr;
  const int k = list.Count();
  auto out = std::make_unique<TriangularMatrix>(std::max(k, 1));
  // Elements start as missing, and this is what the caller receives when the divisor is not
  // positive, for example one observation with divisor n - 1.
  for (int j = 0; j < k; ++j)
    for (int i = 0; i <= j; ++i) *out->Element(i, j) = dNA;
  // One trimmed sample serves all pairs, so each element rests on the same observations and the
  // same n.
  sample trimmed(smpl);
  trimmed.AdjustForList(list, 0);
  const int n = trimmed.Count();
  const int d = divideByN ? n : n - 1;
  if (d <= 0 || k == 0) return out;
  std::vector<int> rows;
  workfile* page = list.Page();
  for (int t = 0; page && t < page->ObsCount(); ++t)
    if (trimmed.IsIncluded(t)) rows.push_back(t);
  std::vector<double> mean(static_cast<size_t>(k), 0.0), residual(static_cast<size_t>(k), 0.0);
  for (int i = 0; i < k; ++i) {
    double sum = 0;
    for (int t : rows) sum += list.ValueAt(i, t);
    mean[static_cast<size_t>(i)] = sum / n;
    // In exact arithmetic this sum of deviations is zero; what remains is the rounding error of
    // the mean, used below to correct the cross products.
    double r = 0;
    for (int t : rows) r += list.ValueAt(i, t) - mean[static_cast<size_t>(i)];
    residual[static_cast<size_t>(i)] = r;
  }
  // The residual sums correct for the rounding of the means.
  for (int i = 0; i < k; ++i)
    for (int j = i; j < k; ++j) {
      // For the values 1, 2, 3 the mean is 2 and s is 2, giving 1 with divisor n - 1 and 2/3 with
      // divisor n.
      double s = 0;
      for (int t : rows) s += (list.ValueAt(j, t) - mean[static_cast<size_t>(j)]) * (list.ValueAt(i, t) - mean[static_cast<size_t>(i)]);
      *out->Element(i, j) = (s - residual[static_cast<size_t>(i)] * residual[static_cast<size_t>(j)] / n) / d;
    }
  return out;
}

// Stacks the columns of a group or matrix one below the other, over the included observations.
// With bySample missing values are kept and all columns have equal length; otherwise they are
// dropped and counts tells where each column ends. Columns (1, NA) and (3, 4) give 1, NA, 3, 4
// with counts 2, 2, or 1, 3, 4 with counts 1, 2.
std::unique_ptr<Vector> stack_columns(nobject& source, const sample& smpl, bool bySample, std::vector<int>* counts,
                                      std::vector<std::string>* names) {
  if (ErrorCode()) return nullptr;
  auto* list = dynamic_cast<var_list*>(&source);
  auto* matrix = dynamic_cast<Matrix*>(&source);
  // Both the class and the type code must match, so an object that merely derives from one of
  // these classes is refused.
  if (!(list && source.TypeCode() == kTypeGroupObject) && !(matrix && source.TypeCode() == kTypeMatrixObject)) {
    SetError(kErrBadArgumentFunction);
    return nullptr;
  }
  // A matrix is lined up with the page of the sample: its row t is taken as observation t.
  workfile* page = list ? list->Page() : smpl.Page();
  std::vector<int> rows;
  for (int t = 0; page && t < page->ObsCount(); ++t)
    if (smpl.IsIncluded(t)) rows.push_back(t);
  const int columns = list ? list->Count() : matrix->Cols();
  std::vector<double> values;
  std::string columnLabels, rowLabels;
  if (counts) counts->clear();
  if (names) names->clear();
  for (int c = 0; c < columns; ++c) {
    const std::string name = list ? list->ItemName(c).str() : matrix->ColumnName(c, true).str();
    if (names) names->push_back(name);
    columnLabels += "\"" + name + "\" ";
    const size_t start = values.size();
    for (int t : rows) {
      double v = dNA;
      if (list) v = list->ValueAt(c, t);
      else if (t < matrix->Rows()) v = matrix->At(t, c);
      if (!bySample && IsNA(v)) continue;
      values.push_back(v);
      if (c == 0) rowLabels += "\"" + (page->IsDated() ? page->ObsText(t).str() : std::to_string(t + 1)) + "\" ";
    }
    if (counts) counts->push_back(static_cast<int>(values.size() - start));
  }
  // Reached when no row is included, there are no columns, or each value was missing and dropped;
  // with bySample, missing values alone still make a vector.
  if (values.empty()) {
    SetError(kErrTooFewObservations);
    return nullptr;
  }
  auto out = std::make_unique<Vector>(static_cast<int>(values.size()), true);
  for (size_t i = 0; i < values.size(); ++i) out->At(static_cast<int>(i), 0) = values[i];
  out->SetColumnLabels(columnLabels.c_str());
  out->SetRowLabels(rowLabels.c_str());
  return out;
}

// Checks that the values of members first to last at observation 0 rise strictly; equal neighbours
// count as a break, and a range of fewer than two members passes. Without fix it stops at the
// first break. With fix it goes on, so offending ends with the last one found, and the result is
// false even though the values were rewritten.
bool elements_increasing(var_list& list, int first, int last, bool fix, double* offending, double step) {
  const int a = std::max(first, 0), b = std::min(last, list.Count() - 1);
  bool rising = true;
  for (int i = a + 1; i <= b; ++i) {
    const double previous = list.ValueAt(i - 1, 0), current = list.ValueAt(i, 0);
    if (previous < current) continue;
    rising = false;
    if (offending) *offending = current;
    if (!fix) return false;
    auto* s = dynamic_cast<series*>(list.Member(i));
    // The next pass reads its previous value from the list again, so repairs carry forward: 1, 5,
    // 3, 4 with step 1 becomes 1, 5, 6, 7.
    if (s) s->SetValue(list.Lag(i), previous + step);
  }
  return rising;
}

// Returns the words whose two series differ by at least threshold percent at some observation of
// the current sample, in their given order and separated by spaces. An empty result can also mean
// failure, so the caller has to look at the pending error.
vstring compare_pairs(const vstring& words, const vstring& patternOne, const vstring& patternTwo, double threshold,
                      bool missingCounts) {
  if (require_workfile(false, true) != 0) return vstring();
  for (const vstring* pattern : {&patternOne, &patternTwo})
    if (pattern->isNull() || pattern->str().find('*') == std::string::npos) {
      SetErrorText(kErrBadNamePattern, *pattern, vstring());
      return vstring();
    }
  if (threshold < 0) {
    SetError(kErrBadThreshold);
    return vstring();
  }
  workfile* page = current_workfile();
  series_list pairs(page);
  if (!pairs.AddPatternPairs(words, patternOne, patternTwo)) return vstring();
  std::vector<std::string> wordList;
  {
    std::string w;
    // The added blank closes the last word, so no separate step is needed after the loop.
    for (char c : words.str() + " ") {
      if (std::isspace(static_cast<unsigned char>(c))) {
        if (!w.empty()) wordList.push_back(w);
        w.clear();
      } else {
        w += c;
      }
    }
  }
  const sample* smpl = page->CurrentSample();
  std::string out;
  // Members 2k and 2k + 1 are taken as the pair of word k, so the words must be split in the order
  // in which the pairs were added.
  for (size_t k = 0; 2 * k + 1 < static_cast<size_t>(pairs.Count()) && k < wordList.size(); ++k) {
    bool report = false;
    for (int t = 0; t < page->ObsCount() && !report; ++t) {
      if (smpl && !smpl->IsIncluded(t)) continue;
      const double one = pairs.ValueAt(static_cast<int>(2 * k), t), two = pairs.ValueAt(static_cast<int>(2 * k + 1), t);
      if (IsNA(one) && IsNA(two)) continue;
      // The difference is a percentage of the second value: 110 against 100 gives 10. One missing
      // side or a zero second value gives no percentage, and missingCounts then decides; two
      // missing values were passed over above as agreeing. With a threshold of 0, equal nonzero
      // values are reported too.
      const double d = (IsNA(one) || IsNA(two) || two == 0) ? dNA : (one / two - 1) * 100;
      report = IsNA(d) ? missingCounts : std::fabs(d) >= threshold;
    }
    if (report) out += wordList[k] + " ";
  }
  if (!out.empty()) out.pop_back();
  return vstring(out);
}
