/*
 * Recalculates a page in a fixed order: linked objects, then samples, then formulas through the
 * registered function, and finally the page's current sample.
 */
#include "data/workfile/page_recalculation.h"

#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/page.h"
#include "data/workfile/update_batch.h"

namespace {

PageRecalculator recalculator = nullptr;
int depth = 0;

}  // namespace

void set_page_recalculator(PageRecalculator r) { recalculator = r; }

int page_recalculation_depth() { return depth; }

void reapply_page_samples(workfile& page) {
  for (const auto& obj : page.Objects()) {
    auto* smpl = dynamic_cast<sample*>(obj.get());
    if (!smpl) continue;
    // Errors are dropped after each sample, so one bad specification neither stops the remaining
    // samples nor holds back the recalculator, which runs only without a pending error.
    smpl->Resync();
    ClearError();
  }
}

void update_all_page(workfile& page) {
  if (ErrorCode()) return;
  ++depth;
  {
    UpdateBatch batch;
    // Objects fed from outside first: the formulas below may read them.
    for (const auto& obj : page.Objects())
      if (obj->IsLinked()) update_batch_add(*obj);
    update_batch_run();
    reapply_page_samples(page);
    if (recalculator && !ErrorCode()) recalculator(page);
  }
  if (page.CurrentSample()) page.CurrentSample()->Reapply();
  --depth;
}
