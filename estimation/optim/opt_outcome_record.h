#pragma once
// The stored form of an optimisation outcome (workfile object type 143): "status" and "niter",
// both 4-byte integers. It is a stand-alone record; the workfile reader builds an
// OptOutcomeObject from it once `register_opt_outcome_record` has run.
#include "core/objects/object.h"
#include "estimation/optim/opt_status.h"

class workIOFile;
class ObjEntry;
class diskBuffer;

inline constexpr int kRecordOptOutcome = 143;

// Writes nothing while an error is pending; leaves the entry untouched when writing fails.
void WriteOptOutcome(const OptOutcome& outcome, workIOFile& file, ObjEntry& entry);
// A missing field reads as 0.
OptOutcome ReadOptOutcome(diskBuffer& buffer);

// The outcome as a persistent object, for the workfile reader and writer.
class OptOutcomeObject : public object {
public:
  explicit OptOutcomeObject(const OptOutcome& outcome) : outcome_(outcome) {}
  explicit OptOutcomeObject(diskBuffer& buffer) : outcome_(ReadOptOutcome(buffer)) {}

  void Write(workIOFile& file, ObjEntry& entry) override { WriteOptOutcome(outcome_, file, entry); }
  int RecordType() const override { return kRecordOptOutcome; }
  const OptOutcome& Outcome() const { return outcome_; }

private:
  OptOutcome outcome_;
};

// Registers the type-143 reader with the workfile object factory.
void register_opt_outcome_record();
