#pragma once
// sample: the observations of one page that a command works on — one mask byte per observation
// (1 included) and the smpl text that produced it. The text always describes the
// observations in use: every failure leaves a mask and a text that agree.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/objects/nobject.h"
#include "data/workfile/sample/calendar_base.h"
#include "platform/tabrixcommon/vstring.h"

class workfile;
class series;
class var_list;
#include "libs/common/random/random_generator_fwd.h"

// The section-relative marks of "@FIRST" and "@LAST" on panels whose sections differ.
inline constexpr int kSectionMarkDay = -50;

class sample : public nobject, public vsample {
public:
  // All observations of page (the current page when null).
  explicit sample(workfile* page = nullptr);
  // The observations of text on page; a bad text leaves the whole page with the error pending.
  sample(workfile* page, const vstring& text);
  sample(const sample& other);
  // A free-standing sample (no page, its own structure) of n observations of freq, all included.
  sample(const FreqSpec& freq, int n);
  ~sample() override;
  sample& operator=(const sample&) = delete;

  int TypeCode() const override { return 1; }
  // SET: the SMPL command on this sample (error 2542 without a specification).
  const OptionTable& MethodOptions(int code) const override;
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override;
  bool IsSample() const override { return true; }
  bool IsIncluded(int obs) const override { return obs >= 0 && obs < obs_ && mask_[obs] != 0; }
  bool HasObs(int t, int k) const override;
  DatePair ObsDate(int obs, bool end) const override;

  workfile* Page() const { return page_; }
  // The page goes before the sample: the sample keeps its mask and text, without page.
  void ForgetPage();
  const uint8_t* Mask() const { return mask_.data(); }
  uint8_t* MutableMask() { DropCaches(); return mask_.data(); }
  bool IsPanel() const;
  void Assign(const sample& other);
  bool Equals(const sample& other) const;

  // ---- mask ----
  void ClearMask(bool recount, bool rescan);
  void FillMask(uint8_t v);
  void SetAll();
  void SetEmptyAt(int a, int b);
  bool SetMaskFromIndex(const std::vector<int>& index);
  bool SetFromIndex(const std::vector<int>& index);
  void SetRange(int a, int b);
  void RestrictRange(int a, int b);
  void KeepIncludedRange(int k1, int k2);
  void TrimIncluded(int head, int tail);
  void ExtendRange(int before, int after);
  int LongestRun() const;
  // The unbroken runs of included observations (start, end); error 500 on a panel page.
  std::vector<std::pair<int, int>> RunsMatrix() const;
  vstring RunsText() const;
  // target: this sample's observations of one cross-section.
  void CopySection(sample& target, int section) const;
  void WidenRange(int a, int b);
  // A copy keeping only the observations of one cross-section on panels (section -1: all).
  std::unique_ptr<sample> SectionCopy(int section) const;
  // The observations of one cross-section (or with all, of every one) as a free-standing dated
  // sample over the periods they span; section -1: the stretch first..last.
  std::unique_ptr<sample> SectionSample(int section, bool all) const;
  bool SectionHasObs(int section) const;
  int MaxSectionCount() const;
  // The ascending observation numbers of the included observations (built once per change);
  // null while the count is unknown.
  const std::vector<int>* GetIndex();
  // Follows a changed observation count of the page: the text is applied again.
  void Resync();

  // ---- specification ----
  const vstring& Spec() const { return spec_; }
  vstring GetSpec(bool display);
  vstring DisplaySpec(bool lower, const vstring& text);
  // Full dates of a text written under the sample's date style, re-written under the current
  // date-order setting; NormalizeSpec does it to the sample's own text.
  vstring NormalizedSpecText(const vstring& text);
  void NormalizeSpec();
  int DateStyle() const { return dateStyle_; }
  // Applies a specification. warn 0 no messages, 1 warnings, 2 error 59 for a range reaching
  // outside the page. With retry a failure applies the previous text again (the whole page
  // when that fails too); without it the previous mask and text stay. Error 1054 stays pending.
  bool Set(const vstring& text, int warn, bool retry);
  // The end of the SMPL command: remembers alsoPage in flag byte 0, applies the text (warnings,
  // retry) and records the command ("smpl ..." for the page's current sample, "NAME.set ..."
  // otherwise); with alsoPage the page's current sample takes the text too.
  bool SetAndRecord(const vstring& text, bool alsoPage);
  // The pairs part: sets the mask, reports whether a word lay outside the page.
  bool ParseRanges(const vstring& text, bool& outside, vstring& rangeText);
  // Excludes the observations where the condition is NA or 0; condition becomes normalised.
  bool ApplyCondition(vstring& condition, bool recount, bool tolerant = false);
  bool Intersect(const sample& other, const vstring& rest);
  // Applies a stored specification (workfile reading, database fetches). A condition whose names
  // are gone is compiled tolerantly (they read as NA, so it selects nothing) and the text is kept.
  bool SetStored(const vstring& text, int warn);
  bool IsTracked() const { return tracked_; }
  // Applies its own text again after the page changed; a sample that no longer fits becomes
  // the whole page, and the status line says so.
  bool Reapply();

  // One observation word: the resolved date and its offset; outText the normalised word.
  bool ParseObsWord(const std::vector<vstring>& words, size_t& pos, bool first, DatePair& date, int& offset,
                    vstring* outText);
  DatePair ResolveDateWord(const vstring& word, bool first, bool sectionRelative);
  // 0 when obs is a valid observation for the date and offset; 1 when none answers.
  int DateToObs(DatePair date, int offset, bool first, int section, bool& outside, int& obs);
  vstring PairLabel(DatePair date, int offset, bool first);

  // ---- adjustment ----
  // Trims for lags and leads of the members and excludes observations where a member (or one
  // of its p previous values) is missing.
  void AdjustForList(const var_list& list, int p);
  void AdjustForAnyOf(const var_list& list, int p);
  void TrimForLeadLag(int lag, int lead);
  void FillRange();
  bool MakeContinuous(bool warn);
  // Keeps x observations (exact) or each with probability x, drawing from gen.
  void RandomSubsample(bool exact, double x, RndGen& gen);
  void AndMasks(const std::vector<const sample*>& samples);
  void OrMasks(const std::vector<const sample*>& samples);
  void KeepBinary(const series& s);
  // Two header lines of procedure output; 1 when the sample was adjusted.
  int DescribeHeader(vstring* line1, vstring* line2, bool cases);

private:
  void Bind(workfile* page);
  void DropCaches();
  void TrimListLags(int smallest, int largest, int leadEnd);
  bool SetUnchecked(const vstring& text, bool& outside);
  vstring FirstDateText() const;

  workfile* page_ = nullptr;
  std::vector<uint8_t> mask_;
  std::unique_ptr<std::vector<int>> index_;
  std::unique_ptr<vstring> display_;
  vstring spec_;
  int nesting_ = 0;
  bool tracked_ = false;
  int dateStyle_ = 0;
  std::unique_ptr<WFStructure> ownStructure_;
};
