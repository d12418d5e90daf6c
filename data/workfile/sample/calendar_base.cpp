/*
 * Translates between frequency codes, grids whose period 0 is observation 0, date texts and
 * observation numbers. The free functions look up codes and build or parse grids; vsample uses
 * them to set up its range, to label observations and, in ObsIndex, to find the observation a text
 * names. Failures are left as a pending error, and ObsIndex checks for one after parsing a date,
 * so an error already pending also makes it return 0.
 */
#include "data/workfile/sample/calendar_base.h"

#include <cstdlib>

#include "core/base/date_parse.h"
#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/obs_date_format.h"
#include "data/workfile/page_structure.h"

vstring freq_abbrev(int code) {
  // The position in the table is the code, so entries cannot be moved: 10 is "A", 12 is "Q" and 39
  // is "U".
  static const char* const kNames[] = {"20Y",   "10Y",   "9Y",    "8Y",    "7Y",   "6Y",   "5Y",    "4Y",
                                       "3Y",    "2Y",    "A",     "S",     "Q",    "M",    "BM",    "F",
                                       "T",     "W",     "D5",    "D7",    "12H",  "8H",   "6H",    "4H",
                                       "3H",    "2H",    "H",     "30MIN", "20MIN", "15MIN", "10MIN", "5MIN",
                                       "2MIN",  "MIN",   "30SEC", "15SEC", "10SEC", "5SEC", "SEC",   "U"};
  if (code < 0 || code > 39) {
    SetError(kErrInternal);
    return vstring();
  }
  return vstring(kNames[code]);
}

int freq_cycle_length(int code) {
  switch (code) {
    case 11: return 2;
    case 12: return 4;
    case 13: return 12;
    case 14: return 24;
    case 17: case 18: return 5;
    case 19: return 7;
    default: return 1;
  }
}

// Whole numbers only, with 1 for codes not listed; freq_periods_per_year_real serves where the
// ratio matters.
int freq_periods_per_year(int code) {
  switch (code) {
    case 11: return 2;
    case 12: return 4;
    case 13: return 12;
    case 14: return 24;
    case 17: return 52;
    case 18: return 261;
    case 19: return 365;
    default: return 1;
  }
}

double freq_periods_per_year_real(const FreqSpec& origin) {
  const int code = origin.GetCode(nullptr);
  if (code == 39 || code == kFreqInvalidCode) return 1.0;
  // Annual to bimonthly take the exact count from the table, code 10 through its default of 1. The
  // multi-year and finer codes need the conversion ratio.
  if (code >= 10 && code <= 14) return freq_periods_per_year(code);
  return freq_conversion_ratio(origin, FreqAnnual, 1);
}

// Codes below 10, the multi-year ones, also fall into class 2.
int freq_class(int code) {
  if (code == 10 || code == 39) return 0;
  if (code >= 11 && code <= 13) return 1;
  return 2;
}

int date_hint_for_style(int style) { return DateHintFromOrder(style); }

bool freq_spec_for_code(FreqSpec& out, int code, DatePair start) {
  int unit = 0, mult = 1;
  freq_base_unit(code, unit, mult);
  if (unit == FreqNone) return false;
  DatePair anchor = start;
  // Undated and dated grids have separate default origins, so the unit must be known before a
  // missing start is replaced.
  if (anchor.IsMissing()) anchor = unit == FreqUndated ? kDefaultUndatedOrigin : kDefaultDatedOrigin;
  return out.Set(unit, mult, nullptr, anchor, 2, true);
}

DatePair parse_date_text(const FreqSpec& origin, const vstring& text, bool first, int style) {
  int day = -1, ms = -1;
  vstring t(text);
  t.trim();
  if (!date_parse(&day, &ms, t.optr(), -1, nullptr, false, !first, &origin, date_hint_for_style(style)) ||
      (day == -1 && ms == -1)) {
    SetErrorText(kErrIllegalDate, vstring(), t);
    return kMissingDatePair;
  }
  DatePair out;
  return freq_round_date(origin, out, DatePair(day, ms), false, !first, nullptr);
}

int freq_code_from_text(const vstring& text) {
  vstring t(text);
  t.trim();
  if (t == "D" || t == "d") {
    SetError(kErrCustomDaily);
    return kFreqInvalidCode;
  }
  FreqSpec spec;
  int end = 0;
  if (!spec.Parse(t.optr(), t.len(), &end, nullptr, 2, true, 0)) return kFreqInvalidCode;
  return spec.GetCode(nullptr);
}

// Keeps the code and the grid in step; code that changes origin_ directly would leave freqCode_
// stale.
void basedate::SetFreqSpec(const FreqSpec& spec) {
  origin_ = spec;
  freqCode_ = spec.IsEmpty() ? kFreqInvalidCode : spec.GetCode(nullptr);
}

void basedate::CopyOrigin(const basedate& other) {
  freqCode_ = other.freqCode_;
  if (freqCode_ != kFreqInvalidCode) origin_ = other.origin_;
}

DatePair basedate::ObsDate(int obs, bool end) const { return freq_date_of(origin_, obs, end); }

vsample::vsample(int n) {
  FreqSpec spec;
  freq_spec_for_code(spec, kFreqUndatedCode, DatePair());
  SetFreqSpec(spec);
  obs_ = count_ = n;
  last_ = n - 1;
}

vsample::vsample(const FreqSpec& spec, DatePair start, DatePair end) {
  DatePair first;
  freq_round_date(spec, first, start, false, false, nullptr);
  FreqSpec origin = spec;
  // The grid is anchored again at the period holding start, which makes that period observation 0.
  origin.Set(spec.unit, spec.mult, nullptr, first, spec.alignment, false);
  SetFreqSpec(origin);
  bool moved = false;
  last_ = freq_period_of(origin_, end, false, &moved);
  // When the period was moved away from the given end date, the range stops one period earlier.
  if (moved) --last_;
  obs_ = count_ = last_ + 1;
  first_ = 0;
}

vstring vsample::ObsLabel(int obs, int style, bool letter) const {
  const DatePair d = ObsDate(obs, false);
  return FormatObsDate(origin_, d, 0, style, letter);
}

vstring vsample::ObsLabel(int obs) const {
  const DateSettings& s = CurrentDateSettings();
  return ObsLabel(obs, s.dateOrder, s.frequencyDelimiter != 0);
}

int vsample::ObsIndex(vstring& text, int style, bool first) const {
  vstring t(text);
  t.trim();
  if (t.len() >= 2 && t.at(0) == '"' && t.last() == '"') t = vstring(t.str().substr(1, t.str().size() - 2));
  // The @ words below are compared in capitals.
  t.upr();
  auto offset_after = [&t](const char* word, const char* wordAll, int& offset) {
    const std::string& s = t.str();
    // The longer word is tried first: "@FIRSTALL" also begins with "@FIRST", and "ALL" would then
    // be read as an offset and fail.
    size_t skip = s.rfind(wordAll, 0) == 0 ? std::string(wordAll).size() : std::string(word).size();
    std::string rest = s.substr(skip);
    offset = 0;
    if (rest.find_first_not_of(' ') == std::string::npos) return true;
    // Blanks are dropped so that "- 3" reaches strtol as "-3"; anything left after the number is
    // an error.
    std::string compact;
    for (char c : rest)
      if (c != ' ') compact += c;
    char* end = nullptr;
    offset = static_cast<int>(std::strtol(compact.c_str(), &end, 10));
    if (!end || *end != '\0') {
      offset = 0;
      SetError(kErrIllegalDate);
      return false;
    }
    return true;
  };
  int result = 0;
  if (t.str().rfind("@FIRST", 0) == 0) {
    int k = 0;
    offset_after("@FIRST", "@FIRSTALL", k);
    result = k;
    text = ObsLabel(result);
    return result;
  }
  if (t.str().rfind("@LAST", 0) == 0) {
    int k = 0;
    offset_after("@LAST", "@LASTALL", k);
    // With 100 observations "@LAST-10" gives 99 - 10 = 89. The result is not limited to the range,
    // and a bad offset counts as 0 with the error pending.
    result = obs_ - 1 + k;
    text = ObsLabel(result);
    return result;
  }
  // In a panel a date can occur in several sections and so names no single observation.
  if (IsSample() && structure_ && structure_->IsPanel()) {
    SetError(kErrPanelDate);
    return 0;
  }
  const DatePair d = parse_date_text(origin_, t, first, style);
  if (ErrorCode()) return 0;
  if (IsSample() && structure_ && structure_->IsDatedIrregular()) {
    if (obs_ == 0) return 0;
    // A day after that of the last observation gives obs_, one past the end; otherwise the first
    // observation at or after the date is taken.
    if (structure_->ObsDate(obs_ - 1, false).day < d.day) return obs_;
    return structure_->ObsOfDate(d, true);
  }
  return freq_period_of(origin_, d, false, nullptr);
}

// A plain range has no sections, so the number is ignored.
bool vsample::SectionRange(int section, int& first, int& last) const {
  first = first_;
  last = last_;
  return true;
}
