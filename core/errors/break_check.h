#pragma once
// The user break: long loops on the interface thread call CheckBreak, which lets the UI host
// handle pending events and turns a break request into error code 1.
#include <cstdint>

// Process-wide break state, written on the interface thread.
extern int32_t PumpGuard;         // 1 while CheckBreak polls the host
extern int32_t BreakSkipCount;    // while positive, CheckBreak only counts it down
extern int32_t BreakDeferDepth;   // > 0 inside sections that must not stop half-way
extern int32_t BreakPending;      // a break arrived inside such a section

// Polls the UI host for a break on the interface thread and returns the pending code; 0 at once on
// other threads, while already polling, or while BreakSkipCount is counted down. allowed is
// the one host event the caller wants delivered meanwhile (0: none).
int32_t CheckBreak(int32_t allowed = 0);

// What a break request does: code 1 (also into the idle slots of running parallel workers), or
// BreakPending inside a deferred section; nothing while an error is pending.
void raise_user_break();

// Ends a deferred section: lowers BreakDeferDepth and, when it reaches 0 with a break pending,
// sets code 1 unless an error is pending.
void BreakDeferEnd();

// A deferred section as a scope.
class BreakDeferScope {
public:
  BreakDeferScope() { ++BreakDeferDepth; }
  ~BreakDeferScope() { BreakDeferEnd(); }
  BreakDeferScope(const BreakDeferScope&) = delete;
  BreakDeferScope& operator=(const BreakDeferScope&) = delete;
};
