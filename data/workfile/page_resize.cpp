/*
 * Changes the range of a regular page, with the range given as observation numbers or as two
 * texts. The text versions turn both ends into period numbers on the page's own grid, where 0 is
 * the current first observation and negative numbers lie before it, and then hand a first
 * observation and a count to resize_page. That function does the reframing and recalculates the
 * page. Pages structured by identifiers are refused at each entry, because period numbers and
 * observation numbers do not match there.
 */
#include "data/workfile/page_resize.h"

#include <algorithm>
#include <string>

#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/freq_spec.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/page.h"
#include "data/workfile/page_recalculation.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/update_batch.h"
#include "data/workfile/workbook.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;

namespace {

// Trims blanks and then removes one surrounding pair of quotes; a quote on one side only is left
// in the text.
vstring unquoted(const vstring& text) {
  std::string t = trim_spaces_and_tabs(text.str());
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  return vstring(t);
}

// The period of the page grid that a date text names (its start, or with last its end).
bool period_of_text(workfile& page, const vstring& text, bool last, int& period) {
  // The error state, not the parser's result, tells whether the text was a date, so callers must
  // come here without a pending error.
  const FreqSpec& freq = page.Frequency();
  const DatePair date = parse_date_text(freq, unquoted(text), !last, CurrentDateSettings().dateOrder);
  if (ErrorCode()) return false;
  period = freq_period_of(freq, date, false, nullptr);
  return true;
}

}  // namespace

vstring resize_question(int ins, int rem) {
  std::string q = "Resize involves ";
  if (ins > 0) q += "inserting " + std::to_string(ins);
  if (ins > 0 && rem > 0) q += " and ";
  if (rem > 0) q += "removing " + std::to_string(rem);
  q += " observations.\n\nContinue ?";
  return vstring(q);
}

int resize_page(workfile& page, int first, int count) {
  if (ErrorCode()) return 0;
  if (count < 0 || count > kMaxPageObservations) {
    SetError(kErrTooManyObservations);
    return 0;
  }
  if (page.Structure() && page.Structure()->UseIrregular()) {
    SetError(kErrNeedsRegular);
    return 0;
  }
  {
    UpdateBatch batch;
    if (!page.Reframe(first, count)) return 0;
    update_all_page(page);
  }
  // This test runs after the local batch has gone out of scope, so it sees an enclosing batch
  // only. While such a batch is open but not yet running, the workbook is not marked here.
  if (page.Workbook() && (!update_batch_is_active() || update_batch_running())) page.Workbook()->SetModified(true);
  return ErrorCode() ? 0 : 1;
}

int resize_page_by_dates(workfile& page, const vstring& startText, const vstring& endText, bool ask) {
  if (ErrorCode()) return 0;
  if (page.Structure() && page.Structure()->UseIrregular()) {
    SetError(kErrNeedsRegular);
    return 0;
  }
  int s = 0, e = 0;
  if (!period_of_text(page, startText, false, s) || !period_of_text(page, endText, true, e)) return 0;
  if (e < s) {
    // An end before the start describes no observations at all: the page is not emptied.
    SetErrorText(kErrIllegalSample, unquoted(startText) + " " + unquoted(endText), vstring());
    return 0;
  }
  const int n = page.ObsCount();
  // For 10 observations and a new range from -2 to 7, ins is 2 and rem is 2. The count stays 10
  // although the page moves, which is why the test below looks at ins and rem and not at the
  // count.
  const int ins = std::max(0, -s) + std::max(0, e + 1 - n);
  const int rem = std::max(0, s) + std::max(0, n - e - 1);
  if (ins == 0 && rem == 0) return 0;
  ObjectEnvironment& env = object_environment();
  if (ask && env.MayAsk() && env.AskYesNo(resize_question(ins, rem)) != 6) return 0;
  return resize_page(page, s, e - s + 1);
}

int resize_page_by_sample(workfile& page, const vstring& startText, const vstring& endText) {
  if (ErrorCode()) return 0;
  if (page.Structure() && page.Structure()->UseIrregular()) {
    SetError(kErrNeedsRegular);
    return 0;
  }
  int first = 0, last = 0;
  if (!period_of_text(page, startText, false, first) || !period_of_text(page, endText, true, last)) return 0;
  const int n = page.ObsCount();
  // Takes the union of both ranges: with 10 observations, a sample from 3 to 14 gives 0 to 14,
  // hence 15 observations, while one from 3 to 6 changes nothing.
  first = std::min(first, 0);
  last = std::max(last, n - 1);
  if (last - first + 1 <= n) return 0;
  return resize_page(page, first, last - first + 1);
}
