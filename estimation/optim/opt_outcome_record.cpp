/*
 * Saves an optimisation status and iteration count under their field names and rebuilds them by
 * the same names, so both functions must change together.
 */
#include "estimation/optim/opt_outcome_record.h"

#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/object_transfer.h"
#include "core/objects/workio_file.h"

void WriteOptOutcome(const OptOutcome& outcome, workIOFile& file, ObjEntry& entry) {
  if (ErrorCode() != 0) return;
  diskBuffer buffer(file, kRecordOptOutcome, 8);
  buffer.PutInt(outcome.status, "status");
  buffer.PutInt(outcome.niter, "niter");
  if (ErrorCode() != 0) return;
  // The write fills a local entry, copied out after the error check, so a failed write cannot
  // leave the caller half a result.
  ObjEntry written;
  file.WriteEntry(&written, kRecordOptOutcome, &buffer, buffer.RecordSize(), nullptr, 0, 0, false);
  if (ErrorCode() == 0) entry = written;
}

OptOutcome ReadOptOutcome(diskBuffer& buffer) {
  OptOutcome outcome;
  outcome.status = buffer.GetInt("status", 0);
  outcome.niter = buffer.GetInt("niter", 0);
  return outcome;
}

void register_opt_outcome_record() {
  register_record_reader(kRecordOptOutcome,
                         [](diskBuffer& buffer, workIOFile&, bool) -> object* { return new OptOutcomeObject(buffer); });
}
