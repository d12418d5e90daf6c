/*
 * Unwinds the block and call stacks of the execution handler and tests numeric FOR loops. Both
 * Clear methods and destructors go through Pop, which releases what the innermost entry holds.
 * Popping a call also puts back the sample a LOCAL SMPL changed.
 */
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/control_flow.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

void FlowStack::Pop() {
  if (entries_.empty()) return;
  object_ref_release(entries_.back().control);
  entries_.pop_back();
}

void restore_local_sample(CallRecord& call) {
  workfile* page = call.samplePage;
  // Forgetting the page first makes a second restore do nothing, as when the call returns after
  // GLOBAL SMPL.
  call.samplePage = nullptr;
  if (!page || !page_is_alive(page) || !page->CurrentSample()) return;
  // The saved text described observations of this page a moment ago: it applies again.
  ErrorState pending;
  // The pending error is set aside so that Set starts without one, then put back, so unwinding a
  // failed call keeps its error.
  SaveError(pending);
  ClearError();
  page->CurrentSample()->Set(vstring(call.savedSample), 0, true);
  RestoreError(pending);
}

void CallStack::Pop() {
  if (records_.empty()) return;
  // The record leaves the stack before its cleanup, so Top already gives the caller while samples
  // are restored and objects freed.
  std::unique_ptr<CallRecord> record = std::move(records_.back());
  records_.pop_back();
  restore_local_sample(*record);
  for (ObjectRef& value : record->arguments) object_ref_release(value);
  for (nobject* obj : record->localObjects) delete obj;
}

bool numeric_for_done(double value, double limit, double step) {
  if (IsNA(value) || IsNA(limit) || IsNA(step) || std::isnan(value) || std::isnan(limit) || std::isnan(step)) {
    SetErrorText(kErrIllegalLoopCounter, vstring(), vstring("- the loop value, limit or step is NA"));
    return true;
  }
  // With step 1 and limit 10 the value 10 still runs and 11 ends the loop; with step -1 and limit
  // 1, 0 ends it.
  return step > 0 ? value > limit : value < limit;
}
