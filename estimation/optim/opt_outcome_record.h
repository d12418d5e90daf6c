#pragma once
// The stored form of an optimisation outcome (workfile object type 143): "status" and "niter",
// both 4-byte integers.
#include "estimation/optim/opt_status.h"

class workIOFile;
class ObjEntry;
class diskBuffer;

inline constexpr int kRecordOptOutcome = 143;

// Writes nothing while an error is pending; leaves the entry untouched when writing fails.
void WriteOptOutcome(const OptOutcome& outcome, workIOFile& file, ObjEntry& entry);
// A missing field reads as 0.
OptOutcome ReadOptOutcome(diskBuffer& buffer);
