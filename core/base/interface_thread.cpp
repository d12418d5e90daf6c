/*
 * Prepares the calling thread as the interface thread: marks its context, points the global error
 * state at its own, then initialises the common library.
 */
#include "core/base/interface_thread.h"

#include "core/base/error_state.h"
#include "core/base/scratch_strings.h"
#include "core/base/tabrixcommon_callback.h"
#include "platform/ui/break_source.h"

void StartInterfaceThread() {
  ThreadContext& ctx = CurrentThreadContext();
  ctx.isInterfaceThread = 1;
  scratch_text();
  MainErrorState = &CurrentErrorState();
  tabrixcommon_initialize(&tabrixcommonCallback);
}

void StartConsoleInterfaceThread() {
  StartInterfaceThread();
  InstallConsoleBreakSource();
}
