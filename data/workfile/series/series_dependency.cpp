// The sources a series reads besides its formula (its value map).
#include "core/objects/nobject.h"
#include "data/workfile/series/dependency_page.h"
#include "data/workfile/series/dependency_spec.h"
#include "data/workfile/series/series.h"

bool series::AttachSource(nobject& source, bool update) {
  dependencySpec* record = ensure_dependency_record(*this, page_);
  // A refused source ends the call before any update, so the series keeps its present values and
  // stamp.
  if (!record || !record->AddSource(source)) return false;
  if (update) record->Update(Stamp());
  return true;
}

void series::DetachSource(nobject& source, bool update) {
  dependencySpec* record = dependency_record(*this);
  if (!record) return;
  record->RemoveSource(source);
  // The update has to come before drop_empty_record, after which the record pointer must not be
  // used.
  if (update) record->Update(Stamp());
  drop_empty_record(*this);
}
