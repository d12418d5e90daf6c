/*
 * Turns a break request from the UI host into a pending error code that callers find on return.
 * Polling, raising and deferring share the counters below.
 */
#include "core/errors/break_check.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "platform/ui/ui_host.h"

int32_t PumpGuard = 0;
int32_t BreakSkipCount = 0;
int32_t BreakDeferDepth = 0;
int32_t BreakPending = 0;

void raise_user_break() {
  if (ErrorCode() != 0) return;
  if (BreakDeferDepth > 0) {
    BreakPending = 1;
    return;
  }
  SetError(kErrUserBreak);
  if (ParallelRegionCount.load() != 0) {
    for (auto& slot : WorkerErrorStates) {
      ErrorState* worker = slot.load();
      int32_t idle = 0;
      // The exchange succeeds only on code 0, so a worker's own error is not overwritten.
      if (worker) worker->code.compare_exchange_strong(idle, kErrUserBreak);
    }
  }
}

int32_t CheckBreak(int32_t allowed) {
  if (!CurrentThreadContext().isInterfaceThread || PumpGuard) return 0;
  if (BreakSkipCount > 0) {
    --BreakSkipCount;
    return 0;
  }
  const bool parallel = ParallelRegionCount.load() != 0;
  if (parallel) ParallelLock.lock();
  // Events handled during the poll may call CheckBreak again; the guard makes that call return 0
  // before it tries to lock ParallelLock twice.
  PumpGuard = 1;
  if (ui_host().PollBreak(allowed, in_program())) raise_user_break();
  PumpGuard = 0;
  if (parallel) ParallelLock.unlock();
  return ErrorCode();
}

void BreakDeferEnd() {
  if (BreakDeferDepth > 0) --BreakDeferDepth;
  if (BreakDeferDepth == 0 && BreakPending) {
    if (ErrorCode() == 0) SetError(kErrUserBreak);
    BreakPending = 0;
  }
}
