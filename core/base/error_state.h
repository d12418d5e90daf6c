#pragma once
// The error protocol: a failing step stores a code (and optionally a name and a detail text) in
// its thread's ErrorState and returns; every caller tests ErrorCode() after each step.
//
// Codes with a fixed role: 1 user break, 999 a failure already reported (never shown or counted),
// 3407 a cancel (cleared without message). Code 9191 is sticky: while it is pending, setting or
// clearing an error does nothing.
#include <cstdint>

#include "core/base/thread_context.h"
#include "platform/tabrixcommon/vstring.h"

inline constexpr int32_t kErrUserBreak = 1;
inline constexpr int32_t kErrSilent = 999;
inline constexpr int32_t kErrCancelled = 3407;
inline constexpr int32_t kErrSticky = 9191;

struct ErrorState {
  int32_t code = 0;
  vstring name;
  vstring detail;
};

// The calling thread's ErrorState, created on first use.
ErrorState& CurrentErrorState();

void SetError(int32_t code);
void SetErrorText(int32_t code, const vstring& name, const vstring& detail);
int32_t ErrorCode();
void ClearError();
