/*
 * Prepares the calling thread as the interface thread, so it must run on that thread itself: the
 * context it marks is thread-local.
 */
#include "core/errors/interface_thread.h"

#include "core/errors/error_state.h"
#include "core/errors/scratch_strings.h"
#include "core/errors/tabrixcommon_callback.h"

void start_interface_thread() {
  ThreadContext& ctx = CurrentThreadContext();
  ctx.isInterfaceThread = 1;
  scratch_text();
  MainErrorState = &CurrentErrorState();
  tabrixcommon_initialize(&tabrixcommonCallback);
}
