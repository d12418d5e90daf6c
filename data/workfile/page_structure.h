#pragma once
// WFStructure: how the observations of a page are identified — a regular frequency and range, or
// identifier series (a dated irregular page, an indexed page, a panel). Answers the date and label
// of an observation, the observation of a date, cross-section ranges and the page description.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/date_pair.h"
#include "core/base/freq_spec.h"
#include "data/workfile/identifier_structure.h"
#include "platform/tabrixcommon/vstring.h"

class workfile;

class WFStructure {
public:
  // Regular structure over range observations, observation 0 being period 0 of freq.
  WFStructure(workfile* page, const FreqSpec& freq, int range);
  // A copy without the identifier part (use irregular off), with a new stamp.
  WFStructure(const WFStructure& other);
  WFStructure& operator=(const WFStructure&) = delete;
  ~WFStructure();

  workfile* Page() const { return page_; }
  void SetPage(workfile* page) { page_ = page; }
  const FreqSpec& Frequency() const { return freq_; }
  int Range() const { return range_; }
  DatePair FirstMin() const { return firstMin_; }
  DatePair FirstMax() const { return firstMax_; }
  DatePair LastMin() const { return lastMin_; }
  DatePair LastMax() const { return lastMax_; }
  bool UseIrregular() const { return useIrregular_; }
  bool IsDatedIrregular() const { return useIrregular_ && irregular_ && irregular_->HasDateId(); }
  bool IsUnstructured() const;
  void SetUnstructuredFlag(bool on) { unstructured_ = on; }
  WFIrregular* Irregular() const { return irregular_.get(); }
  uint64_t Stamp() const { return stamp_; }
  // Several observations per period: a structure by identifiers with more than one cross-section.
  bool IsPanel() const { return useIrregular_ && irregular_ && irregular_->SectionCount() > 1; }
  bool IsUndatedFrequency() const { return freq_.unit == FreqUndated; }

  // Start (or with end the last millisecond) of observation i's period; outside the page the
  // grid continues from the first or last observation.
  DatePair ObsDate(int i, bool end) const;
  // The period of observation i under the frequency (observation number on regular pages).
  int ObsPeriod(int i) const;
  // Dated irregular pages: the last observation whose period start is not after date (-1 before
  // the first), or with atOrAfter the first whose start is not before it (range when none).
  // Other pages: the period of the date.
  int ObsOfDate(DatePair date, bool atOrAfter) const;
  vstring ObsLabel(int i, int dateOrder, bool skipFirst = false, bool skipLast = false) const;
  vstring IdValueText(int id, int i) const;
  vstring ObsIdText(int section) const;
  // First and last observation of a cross-section; -1 is the whole page.
  bool SectionRange(int section, int& first, int& last) const;
  int SectionCount() const;
  int SectionOf(int i) const;
  // Whether observation i + k exists for i and belongs to the same unit: the lag test of the page.
  bool HasObs(int i, int k) const;
  vstring Describe() const;
  vstring RangeText() const;
  vstring WidestLabel() const;

  // Replaces the identifier part: ids listed outermost first; with dated the last listed is the
  // date identifier and freq the frequency it follows (null: none given).
  bool SetIrregular(const std::vector<IdSeriesRef>& ids, bool dated, const FreqSpec* freq);
  // Back to a regular structure for a (new) frequency and range.
  void ResetRegular(const FreqSpec& freq, int range);
  void ComputeFirstLast();
  bool IsRegularDated() const;

private:
  void RecomputeRegularDates();
  void Restamp();
  vstring FormatDate(DatePair d) const;

  workfile* page_ = nullptr;
  FreqSpec freq_;
  DatePair firstMin_, firstMax_, lastMin_, lastMax_;
  int range_ = 0;
  bool useIrregular_ = false;
  bool unstructured_ = false;
  std::unique_ptr<WFIrregular> irregular_;
  uint64_t stamp_ = 0;
};
