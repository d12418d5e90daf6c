/*
 * Renames one object of a page, and rearranges the observations of a whole page by a permutation.
 * The sort checks the permutation completely before it changes anything, then drops the date
 * structure where there is one, then moves the values object by object. Samples are reapplied
 * last, since they have to be evaluated against data that is already in its new place. Errors
 * travel through the shared error state, so both functions do nothing when one is already pending.
 */
#include "data/workfile/page_operations.h"

#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"

bool rename_page_object(workfile& page, const vstring& oldName, const vstring& newName, bool report) {
  if (ErrorCode() || oldName == newName) return false;
  nobject* obj = page.FindObject(oldName, 0, report);
  if (!obj) return false;
  vstring name = newName;
  name.upr();  // names are stored upper-cased
  return obj->RenameIn(&page, name, true, true) && ErrorCode() == 0;
}

// With perm {2, 0, 1} the values 10, 20, 30 become 30, 10, 20.
bool sort_page(workfile& page, const std::vector<int>& perm, bool ask) {
  if (ErrorCode()) return false;
  const int n = page.ObsCount();
  // One mark per old observation: a length of n, indexes within 0 to n - 1 and no repeats together
  // prove that each old observation is used exactly once, so no value is lost or doubled.
  std::vector<char> seen(static_cast<size_t>(n), 0);
  bool valid = static_cast<int>(perm.size()) == n;
  for (int p : perm) {
    if (!valid) break;
    valid = p >= 0 && p < n && !seen[static_cast<size_t>(p)];
    if (valid) seen[static_cast<size_t>(p)] = 1;
  }
  if (!valid) {
    SetError(kErrSizeError);
    return false;
  }
  WFStructure* structure = page.Structure();
  if (!structure->IsUnstructured()) {
    ObjectEnvironment& env = object_environment();
    // Any answer but 6 stops here, before the structure or a value has been touched.
    if (ask && !env.ProgramRunning() &&
        env.AskYesNo(vstring("Only unstructured workfiles may be sorted. Continuing this sort will remove the current "
                             "workfile structure.\n\nDo you want to continue?")) != 6) {
      SetError(kErrSilent);
      return false;
    }
    FreqSpec undated;
    freq_spec_for_code(undated, kFreqUndatedCode, DatePair());
    structure->ResetRegular(undated, n);
    structure->SetUnstructuredFlag(true);
  }
  for (const auto& obj : page.Objects()) {
    if (ErrorCode()) break;
    if (obj.get() == page.ConstantSeries()) continue;
    // The alpha test has to come first: seriesAlpha derives from series, so the numeric branch
    // below would otherwise take it.
    if (auto* alpha = dynamic_cast<seriesAlpha*>(obj.get())) {
      // The texts are gathered completely before the first one is written, because perm may point
      // at a place that was already overwritten.
      std::vector<vstring> texts(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) texts[static_cast<size_t>(i)] = alpha->Get(perm[static_cast<size_t>(i)]);
      for (int i = 0; i < n; ++i) alpha->Set(i, texts[static_cast<size_t>(i)], false);
      alpha->MarkModified();
    } else if (auto* s = dynamic_cast<series*>(obj.get())) {
      double* values = s->MutableValues();
      if (!values) continue;
      const std::vector<double> old(values, values + n);
      for (int i = 0; i < n; ++i) values[i] = old[static_cast<size_t>(perm[static_cast<size_t>(i)])];
      s->MarkModified();
    }
  }
  // Samples follow the new order of the observations through their texts.
  for (const auto& obj : page.Objects())
    if (auto* smpl = dynamic_cast<sample*>(obj.get())) smpl->Reapply();
  page.CurrentSample()->Reapply();
  page.MarkChanged();
  return ErrorCode() == 0;
}
