/*
 * Gives each thread its own pending error, allocated when first asked for, even by ErrorCode.
 * Writers test for the sticky code first, so it outlives later errors and clears.
 */
#include "core/base/error_state.h"

namespace {
thread_local ThreadContext tls_context;
}

ThreadContext& CurrentThreadContext() { return tls_context; }

ErrorState& CurrentErrorState() {
  ThreadContext& ctx = tls_context;
  if (!ctx.errorState) ctx.errorState = new ErrorState();
  return *ctx.errorState;
}

void SetError(int32_t code) {
  ErrorState& e = CurrentErrorState();
  if (e.code == kErrSticky) return;
  e.code = code;
  // Emptied so that an earlier error's texts do not appear beside the new code.
  e.name = "";
  e.detail = "";
}

void SetErrorText(int32_t code, const vstring& name, const vstring& detail) {
  ErrorState& e = CurrentErrorState();
  if (e.code == kErrSticky) return;
  e.code = code;
  e.name = name;
  e.detail = detail;
}

int32_t ErrorCode() { return CurrentErrorState().code; }

void ClearError() {
  ErrorState& e = CurrentErrorState();
  if (e.code == kErrSticky) return;
  e.code = 0;
  e.name = "";
  e.detail = "";
}
