/*
 * Cuts a page down to the observations of a sample. Identifiers are collected while the page still
 * has its structure; the page is then made undated, sorted so that the kept observations lead,
 * shortened, and structured again by the identifiers that still vary. A sample that keeps
 * everything, or a declined question, ends the work before anything changes.
 */
#include "data/workfile/page_contract.h"

#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/page.h"
#include "data/workfile/page_copy_support.h"
#include "data/workfile/page_operations.h"
#include "data/workfile/page_recalculation.h"
#include "data/workfile/page_resize.h"
#include "data/workfile/page_restructure.h"
#include "data/workfile/page_restructure_checks.h"
#include "platform/ui/ui_host.h"

bool contract_page(workfile& page, const vstring& sampleText) {
  if (ErrorCode()) return false;
  vstring text(sampleText);
  text.trim();
  if (text.isNull()) text = page.CurrentSample()->Spec();
  std::vector<int> kept;
  if (!sample_observations(page, text, kept)) return false;
  const int n = page.ObsCount();
  const int k = static_cast<int>(kept.size());
  if (k == n) return false;
  if (k <= 0) {
    SetError(kErrNoObservationsLeft);
    return false;
  }
  if (!answer_without_asking() &&
      object_environment().AskYesNo(vstring("Contraction will drop " + std::to_string(n - k) +
                                            " observations from the workfile.\n\nContinue?")) != kAnswerYes)
    return false;
  const PageIdentifiers ids = page_identifiers(page, true);
  if (!set_page_undated(page)) return false;
  // The cut removes the end of the page, so dropped observations go last. With n = 5 and 1 and 3
  // kept, the order is 1, 3, 0, 2, 4, and k = 2 leaves old 1 and 3.
  std::vector<int> order = kept;
  std::vector<char> keep(static_cast<size_t>(n), 0);
  for (int i : kept) keep[i] = 1;
  for (int i = 0; i < n; ++i)
    if (!keep[i]) order.push_back(i);
  if (!sort_page(page, order, false) || resize_page(page, 0, k) != 1) return false;
  vstring cross, date;
  varying_identifiers(page, ids, cross, date);
  // Returns the restructuring's own result; the lines below serve a page that stays undated.
  if (!cross.isNull() || !date.isNull()) return restructure_page_by_ids(page, cross, date, nullptr);
  update_all_page(page);
  page.MarkChanged();
  return ErrorCode() == 0;
}
