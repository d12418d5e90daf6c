/*
 * Sends an optimiser outcome, a status and an iteration count, through a workfile kept in memory
 * and reads it back. Writing fills an ObjEntry, and that entry together with the same file is what
 * reading needs. The record can be read through a diskBuffer and ReadOptOutcome, or by
 * TransferObject, which builds a whole object. The shared error state must be clear before a
 * write, since a pending error suppresses it.
 */
#include "estimation/optim/opt_outcome_record.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/io_specification.h"
#include "core/objects/object_transfer.h"
#include "core/objects/workio_file.h"

namespace {

TEST(OptOutcomeRecordTest, StatusAndIterationsSurviveTheRecord) {
  ClearError();
  auto stream = std::make_shared<MemoryByteStream>();
  workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  ObjEntry entry;
  WriteOptOutcome(OptOutcome{kOptIterationLimit, 500}, file, entry);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(entry.type, kRecordOptOutcome);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, file));
  const OptOutcome back = ReadOptOutcome(in);
  EXPECT_EQ(back.status, kOptIterationLimit);
  EXPECT_EQ(back.niter, 500);
}

TEST(OptOutcomeRecordTest, NothingIsWrittenWhileAnErrorIsPending) {
  auto stream = std::make_shared<MemoryByteStream>();
  workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  ObjEntry entry;
  // An arbitrary marker: if it is still there afterwards, the write was skipped and the entry not
  // touched.
  entry.type = 7;
  SetError(704);
  WriteOptOutcome(OptOutcome{0, 3}, file, entry);
  EXPECT_EQ(entry.type, 7);
  ClearError();
}

TEST(OptOutcomeRecordTest, TheWorkfileReaderBuildsTheOutcomeObject) {
  ClearError();
  // Must come before TransferObject, so that the workfile reader knows how to build an object for
  // this record type.
  register_opt_outcome_record();
  auto stream = std::make_shared<MemoryByteStream>();
  workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  ObjEntry entry;
  OptOutcomeObject written(OptOutcome{kOptNonZeroGradient, 17});
  written.Write(file, entry);
  ASSERT_EQ(ErrorCode(), 0);
  // The returned pointer is owned here and released at the end of the test.
  std::unique_ptr<object> back(file.TransferObject(entry, nullptr, false));
  ASSERT_EQ(ErrorCode(), 0);
  // The cast gives null if the reader built another type, so the assertion has to precede the
  // dereferences below.
  auto* outcome = dynamic_cast<OptOutcomeObject*>(back.get());
  ASSERT_NE(outcome, nullptr);
  EXPECT_EQ(outcome->RecordType(), kRecordOptOutcome);
  EXPECT_EQ(outcome->Outcome().status, kOptNonZeroGradient);
  EXPECT_EQ(outcome->Outcome().niter, 17);
}

}  // namespace
