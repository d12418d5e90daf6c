/*
 * Keeps the inclusion mask of a sample in step with the values derived from it: first_, last_,
 * count_ and gaps_. Constructors tie the sample to a page, or give it a structure of its own, and
 * start with everything included. Mask edits generally finish in ClearMask, which refreshes the
 * derived values and drops the cached index and display text; writing mask_ without it leaves
 * those stale. Binding, assignment and destruction keep the registration with the page matched to
 * page_. After a page change, Resync updates size, structure and frequency before Reapply runs the
 * stored text again.
 */
#include "data/workfile/sample/sample.h"

#include <algorithm>

#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/obs_date_format.h"
#include "core/errors/status_line.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"

sample::sample(workfile* page) {
  Bind(page ? page : current_workfile());
  SetAll();
}

sample::sample(workfile* page, const vstring& text) {
  Bind(page ? page : current_workfile());
  SetAll();
  vstring t(text);
  t.trim();
  // A pending error, a blank text or @ALL needs no parsing, because SetAll has already produced
  // the result.
  if (ErrorCode() || t.isNull() || t.caselessEqual("@ALL")) return;
  CurrentWorkfileScope scope(page_);
  Set(t, 0, true);
}

// An owned structure is copied deeply, since the source may be destroyed first. page_ is set
// before Assign, which then sees equal pages and does not register a second time.
sample::sample(const sample& other) : nobject(), vsample(other) {
  page_ = other.page_;
  if (other.ownStructure_) {
    ownStructure_ = std::make_unique<WFStructure>(*other.ownStructure_);
    structure_ = ownStructure_.get();
  }
  if (page_) page_->RegisterSample(this);
  Assign(other);
}

sample::sample(const FreqSpec& freq, int n) {
  ownStructure_ = std::make_unique<WFStructure>(nullptr, freq, std::max(n, 0));
  structure_ = ownStructure_.get();
  SetFreqSpec(freq);
  obs_ = std::max(n, 0);
  mask_.assign(static_cast<size_t>(obs_), 1);
  dateStyle_ = CurrentDateSettings().dateOrder;
  SetAll();
}

sample::~sample() {
  if (page_) page_->UnregisterSample(this);
}

// Clearing page_ keeps the destructor from calling a page that is gone; structure_ goes too unless
// this sample owns it.
void sample::ForgetPage() {
  page_ = nullptr;
  if (!ownStructure_) structure_ = nullptr;
}

// Without a page the sample has zero observations, which SetAll turns into the range 0 to -1 with
// count 0.
void sample::Bind(workfile* page) {
  page_ = page;
  dateStyle_ = CurrentDateSettings().dateOrder;
  if (!page_) {
    obs_ = 0;
    mask_.clear();
    return;
  }
  structure_ = page_->Structure();
  obs_ = page_->ObsCount();
  SetFreqSpec(page_->Frequency());
  mask_.assign(static_cast<size_t>(obs_), 1);
  page_->RegisterSample(this);
}

bool sample::IsPanel() const { return structure_ && structure_->IsPanel(); }

bool sample::HasObs(int t, int k) const {
  if (structure_ && structure_->UseIrregular()) return structure_->HasObs(t, k);
  return t + k >= 0 && t + k < obs_;
}

DatePair sample::ObsDate(int obs, bool end) const {
  return structure_ ? structure_->ObsDate(obs, end) : basedate::ObsDate(obs, end);
}

void sample::DropCaches() {
  index_.reset();
  display_.reset();
}

void sample::Assign(const sample& other) {
  if (ErrorCode()) return;
  CopyOrigin(other);
  if (page_ != other.page_) {
    if (page_) page_->UnregisterSample(this);
    page_ = other.page_;
    if (page_) page_->RegisterSample(this);
  }
  // A structure owned by other would dangle here once other is destroyed, so its pointer is not
  // taken.
  if (!other.ownStructure_) structure_ = other.structure_;
  obs_ = other.obs_;
  first_ = other.first_;
  last_ = other.last_;
  count_ = other.count_;
  gaps_ = other.gaps_;
  mask_ = other.mask_;
  spec_ = other.spec_;
  DropCaches();
  MarkModified();
}

// Compares frequency, length, calendar start and inclusion, not the text. The loop covers only the
// span of both first_ to last_ ranges, which relies on nothing being included outside them.
bool sample::Equals(const sample& other) const {
  if (freqCode_ != other.freqCode_ || obs_ != other.obs_) return false;
  const DatePair a = basedate::ObsDate(0, false), b = other.basedate::ObsDate(0, false);
  if (a.day != b.day || a.ms != b.ms) return false;
  const int lo = std::max(0, std::min(first_, other.first_));
  const int hi = std::min(obs_ - 1, std::max(last_, other.last_));
  for (int t = lo; t <= hi; ++t)
    if ((mask_[t] != 0) != (other.mask_[t] != 0)) return false;
  return true;
}

// Without recount, first_ to last_ is taken as one unbroken stretch; with it, rescan also finds
// the ends again from the mask. For the mask 1 1 0 1 0 1 a full pass gives first_ 0, last_ 5,
// count_ 4 and gaps_ 2.
void sample::ClearMask(bool recount, bool rescan) {
  DropCaches();
  if (!recount) {
    gaps_ = 0;
    count_ = last_ - first_ + 1;
    return;
  }
  if (rescan) {
    int f = 0;
    while (f < obs_ - 1 && !mask_[f]) ++f;
    int l = obs_ - 1;
    while (l >= f && !mask_[l]) --l;
    // With nothing included, last_ ends one below first_: five observations give 4 and 3. A page
    // of one or none would give last_ -1 and is shifted to the pair 1 and 0.
    if (l < 0) {
      f += 1;
      l = 0;
    }
    first_ = f;
    last_ = l;
  }
  count_ = 0;
  gaps_ = 0;
  bool inside = false;
  for (int t = std::max(first_, 0); t <= last_ && t < obs_; ++t) {
    if (mask_[t]) {
      ++count_;
      if (!inside && t > first_) ++gaps_;
      inside = true;
    } else {
      inside = false;
    }
  }
}

// Filling with 0 leaves first_ and last_ both at 0, which is not the empty form, so the callers
// here set or rescan the range afterwards.
void sample::FillMask(uint8_t v) {
  std::fill(mask_.begin(), mask_.end(), v);
  first_ = 0;
  last_ = v == 1 ? obs_ - 1 : 0;
  count_ = v == 1 ? obs_ : 0;
  gaps_ = 0;
  DropCaches();
  MarkModified();
}

void sample::SetAll() {
  FillMask(1);
  spec_ = "@ALL";
  first_ = 0;
  last_ = obs_ - 1;
  ClearMask(false, false);
}

vstring sample::FirstDateText() const {
  const DateSettings& s = CurrentDateSettings();
  return FormatObsDate(origin_, ObsDate(0, false), 0, s.dateOrder, s.frequencyDelimiter != 0);
}

void sample::SetEmptyAt(int a, int b) {
  FillMask(0);
  first_ = std::max(a, b);
  last_ = first_ - 1;
  count_ = 0;
  const vstring d = FirstDateText();
  spec_ = d + " " + d;
}

// Order and duplicates in index do not matter, as each number just sets its byte. On success the
// old text is put back, so the caller has to replace it, as SetFromIndex does.
bool sample::SetMaskFromIndex(const std::vector<int>& index) {
  display_.reset();
  const vstring previous = spec_;
  FillMask(0);
  spec_ = vstring();
  for (int t : index) {
    if (t < 0 || t >= obs_) {
      SetError(kErrRange);
      return false;
    }
    mask_[t] = 1;
  }
  ClearMask(true, true);
  spec_ = previous;
  MarkModified();
  return true;
}

bool sample::SetFromIndex(const std::vector<int>& index) {
  if (!SetMaskFromIndex(index)) return false;
  const DateSettings& s = CurrentDateSettings();
  const bool letter = s.frequencyDelimiter != 0;
  spec_ = FormatObsDate(origin_, ObsDate(first_, false), 0, s.dateOrder, letter) + " " +
          FormatObsDate(origin_, ObsDate(last_, false), 0, s.dateOrder, letter);
  return true;
}

// Replaces the mask by one stretch clamped to the page: with 5 observations, -2 to 2 includes 0 to
// 2. A stretch wholly outside ends with b below a and empties the sample; otherwise spec_ is left
// to the caller.
void sample::SetRange(int a, int b) {
  display_.reset();
  b = std::min(b, obs_ - 1);
  a = std::max(a, 0);
  if (b < a) {
    SetEmptyAt(b, 0);
    return;
  }
  for (int t = 0; t < obs_; ++t) mask_[t] = (t >= a && t <= b) ? 1 : 0;
  first_ = a;
  last_ = b;
  ClearMask(false, false);
  MarkModified();
}

// Only clears bytes, so earlier exclusions survive. Mask 1 0 1 1 0 restricted to 1 to 4 becomes 0
// 0 1 1 0, and the rescan moves the range in to 2 to 3.
void sample::RestrictRange(int a, int b) {
  if (a == first_ && b == last_) return;
  display_.reset();
  b = std::min(b, obs_ - 1);
  a = std::max(a, 0);
  if (b < a) {
    SetEmptyAt(b, 0);
    return;
  }
  for (int t = 0; t < obs_; ++t)
    if (t < a || t > b) mask_[t] = 0;
  first_ = a;
  last_ = b;
  ClearMask(true, true);
  MarkModified();
}

void sample::KeepIncludedRange(int k1, int k2) {
  if (k1 == first_ && k2 == last_) return;
  k2 = std::min(k2, obs_ - 1);
  k1 = std::max(k1, 0);
  if (k2 < k1) {
    SetEmptyAt(k2, 0);
    return;
  }
  // rank numbers the included observations from 0, so it has to advance for those being cleared as
  // well.
  int rank = 0;
  for (int t = 0; t < obs_; ++t) {
    if (!mask_[t]) continue;
    if (rank < k1 || rank >= k2) mask_[t] = 0;
    ++rank;
  }
  ClearMask(true, true);
  MarkModified();
}

// head and tail count included observations and skip gaps: mask 1 0 1 1 1 with head 2 and tail 1
// keeps only observation 3.
void sample::TrimIncluded(int head, int tail) {
  display_.reset();
  head = std::max(head, 0);
  if (head >= obs_) head = first_ - 1;
  tail = std::max(tail, 0);
  if (tail >= obs_) tail = last_ - 1;
  for (int t = 0, n = 0; t < obs_ && n < head; ++t)
    if (mask_[t]) {
      mask_[t] = 0;
      ++n;
    }
  for (int t = obs_ - 1, n = 0; t >= 0 && n < tail; --t)
    if (mask_[t]) {
      mask_[t] = 0;
      ++n;
    }
  ClearMask(true, true);
  MarkModified();
}

void sample::ExtendRange(int before, int after) {
  display_.reset();
  before = std::clamp(before, 0, std::max(obs_ - 1, 0));
  after = std::clamp(after, 0, std::max(obs_ - 1, 0));
  if (before + after > obs_) {
    SetEmptyAt(0, 0);
    return;
  }
  // The loops below grow outward from first_ and last_, so these must sit on included observations
  // first. With 4 to 6 of 10 included, before 2 and after 1 give 2 to 7; inner gaps remain.
  ClearMask(true, true);
  if (count_ == 0) return;
  for (int t = first_ - 1, n = 0; t >= 0 && n < before; --t, ++n) mask_[t] = 1;
  for (int t = last_ + 1, n = 0; t < obs_ && n < after; ++t, ++n) mask_[t] = 1;
  ClearMask(true, true);
  MarkModified();
}

int sample::LongestRun() const {
  if (gaps_ == 0) return count_;
  int best = 0, run = 0;
  for (int t = std::max(first_, 0); t <= last_ && t < obs_; ++t) {
    run = mask_[t] ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

int sample::MaxSectionCount() const {
  if (!IsPanel() || structure_->SectionCount() < 2) return count_;
  int best = 0;
  for (int s = 0; s < structure_->SectionCount(); ++s) {
    int a = 0, b = 0;
    structure_->SectionRange(s, a, b);
    int n = 0;
    for (int t = a; t <= b; ++t) n += mask_[t] ? 1 : 0;
    best = std::max(best, n);
  }
  return best;
}

// A run grows while the next included observation directly follows its end: mask 1 1 0 1 gives
// (0,1) and (3,3).
std::vector<std::pair<int, int>> sample::RunsMatrix() const {
  std::vector<std::pair<int, int>> runs;
  if (IsPanel()) {
    SetError(kErrInternal);
    return runs;
  }
  for (int t = 0; t < obs_; ++t) {
    if (!mask_[t]) continue;
    if (!runs.empty() && runs.back().second == t - 1) runs.back().second = t;
    else runs.emplace_back(t, t);
  }
  return runs;
}

vstring sample::RunsText() const {
  vstring out;
  for (const auto& [a, b] : RunsMatrix()) {
    if (!out.isNull()) out += " ";
    out += ObsLabel(a) + " " + ObsLabel(b);
  }
  return out;
}

// SetEmptyAt replaces the text of target as well as its mask, and a section that does not exist
// leaves target empty.
void sample::CopySection(sample& target, int section) const {
  target.SetEmptyAt(0, 0);
  int a = 0, b = -1;
  if (structure_ && structure_->SectionRange(section, a, b)) {
    for (int t = a; t <= b && t < target.obs_ && t < obs_; ++t) target.mask_[t] = mask_[t];
    target.first_ = a;
    target.last_ = b;
  }
  target.ClearMask(true, true);
  target.MarkModified();
}

std::unique_ptr<sample> sample::SectionCopy(int section) const {
  auto copy = std::make_unique<sample>(*this);
  if (section < 0 || !IsPanel() || structure_->SectionCount() < 2) return copy;
  int a = 0, b = -1;
  // With a 0 and b -1 the loop clears every byte, so an unknown section gives an empty copy.
  if (!structure_->SectionRange(section, a, b)) b = -1;
  for (int t = 0; t < obs_; ++t)
    if (t < a || t > b) copy->mask_[t] = 0;
  copy->ClearMask(true, true);
  return copy;
}

// Works in one of two ways: a byte copy of first_ to last_ where positions carry over one to one,
// or a mapping by date for sections and dated irregular pages. byteCopyFrom stays -1 for the
// mapping.
std::unique_ptr<sample> sample::SectionSample(int section, bool all) const {
  auto before = [](DatePair x, DatePair y) { return x.day != y.day ? x.day < y.day : x.ms < y.ms; };
  const bool panel = IsPanel() && structure_->SectionCount() > 1;
  std::vector<int> scope;  // the sections mapped by date
  DatePair start = kMissingDatePair, end = kMissingDatePair;
  int byteCopyFrom = -1, byteCopyCount = 0;
  FreqSpec freq = origin_;
  if (section == -1 && !all) {
    if (panel) {
      freq_spec_for_code(freq, kFreqUndatedCode, DatePair(-1, first_ + 1));
      byteCopyFrom = first_;
      byteCopyCount = last_ - first_ + 1;
    } else if (structure_ && structure_->IsDatedIrregular()) {
      start = ObsDate(first_, false);
      end = ObsDate(last_, false);
      scope.push_back(0);
    } else {
      start = ObsDate(first_, false);
      byteCopyFrom = first_;
      byteCopyCount = last_ - first_ + 1;
    }
  } else {
    const int sections = structure_ ? structure_->SectionCount() : 1;
    for (int sct = 0; sct < sections; ++sct) {
      if (!all && sct != section) continue;
      int a = 0, b = -1;
      if (!structure_ || !structure_->SectionRange(sct, a, b)) continue;
      int i = a, j = b;
      while (i <= b && !mask_[i]) ++i;
      while (j >= a && !mask_[j]) --j;
      if (i > j) continue;
      scope.push_back(sct);
      const DatePair di = ObsDate(i, false), dj = ObsDate(j, false);
      if (start.IsMissing() || before(di, start)) start = di;
      if (end.IsMissing() || before(end, dj)) end = dj;
    }
  }
  int n = byteCopyCount;
  if (byteCopyFrom < 0) {
    if (start.IsMissing()) {
      n = 0;
    } else {
      freq.Set(origin_.unit, origin_.mult, nullptr, start, origin_.alignment, false);
      // Periods count from 0 at start, so a last date in period 7 makes 8 periods.
      n = end.IsMissing() ? 0 : freq_period_of(freq, end, false, nullptr) + 1;
    }
  } else if (!start.IsMissing()) {
    freq.Set(origin_.unit, origin_.mult, nullptr, start, origin_.alignment, false);
  }
  auto out = std::make_unique<sample>(freq, std::max(n, 0));
  if (byteCopyFrom >= 0) {
    for (int k = 0; k < out->obs_; ++k) out->mask_[k] = mask_[byteCopyFrom + k];
  } else {
    std::fill(out->mask_.begin(), out->mask_.end(), 0);
    for (int sct : scope) {
      int a = 0, b = obs_ - 1;
      if (structure_) structure_->SectionRange(sct, a, b);
      int j = a;
      // A single merging pass that relies on dates ascending on both sides: j skips dates before
      // period k, and only an equal date copies its byte. std::max keeps a period included when
      // any of the mapped sections includes it.
      for (int k = 0; k < out->obs_ && j <= b; ++k) {
        const DatePair d = freq_date_of(freq, k, false);
        while (j <= b && before(ObsDate(j, false), d)) ++j;  // dated before the new range
        if (j > b) break;
        const DatePair src = ObsDate(j, false);
        if (d.day == src.day && d.ms == src.ms) {
          out->mask_[k] = std::max(out->mask_[k], mask_[j]);
          ++j;
        }
      }
    }
  }
  out->spec_ = vstring();
  out->WidenRange(0, out->obs_ - 1);
  return out;
}

// Afterwards first_ and last_ may rest on excluded observations. gaps_ is raised for each moved
// end, so that gaps_ 0 still means an unbroken range, as LongestRun and MakeContinuous assume.
void sample::WidenRange(int a, int b) {
  ClearMask(true, true);
  if (obs_ == 0) return;
  if (a >= 0 && a < first_) {
    first_ = a;
    ++gaps_;
  }
  if (last_ < b && last_ < obs_) {
    last_ = b;
    ++gaps_;
  }
}

bool sample::SectionHasObs(int section) const {
  int a = 0, b = -1;
  if (!structure_ || !structure_->SectionRange(section, a, b)) return false;
  for (int t = a; t <= b; ++t)
    if (mask_[t]) return true;
  return false;
}

// The vector belongs to the sample and is destroyed by the next DropCaches, so the pointer must
// not be held across a mask change.
const std::vector<int>* sample::GetIndex() {
  if (count_ < 0) return nullptr;
  if (!index_) {
    index_ = std::make_unique<std::vector<int>>();
    index_->reserve(static_cast<size_t>(count_));
    for (int t = 0; t < obs_; ++t)
      if (mask_[t]) index_->push_back(t);
  }
  return index_.get();
}

void sample::Resync() {
  if (!page_) return;
  const int n = page_->ObsCount();
  if (n != obs_) {
    // Added observations start excluded until Reapply evaluates the text over the new length.
    mask_.resize(static_cast<size_t>(n), 0);
    obs_ = n;
  }
  structure_ = page_->Structure();
  SetFreqSpec(page_->Frequency());
  Reapply();
}

bool sample::Reapply() {
  // A copy is needed because SetAll overwrites spec_ before the message quotes the old text.
  const vstring previous = spec_;
  if (Set(previous, 0, false)) return true;
  // The text no longer applies to the page: the whole page is used, and the user is told.
  ClearError();
  SetAll();
  show_status_message(vstring("WARNING: Sample \"") + previous +
                      "\" no longer fits the workfile; the sample is now @ALL.");
  return false;
}
