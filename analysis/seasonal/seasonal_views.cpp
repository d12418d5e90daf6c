/*
 * Carries out the seasonal adjustment command on a series, from checking the sample to recording
 * the command text. The hook registered at the end offers the option table for a numeric series
 * and the two codes it knows, and its run function passes the call to series_seasonal_adjust. That
 * function settles the sample, the output names and the method before seas_adjust does the
 * arithmetic. Dependents are notified and the command logged after the adjustment has succeeded.
 */
#include "analysis/seasonal/seasonal_views.h"

#include <cctype>
#include <memory>
#include <sstream>
#include <vector>

#include "analysis/seasonal/moving_average_seasonal.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_view_hooks.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "estimation/equation/equation.h"
#include "libs/common/text/text_helpers.h"
#include "output/tables/dense_table.h"

using tabrix::common::lower_ascii;
using tabrix::common::upper_ascii;

namespace {

constexpr int kSeasonalAdjustView = 11;
constexpr int kSeasonalAdjustProc = 202;
constexpr int kFreqQuarterly = 12;
constexpr int kFreqMonthly = 13;
// The option letters in the order the command text writes them back.
constexpr char kOptionLetters[] = "AMSHITQ";

// The moving average needs consecutive observations, so an excluded one between the first and the
// last counts as a break.
bool has_breaks(const sample& smpl) {
  for (int i = smpl.First(); i <= smpl.Last(); ++i)
    if (!smpl.IsIncluded(i)) return true;
  return false;
}

// The series of that name as a list member (created when missing), or null with the error set.
series* output_series(workfile& page, series_list& outputs, const std::string& name) {
  // The lookup comes before AddByName so that a name held by another type of object is reported as
  // a wrong type.
  nobject* existing = page.FindObject(vstring(name), 0, false);
  if (existing && existing->TypeCode() != kTypeSeriesObject) {
    SetErrorText(kErrWrongType, vstring(name), vstring());
    return nullptr;
  }
  const int index = outputs.AddByName(vstring(name), kTypeSeriesObject, true, 0);
  if (index < 0 || ErrorCode()) return nullptr;
  return outputs.GetMember(index);
}

}  // namespace

DenseTable* series_seasonal_adjust(series& s, const CommandOptions& options, const std::string& text,
                                   std::string* commandText) {
  if (ErrorCode()) return nullptr;
  workfile* page = s.Page();
  if (!page || !page->CurrentSample()) return nullptr;
  const sample& current = *page->CurrentSample();
  // seas_adjust takes a cycle of 12 for every code other than 12, so other frequencies have to be
  // turned away here.
  if (current.FreqCode() != kFreqQuarterly && current.FreqCode() != kFreqMonthly) {
    SetError(kErrNeedsQuarterlyOrMonthly);
    return nullptr;
  }
  if (current.Count() > 0 && has_breaks(current)) {
    SetError(kErrBreaksInSample);
    return nullptr;
  }
  // The trimming is done on a copy, which leaves the page's current sample as the user set it.
  sample working(current);
  series_list self(page);
  self.Add(&s, 0, s.GetName(), true, -1, false);
  working.AdjustForList(self, 0);
  if (ErrorCode()) return nullptr;
  // The second test is needed because a missing value inside the data becomes a gap only after the
  // sample has been adjusted to the series.
  if (working.Count() > 0 && has_breaks(working)) {
    SetError(kErrBreaksInSample);
    return nullptr;
  }

  std::istringstream words(text);
  std::string adjustedName, factorsName;
  // Extraction leaves a string empty when the text runs out, and the empty names then mean the
  // default name and no factor series.
  words >> adjustedName >> factorsName;
  const std::string sourceName = upper_ascii(s.GetName().str());
  // SALESDATA gives SALESDA + SA = SALESDASA; a shorter name is kept whole.
  if (adjustedName.empty()) adjustedName = sourceName.substr(0, 7) + "SA";
  // Upper case on all three names makes the comparisons below independent of how the user typed
  // them.
  adjustedName = upper_ascii(adjustedName);
  factorsName = upper_ascii(factorsName);

  // Only A and M act on the adjustment.
  bool set[sizeof kOptionLetters - 1] = {};
  // The array size includes the terminating null, so the bound k + 1 stops after the last letter.
  for (size_t k = 0; k + 1 < sizeof kOptionLetters; ++k) {
    const char letter[] = {static_cast<char>(std::tolower(kOptionLetters[k])), '\0'};
    set[k] = options.Has(letter);
  }
  // Index 0 is the letter A. Without it the ratio method applies, and it wins when both A and M
  // are given.
  const bool additive = set[0];

  // Tested before output_series runs, so a refused name creates no object.
  if (adjustedName == sourceName) {
    SetError(kErrSameDestination);
    return nullptr;
  }
  series_list outputs(page);
  series* adjusted = output_series(*page, outputs, adjustedName);
  if (!adjusted) return nullptr;
  series* factors = nullptr;
  if (!factorsName.empty()) {
    if (factorsName == adjustedName || factorsName == sourceName) {
      SetError(kErrSameDestination);
      return nullptr;
    }
    factors = output_series(*page, outputs, factorsName);
    if (!factors) return nullptr;
  }
  std::unique_ptr<DenseTable> table = seas_adjust(s, *adjusted, factors, additive, working);
  if (!table) return nullptr;

  // The command is rebuilt from the resolved names, so a defaulted output name appears in it
  // explicitly, as in "salesdata.seas(m) salesdasa".
  std::string command = lower_ascii(s.GetName().str()) + ".seas";
  std::string letters;
  for (size_t k = 0; k + 1 < sizeof kOptionLetters; ++k)
    if (set[k]) letters += std::string(letters.empty() ? "" : ",") + static_cast<char>(std::tolower(kOptionLetters[k]));
  if (!letters.empty()) command += "(" + letters + ")";
  command += " " + lower_ascii(adjustedName);
  if (!factorsName.empty()) command += " " + lower_ascii(factorsName);
  for (series* out : {adjusted, factors}) {
    if (!out) continue;
    out->MarkModified();
    if (ObjectHolder* holder = out->GetHolder()) holder->NotifyDependents(*out);
    out->LogCommand(vstring(command), working.Spec());
  }
  if (commandText) *commandText = command;
  // Ownership of the table passes to the caller through the raw pointer.
  return table.release();
}

namespace {

// A null result means the object or code does not belong here; run_seasonal_view relies on the
// same test before it casts.
const OptionTable* seasonal_view_options(const nobject& obj, int code) {
  const auto* s = dynamic_cast<const series*>(&obj);
  if (obj.TypeCode() != kTypeSeriesObject || !s || s->IsAlpha()) return nullptr;
  return code == kSeasonalAdjustProc || code == kSeasonalAdjustView ? &kSeasonalOptions : nullptr;
}

// handled is set before the adjustment runs, so a null result with handled true is a failed
// command, while handled left alone means the call was not for this hook.
object* run_seasonal_view(nobject& obj, int& code, const CommandOptions& options, const vstring& text, bool* handled) {
  if (!seasonal_view_options(obj, code)) return nullptr;
  auto* s = dynamic_cast<series*>(&obj);
  *handled = true;
  return series_seasonal_adjust(*s, options, text.str(), nullptr);
}

}  // namespace

void register_seasonal_views() {
  // The initialiser of a function-level static runs once, so repeated calls still register a
  // single hook.
  static const bool registered =
      (register_object_view_hook(ObjectViewHook{nullptr, seasonal_view_options, run_seasonal_view}), true);
  (void)registered;
}
