// Trimming a sample before a procedure: lags and leads stay inside the page (and inside one
// cross-section on panels), missing values are excluded, and continuous stretches or random
// subsamples are drawn.
#include <algorithm>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/random_generators.h"
#include "core/errors/status_line.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"

// Clears observations whose smallest or largest offset leaves the page or, on panels, fails
// HasObs. With 10 observations, offsets -2 and 1 and leadEnd 8, observations 2 to 8 remain. count_
// and gaps_ are not updated, so callers finish with ClearMask.
void sample::TrimListLags(int smallest, int largest, int leadEnd) {
  if (IsPanel()) {
    for (int t = 0; t < obs_; ++t) {
      if (!mask_[t]) continue;
      if ((smallest != 0 && !HasObs(t, smallest)) || (largest != 0 && !HasObs(t, largest))) mask_[t] = 0;
    }
  }
  // The floor first_ - 1 lets the trim empty the range but not push last_ further below first_.
  const int keepTo = std::max(leadEnd, first_ - 1);
  for (int t = obs_ - 1; t > keepTo; --t) mask_[t] = 0;
  last_ = std::min(last_, keepTo);
  const int keepFrom = std::min(-smallest, last_ + 1);
  for (int t = 0; t < keepFrom && t < obs_; ++t) mask_[t] = 0;
  first_ = std::max(first_, keepFrom);
}

// Keeps an observation only if every member has a value there and at its p previous positions. The
// trim comes first so that these reads stay inside the page: smallest lag -1 with p 2 gives s -3,
// and the first three observations go.
void sample::AdjustForList(const var_list& list, int p) {
  if (ErrorCode()) return;
  p = std::max(p, 0);
  const int c = list.SmallestLag(), d = list.LargestLag();
  const int s = c - p;
  TrimListLags(s, d, obs_ - 1 - d);
  const std::vector<LaggedColumn> columns = list.ColumnTable();
  for (int m = 0; m < list.Count(); ++m) {
    nobject* obj = list.Member(m);
    const bool alpha = obj && obj->IsSeries() && static_cast<series*>(obj)->IsAlpha();
    const int lag = list.Lag(m);
    for (int t = std::max(first_, 0); t <= last_ && t < obs_; ++t) {
      if (!mask_[t]) continue;
      for (int j = 0; j <= p; ++j) {
        // The alpha test adds the member's lag itself, while the numeric column is passed only t -
        // j.
        const bool missing = alpha ? static_cast<seriesAlpha*>(obj)->IsEmptyAt(t + lag - j)
                                   : IsNA(columns[static_cast<size_t>(m)].At(t - j));
        if (missing) {
          mask_[t] = 0;
          break;
        }
      }
    }
  }
  ClearMask(true, true);
  MarkModified();
}

// Weaker than AdjustForList: one column complete over its p + 1 values is enough. With p 1, a gap
// in one column at t - 1 does not exclude t if another column has values at both t and t - 1.
void sample::AdjustForAnyOf(const var_list& list, int p) {
  if (ErrorCode()) return;
  p = std::max(p, 0);
  const int c = list.SmallestLag(), d = list.LargestLag();
  TrimListLags(c - p, d, obs_ - 1 - d);
  const std::vector<LaggedColumn> columns = list.ColumnTable();
  for (int t = std::max(first_, 0); t <= last_ && t < obs_; ++t) {
    if (!mask_[t]) continue;
    bool allMissing = true;
    for (const LaggedColumn& col : columns) {
      bool missing = false;
      for (int j = 0; j <= p && !missing; ++j) missing = IsNA(col.At(t - j));
      if (!missing) {
        allMissing = false;
        break;
      }
    }
    if (allMissing) mask_[t] = 0;
  }
  ClearMask(true, true);
  MarkModified();
}

// lag is zero or negative for earlier values and lead positive for later ones: on a full range of
// 10, lag -2 and lead 1 leave 2 to 8. Panels are checked per observation as well, since a
// neighbour inside the page can still fail HasObs.
void sample::TrimForLeadLag(int lag, int lead) {
  if (ErrorCode()) return;
  while (first_ + lag < 0 && first_ < last_) mask_[first_++] = 0;
  while (last_ + lead >= obs_ && last_ > first_) mask_[last_--] = 0;
  if (IsPanel())
    for (int t = 0; t < obs_; ++t)
      if (mask_[t] && (!HasObs(t, lag) || !HasObs(t, lead))) mask_[t] = 0;
  ClearMask(true, true);
  MarkModified();
}

// Fills the holes between the outermost included observations, so 0 1 0 1 0 becomes 0 1 1 1 0. On
// panels this is done per section, and a section with nothing included stays empty. Otherwise
// first_ and last_ are used as they stand, so ends moved by WidenRange become included.
void sample::FillRange() {
  if (IsPanel()) {
    for (int s = 0; s < structure_->SectionCount(); ++s) {
      int a = 0, b = 0;
      structure_->SectionRange(s, a, b);
      int i = a, j = b;
      while (i <= b && !mask_[i]) ++i;
      while (j >= a && !mask_[j]) --j;
      for (int t = a; t <= b; ++t) mask_[t] = (t >= i && t <= j) ? 1 : 0;
    }
  } else {
    first_ = std::max(first_, 0);
    last_ = std::min(last_, obs_ - 1);
    for (int t = 0; t < obs_; ++t) mask_[t] = (t >= first_ && t <= last_) ? 1 : 0;
  }
  ClearMask(true, true);
}

bool sample::MakeContinuous(bool warn) {
  bool changed = false;
  if (gaps_ != 0) {
    if (warn) show_status_message("Procedure requires continuous Sample - Adjusting");
    // Keeps the last unbroken stretch of each section (of the page when not a panel).
    const int sections = IsPanel() ? structure_->SectionCount() : 1;
    for (int s = 0; s < sections; ++s) {
      int a = 0, b = obs_ - 1;
      if (IsPanel()) structure_->SectionRange(s, a, b);
      int j = b;
      while (j >= a && !mask_[j]) --j;
      // Walks back to the start of the last run: for 1 1 0 1 1 1 0, j is 5 and i becomes 3, so 0
      // to 2 are cleared. In an empty section i stays at a - 1 and nothing changes.
      int i = j;
      while (i > a && mask_[i - 1]) --i;
      for (int t = a; t < i; ++t) mask_[t] = 0;
    }
    ClearMask(true, true);
    changed = true;
  }
  DescribeHeader(nullptr, nullptr, false);
  return changed;
}

void sample::RandomSubsample(bool exact, double x, RndGen& gen) {
  if (ErrorCode()) return;
  if (IsNA(x) || x <= 0) {
    SetEmptyAt(0, 0);
    SetError(kErrBadSubsample);
    return;
  }
  if (exact) {
    if (x >= count_) return;
    double needed = x;
    int candidates = count_;
    bool done = false;
    for (int t = 0; t < obs_; ++t) {
      if (!mask_[t]) continue;
      if (done) {
        mask_[t] = 0;
        continue;
      }
      const double u = gen.Uniform();
      // Keeps each candidate with probability needed over candidates still left. For 3 of 10 the
      // first has 0.3, the next 2/9 if it was kept or 3/9 if not. Once needed equals candidates
      // the ratio is 1 and all the rest stay, which requires count_ to match the mask on entry.
      if (u > needed / candidates) {
        mask_[t] = 0;
      } else {
        needed -= 1;
        if (needed < 1) done = true;
      }
      --candidates;
    }
  } else {
    // Here x is a probability, so 1 or more keeps everything and draws nothing.
    if (x >= 1) return;
    for (int t = 0; t < obs_; ++t)
      if (mask_[t] && x < gen.Uniform()) mask_[t] = 0;
  }
  ClearMask(true, true);
}

// Discards this sample's own mask and intersects the given ones. Null entries are skipped, and a
// shorter sample does not restrict observations beyond its end.
void sample::AndMasks(const std::vector<const sample*>& samples) {
  std::fill(mask_.begin(), mask_.end(), 1);
  first_ = 0;
  last_ = obs_ - 1;
  for (const sample* s : samples) {
    if (!s) continue;
    const int n = std::min(obs_, s->obs_);
    for (int t = 0; t < n; ++t)
      if (!s->mask_[t]) mask_[t] = 0;
  }
  ClearMask(true, true);
}

// Builds the union from an empty mask, so this sample's former observations count only if it is
// itself in the list.
void sample::OrMasks(const std::vector<const sample*>& samples) {
  std::fill(mask_.begin(), mask_.end(), 0);
  for (const sample* s : samples) {
    if (!s) continue;
    const int n = std::min(obs_, s->obs_);
    for (int t = 0; t < n; ++t)
      if (s->mask_[t]) mask_[t] = 1;
  }
  ClearMask(true, true);
}

// NA values stay included; only values other than 0 and 1 are dropped.
void sample::KeepBinary(const series& s) {
  for (int t = 0; t < obs_; ++t) {
    if (!mask_[t]) continue;
    const double v = s.Value(t);
    if (!IsNA(v) && v != 0.0 && v != 1.0) mask_[t] = 0;
  }
  ClearMask(true, true);
}
