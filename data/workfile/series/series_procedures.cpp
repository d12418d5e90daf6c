/*
 * Turns the text arguments of the series procedures into numbers, positions and codes, then
 * applies them to the series in place. Insert, delete and clear share one helper that resolves the
 * label and count, and one mover that hides whether the series holds numbers or texts. Fill reads
 * its whole list before it writes, so a bad item leaves the values as they were. Failures come
 * back as false, with details going through the shared error state, and the value-changing
 * procedures end by marking the series modified.
 */
#include "data/workfile/series/series_procedures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::trim_spaces_and_tabs;

namespace {

// Alpha series are refused together with locked ones, because the fill that calls this writes only
// numbers.
bool refuse_unmodifiable(const series& s) {
  if (s.CanModify() && !s.IsAlpha()) return false;
  SetErrorText(kErrMayNotModify, s.GetName(), vstring());
  return true;
}

// The observation and count of INSERTOBS, DELETEOBS and CLEAR; false with the error set.
bool position_and_count(series& s, const vstring& label, const vstring& countText, int& p, int& c) {
  if (ErrorCode()) return false;
  vstring l(label);
  l.trim();
  if (l.isNull()) {
    SetErrorText(kErrInvalidCellRange, vstring(), vstring("a row was not specified."));
    return false;
  }
  workfile* page = s.Page();
  p = page->ObsIndexOf(l);
  if (ErrorCode()) return false;
  const std::string count = trim_spaces_and_tabs(countText.str());
  c = 0;
  if (!count.empty()) {
    char* end = nullptr;
    const long v = std::strtol(count.c_str(), &end, 10);
    if (!end || *end != '\0') {
      SetError(kErrBadRows);
      return false;
    }
    // Clamping happens while the number is still a long, so a huge count cannot overflow the int
    // or the later p + c. On a page of 100 observations, 5000 becomes 100 and -5000 becomes -100.
    // An empty count stays 0, which moves and clears nothing.
    c = static_cast<int>(std::clamp<long>(v, -page->ObsCount(), page->ObsCount()));
  }
  return p >= 0 && p < s.Length();
}

// Moves values within the series (alpha: texts) and clears the vacated observations.
class ObsMover {
public:
  explicit ObsMover(series& s) : s_(s), alpha_(s.IsAlpha() ? static_cast<seriesAlpha*>(&s) : nullptr) {}
  int Length() const { return s_.Length(); }
  // Positions outside the series are ignored here and in Clear, so callers may let their loops run
  // past either end.
  void Copy(int to, int from) {
    if (to < 0 || to >= Length() || from < 0 || from >= Length()) return;
    if (alpha_) alpha_->Set(to, alpha_->Get(from), true);
    else s_.SetValue(to, s_.Value(from));
  }
  void Clear(int t) {
    if (t < 0 || t >= Length()) return;
    if (alpha_) alpha_->Set(t, vstring(), false);
    else s_.SetValue(t, dNA);
  }

private:
  series& s_;
  seriesAlpha* alpha_;
};

}  // namespace

bool series_fill(series& s, const vstring& text, const CommandOptions& options) {
  if (ErrorCode() || refuse_unmodifiable(s)) return false;
  const bool loop = options.Has("l");
  if (options.Has("b")) {
    SetError(kErrFillOption);
    return false;
  }
  const bool useSample = options.Has("s");
  const vstring sampleName(options.Value("s"));
  const bool hasStart = options.Has("o");
  const vstring startLabel(options.Value("o"));
  std::vector<double> values;
  if (!trim_spaces_and_tabs(text.str()).empty()) {
    std::string item;
    const std::string& t = text.str();
    // The index runs one step past the last character so that the final item, which has no comma
    // after it, is also processed. An empty item is an error, so both "1,,2" and "1,2," are
    // refused.
    for (size_t i = 0; i <= t.size(); ++i) {
      if (i < t.size() && t[i] != ',') {
        item += t[i];
        continue;
      }
      const std::string v = trim_spaces_and_tabs(item);
      item.clear();
      if (v.empty()) {
        SetError(kErrFillCount);
        return false;
      }
      if (v == "NA" || v == "na") {
        values.push_back(dNA);
        continue;
      }
      // Each item is an expression, as in the matrix FILL ("2*3", "!x", "@pi").
      const double d = vstring(v).evaluate();
      if (ErrorCode()) return false;
      values.push_back(d);
    }
  }
  if (values.empty()) {
    SetError(kErrFillCount);
    return false;
  }
  workfile* page = s.Page();
  const sample* smpl = nullptr;
  if (useSample) {
    smpl = sampleName.isNull() ? page->CurrentSample()
                               : static_cast<const sample*>(page->FindObject(sampleName, kTypeSampleObject, true));
    if (!smpl) return false;
  }
  int start = 0;
  if (hasStart) {
    if (startLabel.isNull()) {
      SetError(kErrFillStart);
      return false;
    }
    start = page->ObsIndexOf(startLabel);
    if (ErrorCode()) return false;
    if (start >= s.Length()) {
      SetError(kErrBadIndex);
      return false;
    }
  }
  size_t next = 0;
  // Excluded observations use up no value: the list advances only on a write. With the list 1,2
  // and five included observations, looping writes 1,2,1,2,1, while without it the last three keep
  // their old values.
  for (int t = start; t < s.Length(); ++t) {
    if (smpl && !smpl->IsIncluded(t)) continue;
    if (next == values.size()) {
      if (!loop) break;
      next = 0;
    }
    s.SetValue(t, values[next++]);
  }
  s.MarkModified();
  // A short list fills what it has and leaves the rest; only values without an observation fail.
  if (!loop && next < values.size()) {
    // This comes after the writing, so the values that found an observation stay in the series
    // even though the call returns false.
    SetError(kErrFillCount);
    return false;
  }
  return true;
}

bool series_insert_delete_obs(series& s, const vstring& label, const vstring& countText, bool remove) {
  if (!s.CanModify()) return false;
  int p = 0, c = 0;
  if (!position_and_count(s, label, countText, p, c)) return false;
  ObsMover m(s);
  const int n = m.Length();
  if (!remove && c > 0) {
    // Runs from the end downwards so that each value is read before it is overwritten. With n = 6,
    // p = 2 and c = 2, observation 3 goes to 5 and 2 to 4, then 2 and 3 are cleared; the old
    // values at 4 and 5 drop out.
    for (int t = n - 1; t >= p + c; --t) m.Copy(t, t - c);
    for (int t = p; t < p + c; ++t) m.Clear(t);
  } else if (!remove && c < 0) {
    const int k = -c;
    // A negative count opens the gap at p and before it, pushing earlier values towards the start,
    // so this copy has to run upwards. With p = 4 and k = 2, observations 2, 3 and 4 go to 0, 1
    // and 2, then 4 and 3 are cleared.
    for (int t = 0; t <= p - k; ++t) m.Copy(t, t + k);
    for (int t = p; t > p - k; --t) m.Clear(t);
  } else if (remove && c > 0) {
    for (int t = p; t <= n - 1 - c; ++t) m.Copy(t, t + c);
    for (int t = n - c; t < n; ++t) m.Clear(t);
  } else if (remove && c < 0) {
    const int k = -c;
    for (int t = p; t >= k; --t) m.Copy(t, t - k);
    for (int t = 0; t < k; ++t) m.Clear(t);
  }
  s.MarkModified();
  return true;
}

bool series_clear_obs(series& s, const vstring& label, const vstring& countText) {
  if (!s.CanModify()) return false;
  int p = 0, c = 0;
  if (!position_and_count(s, label, countText, p, c)) return false;
  ObsMover m(s);
  // The observation at p counts as the first one in both directions: p = 5 with c = -3 clears 5, 4
  // and 3.
  for (int k = 0; k < std::abs(c); ++k) m.Clear(c > 0 ? p + k : p - k);
  s.MarkModified();
  return true;
}

bool series_set_sort_order(series& s, const vstring& word) {
  std::string w;
  for (char ch : word.str())
    if (!std::isspace(static_cast<unsigned char>(ch)) && ch != '"') w += ch;
  bool descending = false;
  if (!w.empty() && (w[0] == '-' || w[0] == '+')) {
    descending = w[0] == '-';
    w.erase(0, 1);
  }
  int order = 0;
  if (!w.empty() && std::all_of(w.begin(), w.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); })) {
    const long key = std::strtol(w.c_str(), nullptr, 10);
    if (key != 0 && key != 1) {
      SetError(kErrSortKey);
      return false;
    }
    order = key == 0 ? 0 : 2;
  } else if (w.empty()) {
    order = 2;
  } else {
    std::string upper;
    for (char ch : w) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper != "OBS") {
      SetError(kErrSortKey);
      return false;
    }
    order = 0;
  }
  // The base code is 0 for observation order and 2 for order by value, and descending adds 1. So
  // "obs" gives 0, "-obs" 1, an empty word or "1" gives 2, and "-" or "-1" gives 3.
  s.SetSortOrder(order + (descending ? 1 : 0));
  s.MarkModified();
  return true;
}

bool series_attach_value_map(series& s, const vstring& name, bool report) {
  if (ErrorCode()) return false;
  std::string n;
  for (char ch : name.str())
    if (!std::isspace(static_cast<unsigned char>(ch))) n += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (!n.empty() && check_object_name(n.c_str(), report) != 0) return false;
  // The name is stored before the map is looked up, so a series keeps the name of a map that the
  // page does not have, with no map attached. Without report that case still returns true.
  s.SetValueMapName(vstring(n));
  ValMap* old = s.ValueMap();
  if (n.empty()) {
    if (old) {
      s.SetValueMap(nullptr);
      s.MarkModified();
      s.DetachSource(*old, true);
    }
    return true;
  }
  nobject* map = s.Page() ? s.Page()->FindObject(vstring(n), kTypeValMapObject, report) : nullptr;
  if (!map) {
    s.SetValueMap(nullptr);
    if (old) s.DetachSource(*old, false);
    if (ErrorCode() == 6) CurrentErrorState().name = vstring("The ValMap ") + CurrentErrorState().name;
    return !report;
  }
  s.SetValueMap(static_cast<ValMap*>(map));
  s.MarkModified();
  // What reads the series follows edits of the map from now on.
  if (old) s.DetachSource(*old, false);
  s.DetachSource(*map, false);
  s.AttachSource(*map, true);
  return true;
}

bool series_all_integers(const series& s, const sample& smpl, int shift, int& outObs, bool naFails) {
  if (ErrorCode()) return false;
  for (int i = 0; i < smpl.Obs(); ++i) {
    if (!smpl.IsIncluded(i) || i + shift < 0 || i + shift >= s.Length()) continue;
    const double v = s.Value(i + shift);
    if (!naFails && IsNA(v)) continue;
    if (IsNA(v) || std::ceil(v) != std::floor(v)) {
      // The result is the sample's own index, not the shifted one: with shift -1, a fraction found
      // at observation 4 is reported as 5. A pending error also returns false but leaves outObs
      // untouched.
      outObs = i;
      return false;
    }
  }
  return true;
}
