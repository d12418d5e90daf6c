/*
 * Gives a page new dates, either from a frequency and a start date or from identifier series. The
 * frequency path redates the observations in place and then adjusts their number at the end of the
 * page. The identifier path resolves the date specification, checks the identifiers, settles the
 * frequency, fits the range, builds the structure and recalculates, and each step relies on the
 * results of the one before. A date series made on the way belongs to this path until the
 * structure stands, so its failures have to remove it again. Switching between the two daily
 * frequencies goes through the identifier path, using the page's own dates.
 */
#include "data/workfile/page_restructure.h"

#include <cctype>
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
#include "data/workfile/page_resize.h"
#include "data/workfile/page_restructure_checks.h"
#include "data/workfile/page_restructure_range.h"
#include "data/workfile/page_structure.h"
#include "platform/ui/ui_host.h"

namespace {

constexpr int kFreqDaily5 = 18;
constexpr int kFreqDaily7 = 19;

// Leading blanks and quotes are skipped, and a text with nothing else in it counts as a mark too.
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

std::string upper_trimmed(const vstring& text) {
  vstring t(text);
  t.trim();
  t.upr();
  return t.str();
}

// Searching backwards from position 0 can match only at the start, which makes this a plain prefix
// test.
bool begins(const std::string& text, const char* word) { return text.rfind(word, 0) == 0; }

// Deletes a series made for the restructure, keeping any pending error.
void drop_series(workfile& page, const vstring& name) {
  ErrorHolder keep;
  page.DeleteObject(name, 0, false);
  ClearError();
}

}  // namespace

bool set_page_undated(workfile& page) {
  if (ErrorCode()) return false;
  FreqSpec undated;
  freq_spec_for_code(undated, kFreqUndatedCode, DatePair());
  return page.Redate(undated, true);
}

bool remove_page_ids(workfile& page) {
  // False also means that there was nothing to remove, so a caller that wants to know about
  // failure has to look at the error state.
  if (ErrorCode() || !page.Structure() || !page.Structure()->UseIrregular()) return false;
  FreqSpec undated;
  freq_spec_for_code(undated, kFreqUndatedCode, DatePair());
  return page.Redate(undated, false);
}

bool set_page_regular_frequency(workfile& page, int code, const vstring& start, const vstring& end, bool redate) {
  if (ErrorCode()) return false;
  // The probe has no start date yet. It serves to validate the code and to read the start text,
  // after which the real specification is anchored at that date.
  FreqSpec probe;
  if (code == 150 || !freq_spec_for_code(probe, code, DatePair())) {
    SetError(kErrInvalidRestructureFreq);
    return false;
  }
  const int current = page.FrequencyCode();
  const bool structured = page.Structure()->UseIrregular();
  if ((current == kFreqDaily5 && code == kFreqDaily7) || (current == kFreqDaily7 && code == kFreqDaily5)) {
    // Observations keep their calendar dates: the page is restructured by its own dates, every
    // period of the new frequency between start and end getting an observation.
    FreqSpec spec;
    freq_spec_for_code(spec, code, DatePair());
    IdRestructureRequest request;
    request.dateIds = "@DATE";
    request.start = starts_with_at(start) || start.isNull() ? vstring("@FIRST") : start;
    request.end = end;
    request.freq = &spec;
    request.fillMiddle = request.balanceStart = request.balanceEnd = true;
    request.notRegular = false;
    return restructure_page_by_ids(page, request);
  }
  // The range function takes dates only, so an end mark is replaced by the text of the last
  // observation. It returns 0 also when nothing changed or the user declined, and that counts as
  // success here as long as no error is set.
  if (code == current && !redate && !structured)
    return resize_page_by_dates(page, start, is_last_mark(end) ? page.ObsText(page.ObsCount() - 1) : end, true) ||
           ErrorCode() == 0;
  // The page is about to get new dates, so a mark that refers to its present ones cannot serve as
  // the start.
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
    // Periods count from the new start, beginning with 0: monthly from January to December of one
    // year ends in period 11, which makes 12 observations.
    count = freq_period_of(spec, last, false, nullptr) + 1;
    if (count < 1) {
      SetErrorText(kErrIllegalSample, start + " " + end, vstring());
      return false;
    }
  }
  // Redating keeps the present number of observations; the resize then starts at observation 0, so
  // it adds or cuts at the end and the values stay with their new dates.
  if (!page.Redate(spec, false)) return false;
  if (count != page.ObsCount()) return resize_page(page, 0, count) == 1;
  return true;
}

bool restructure_page_by_ids(workfile& page, const IdRestructureRequest& request) {
  if (ErrorCode()) return false;
  std::string start = upper_trimmed(request.start), end = upper_trimmed(request.end);
  if (start.empty()) start = "@FIRST";
  if (end.empty()) end = "@LAST";
  // Balancing makes the range common to all cross-sections while the offset survives: "@FIRST+2"
  // becomes "@FIRSTALL+2", and below "@LAST-1" becomes "@LASTALL-1".
  if (request.balanceStart && begins(start, "@FIRST") && !begins(start, "@FIRSTALL"))
    start = "@FIRSTALL" + start.substr(6);
  if (request.balanceEnd && begins(end, "@LAST") && !begins(end, "@LASTALL")) end = "@LASTALL" + end.substr(5);
  // Points relative to each cross-section's own ends may add periods before or after it.
  auto per_section = [](const std::string& t) {
    // The longer words start with the shorter ones, so "@FIRSTALL" and "@LASTALL" have to be
    // excluded explicitly.
    return (begins(t, "@FIRST") && !begins(t, "@FIRSTALL")) || (begins(t, "@LAST") && !begins(t, "@LASTALL"));
  };
  RangeFlags flags;
  flags.fillMiddle = request.fillMiddle;
  flags.extendStart = request.balanceStart || per_section(start);
  flags.extendEnd = request.balanceEnd || per_section(end);
  flags.notRegular = request.notRegular;

  const bool ownDates = upper_trimmed(request.dateIds) == "@DATE";
  vstring dateName(upper_trimmed(request.dateIds));
  bool created = false;
  if (!dateName.isNull() && !resolve_date_spec(page, dateName, created)) return false;
  // The name is kept separately because it decides about deletion: a date series that the user
  // supplied must never be dropped.
  const vstring createdName = created ? dateName : vstring();
  // From here on, failures have to leave through this function, or a date series made above would
  // stay behind in the page.
  auto fail = [&]() {
    if (created) drop_series(page, createdName);
    return false;
  };
  IdCheckOptions options;
  options.ask = request.ask;
  options.dropNA = request.dropNA;
  options.dropBad = request.dropBad;
  options.createId = request.createId;
  CheckedIds ids;
  // The order matters: the first check may delete observations, and the second sizes its codes and
  // its order by the number that remains.
  if (!check_id_series(page, vstring(upper_trimmed(request.crossIds)), dateName, options, ids) ||
      !check_panel_ids(page, options, ids))
    return fail();
  FreqSpec freq;
  if (request.freq) freq = *request.freq;
  if (ids.dated && !check_date_frequency(page, ids, freq, request.ask)) return fail();
  // The check above fills an empty frequency by detection but may also leave it empty; the page is
  // then structured without a frequency.
  const bool withFreq = ids.dated && !freq.IsEmpty() && freq.GetCode(nullptr) != kFreqCodeNone;
  if (!resize_by_ids(page, ids, withFreq ? &freq : nullptr, vstring(start), vstring(end), flags, request.ask))
    return fail();
  if (!page.StructureByIds(ids.ids, ids.dated, withFreq ? &freq : nullptr)) {
    {
      // Removing the identifiers does nothing while an error is pending, so the error that caused
      // the failure is set aside for the cleanup.
      ErrorHolder keep;
      remove_page_ids(page);
    }
    return fail();
  }
  WFStructure* structure = page.Structure();
  if (withFreq && structure->IsRegularDated()) {
    if (!answer_without_asking() && request.ask && !ownDates)
      message_box(kMsgOk, "Date series has no duplicates or gaps.\n\nConverting to regular frequency.", 1, 0, -1, 0,
                  nullptr);
    // Held as a copy, so that redating the page cannot change the argument it is working from.
    const FreqSpec regular = structure->Frequency();
    if (!page.Redate(regular, false)) return fail();
    // A regular page carries its dates itself. In the other case the created series stays, since
    // it is one of the structure's identifiers.
    if (created) drop_series(page, createdName);
  }
  update_all_page(page);
  page.MarkChanged();
  return ErrorCode() == 0;
}

bool restructure_page_by_ids(workfile& page, const vstring& crossIds, const vstring& dateIds, const FreqSpec* freq) {
  IdRestructureRequest request;
  request.crossIds = crossIds;
  request.dateIds = dateIds;
  request.freq = freq;
  request.ask = false;
  return restructure_page_by_ids(page, request);
}
