#include "data/workfile/page_restructure.h"

#include <cctype>
#include <string>

#include "core/base/date_settings.h"
#include "core/base/error_state.h"
#include "core/base/freq_spec.h"
#include "data/sample/calendar_base.h"
#include "data/sample/sample.h"
#include "data/workfile/page.h"
#include "data/workfile/page_resize.h"
#include "data/workfile/page_structure.h"

namespace {

constexpr int kFreqDaily5 = 18;
constexpr int kFreqDaily7 = 19;

bool starts_with_at(const vstring& text) {
  const std::string& t = text.str();
  const size_t a = t.find_first_not_of(" \t\"");
  return a == std::string::npos || t[a] == '@';
}

bool is_last_mark(const vstring& text) {
  std::string t = text.str();
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t.empty() || t == "@LAST";
}

}  // namespace

bool set_page_undated(workfile& page) {
  if (ErrorCode()) return false;
  FreqSpec undated;
  freq_spec_for_code(undated, kFreqUndatedCode, DatePair());
  return page.Redate(undated, true);
}

bool remove_page_ids(workfile& page) {
  if (ErrorCode() || !page.Structure() || !page.Structure()->UseIrregular()) return false;
  FreqSpec undated;
  freq_spec_for_code(undated, kFreqUndatedCode, DatePair());
  return page.Redate(undated, false);
}

bool set_page_regular_frequency(workfile& page, int code, const vstring& start, const vstring& end, bool redate) {
  if (ErrorCode()) return false;
  FreqSpec probe;
  if (code == 150 || !freq_spec_for_code(probe, code, DatePair())) {
    SetError(kErrInvalidRestructureFreq);
    return false;
  }
  const int current = page.FrequencyCode();
  const bool structured = page.Structure()->UseIrregular();
  if ((current == kFreqDaily5 && code == kFreqDaily7) || (current == kFreqDaily7 && code == kFreqDaily5)) {
    // Such a change keeps each observation's calendar date: it restructures by the page's own
    // dates, which the identifier restructure provides.
    SetErrorText(kErrNamedMessage,
                 vstring("Changing between 5-day and 7-day daily frequencies is not available in this version of "
                         "Tabrix"),
                 vstring());
    return false;
  }
  if (code == current && !redate && !structured)
    return resize_page_by_dates(page, start, is_last_mark(end) ? page.ObsText(page.ObsCount() - 1) : end, true) ||
           ErrorCode() == 0;
  if (starts_with_at(start)) {
    SetError(kErrAbsoluteStartRequired);
    return false;
  }
  const DatePair first = parse_date_text(probe, start, true, CurrentDateSettings().dateOrder);
  if (ErrorCode()) return false;
  FreqSpec spec;
  freq_spec_for_code(spec, code, first);
  int count = page.ObsCount();
  if (!is_last_mark(end)) {
    const DatePair last = parse_date_text(spec, end, false, CurrentDateSettings().dateOrder);
    if (ErrorCode()) return false;
    count = freq_period_of(spec, last, false, nullptr) + 1;
    if (count < 1) {
      SetErrorText(kErrIllegalSample, start + " " + end, vstring());
      return false;
    }
  }
  if (!page.Redate(spec, false)) return false;
  if (count != page.ObsCount()) return resize_page(page, 0, count) == 1;
  return true;
}
