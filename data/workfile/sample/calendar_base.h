#pragma once
// basedate and vsample: the calendar base of observation numbers (a frequency code and the grid
// whose period 0 is observation 0) and a range of observations over it, the value that other
// objects store as their sample. A sample object is a vsample with a mask.
#include "core/base/date_pair.h"
#include "core/base/freq_spec.h"
#include "platform/tabrixcommon/vstring.h"

class WFStructure;

inline constexpr int kFreqUndatedCode = 39;
inline constexpr int kFreqInvalidCode = 150;

// The frequency tables by code: "A", "Q", ...; error 500 and empty outside 0..39.
vstring freq_abbrev(int code);
int freq_cycle_length(int code);
int freq_periods_per_year(int code);
// Periods per year as a number: exact for annual to bimonthly and undated (1), else the
// calendar's ratio of the grid to years (weekly about 52.18).
double freq_periods_per_year_real(const FreqSpec& origin);
// 0 annual and undated, 1 semi-annual to monthly, 2 every other frequency.
int freq_class(int code);
// The date-order mask of the free-form date parser for a date-style setting.
int date_hint_for_style(int style);
// The grid of a frequency code with period 0 at the period holding start (false: no such code).
bool freq_spec_for_code(FreqSpec& out, int code, DatePair start);
// A date text in the origin's frequency, moved to the start (first) or end of its period;
// error 39 with the text on failure.
DatePair parse_date_text(const FreqSpec& origin, const vstring& text, bool first, int style);
// A frequency text ("Q", "D5", "2A", ...): "D" alone is error 2123 and gives 150.
int freq_code_from_text(const vstring& text);

class basedate {
public:
  virtual ~basedate() = default;
  int FreqCode() const { return freqCode_; }
  const FreqSpec& Origin() const { return origin_; }
  void SetFreqSpec(const FreqSpec& spec);
  void CopyOrigin(const basedate& other);
  bool IsUndated() const { return origin_.unit == FreqUndated; }
  virtual DatePair ObsDate(int obs, bool end) const;
  DatePair ObsStart(int obs) const { return ObsDate(obs, false); }

protected:
  int freqCode_ = kFreqInvalidCode;
  FreqSpec origin_;
};

class vsample : public basedate {
public:
  // An undated range of n observations labelled 1..n.
  explicit vsample(int n = 0);
  // The periods of spec from the period of start to the period of end.
  vsample(const FreqSpec& spec, DatePair start, DatePair end);

  int First() const { return first_; }
  int Last() const { return last_; }
  int Obs() const { return obs_; }
  int Gaps() const { return gaps_; }
  int Count() const { return count_; }
  WFStructure* Structure() const { return structure_; }
  virtual bool IsSample() const { return false; }
  virtual bool IsIncluded(int obs) const { return obs >= 0 && obs < obs_; }
  // Whether observation t + k exists for t.
  virtual bool HasObs(int t, int k) const { return t + k >= 0 && t + k < obs_; }
  // The label of an observation in the frequency's notation (date style, frequency letter).
  vstring ObsLabel(int obs, int style, bool letter) const;
  vstring ObsLabel(int obs) const;
  // The observation a text names: "@FIRST+k", "@LAST-k" or a date; the text is replaced by the
  // label of the result for the @ forms.
  int ObsIndex(vstring& text, int style, bool first) const;
  bool SectionRange(int section, int& first, int& last) const;

protected:
  int first_ = 0;
  int last_ = -1;
  int obs_ = 0;
  int gaps_ = 0;
  int count_ = 0;
  WFStructure* structure_ = nullptr;
};
