#pragma once
// WFIrregular: the identifier part of a page structure. One to eight identifier series code every
// observation by their values (innermost identifier at position 0); the cell code of an
// observation is its cross-section number times the period count plus its position along the
// innermost identifier. The part finds the cross-sections and answers the panel questions.
#include <array>
#include <cstdint>
#include <vector>

#include "core/base/freq_spec.h"
#include "platform/tabrixcommon/vstring.h"

class series;
class WFStructure;

inline constexpr int kMaxIdSeries = 8;
inline constexpr int kIdFlagOwned = 1;
inline constexpr int kIdFlagDate = 2;

// One identifier as restructuring hands it over: the series and the name it has in the page.
struct IdSeriesRef {
  series* ids = nullptr;
  vstring name;
};

// Group numbers of the first n values of an identifier in ascending order of the values (texts
// byte by byte, NA after every number); returns the number of groups.
int id_value_codes(const series& s, int n, std::vector<int>& codes);

class WFIrregular {
public:
  WFIrregular(WFStructure& owner, int range);
  ~WFIrregular();
  WFIrregular(const WFIrregular&) = delete;
  WFIrregular& operator=(const WFIrregular&) = delete;

  // Stores the identifiers, the last listed at position 0; timeIndex 0 marks it as the date
  // identifier, -1 for none.
  void SetIds(const std::vector<IdSeriesRef>& list, int timeIndex);
  // Codes every observation by its identifiers (the date identifier by its period in freq) and
  // derives the cross-sections. False (with the index dropped) when an identifier cannot code.
  bool BuildIdIndex(const FreqSpec& freq);
  void ComputeSections();
  bool CheckRegularPanel(const FreqSpec& freq);

  int IdCount() const { return idCount_; }
  int TimeIndex() const { return timeIndex_; }
  bool HasDateId() const { return timeIndex_ >= 0; }
  series* IdSeries(int k) const { return k >= 0 && k < idCount_ ? ids_[k] : nullptr; }
  const vstring& IdName(int k) const { return names_[k]; }
  int IdFlags(int k) const { return flags_[k]; }
  int DimensionSize(int k) const { return k >= 0 && k < idCount_ ? dimSizes_[k] : 0; }
  bool HasIndex() const { return !cells_.empty() || range_ == 0; }
  int PeriodCount() const { return periodCount_; }
  int Range() const { return range_; }
  bool IsRegularPanel() const { return regularPanel_; }
  bool IsLegacy() const { return legacy_; }

  int SectionCount() const { return static_cast<int>(sectionEnds_.size()); }
  int SectionEnd(int section) const { return sectionEnds_[section]; }
  // The cross-section number of observation i (0-based, in page order); -1 outside the page.
  int SectionOf(int i) const;
  int SectionCode(int i) const;
  int InnerPosition(int i) const;
  // Whether observations i and i + k both exist and lie in the same cross-section.
  bool SameSection(int i, int k) const;
  // The date number (day + ms fraction) of the date identifier at observation i; NA without one.
  double DateValue(int i) const;

private:
  WFStructure& owner_;
  int range_ = 0;
  int idCount_ = 0;
  std::array<vstring, kMaxIdSeries> names_;
  std::array<series*, kMaxIdSeries> ids_{};
  std::array<int, kMaxIdSeries> dimSizes_{};
  std::array<int, kMaxIdSeries> flags_{};
  int timeIndex_ = -1;
  std::vector<int> cells_;        // cell code per observation
  std::vector<int> sectionOfObs_; // cross-section number per observation (page order)
  int periodCount_ = 1;
  std::vector<int> sectionEnds_;
  bool legacy_ = false;
  bool regularPanel_ = false;
};
