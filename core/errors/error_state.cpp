/*
 * Keeps the error state and scratch storage of each thread in a thread-local context, created on
 * demand and freed when the thread ends. Setting and clearing go through the calling thread's
 * ErrorState and leave a sticky code alone; only RestoreError overwrites it. Other modules attach
 * their own per-thread data through hooks, which ThreadContextInit and ThreadContextFree run.
 */
#include "core/errors/error_state.h"

#include <bit>

#include "core/errors/error_codes.h"
#include "core/errors/tabrixcommon_callback.h"

namespace {

thread_local ThreadContext tls_context;

struct ContextHooks {
  ThreadContextInitHook init;
  ThreadContextFreeHook release;
};
constexpr int kMaxHooks = 8;
ContextHooks hooks[kMaxHooks];
std::atomic<int> hook_count{0};

// Frees a thread's context when the thread ends without having done so.
struct ContextReaper {
  ~ContextReaper() { ThreadContextFree(); }
};
thread_local ContextReaper reaper;

// Using the thread_local object here is what sets it up on this thread, and so gets its destructor
// run at thread end.
void touch_reaper() { (void)&reaper; }

// The main thread's ErrorState exists before main runs, and the common library is served by
// the program from the start.
struct StartUp {
  StartUp() {
    CurrentErrorState();
    tabrixcommon_initialize(&tabrixcommonCallback);
  }
} start_up;

void clear_state(ErrorState& e) {
  e.code = 0;
  e.name = "";
  e.detail = "";
}

}  // namespace

ErrorState* MainErrorState = nullptr;
std::atomic<int32_t> ParallelRegionCount{0};
std::mutex ParallelLock;
std::atomic<ErrorState*> WorkerErrorStates[kWorkerSlots];

ThreadContext& CurrentThreadContext() { return tls_context; }

// Creates only the ErrorState; the scratch ring and the hooks wait for ThreadContextInit.
ErrorState& CurrentErrorState() {
  ThreadContext& ctx = tls_context;
  if (!ctx.errorState) {
    touch_reaper();
    ctx.errorState = new ErrorState();
  }
  return *ctx.errorState;
}

void register_thread_context_hooks(ThreadContextInitHook init, ThreadContextFreeHook release) {
  const int i = hook_count.load();
  if (i >= kMaxHooks) return;
  // The pair is stored before the count is raised, so a thread that reads the new count finds it
  // filled in.
  hooks[i] = {init, release};
  hook_count.store(i + 1);
}

// A repeated call keeps the existing ring and ErrorState but runs the init hooks again.
void ThreadContextInit(bool withAllocator, int32_t allocatorBytes) {
  ThreadContext& ctx = tls_context;
  touch_reaper();
  if (!ctx.scratchRing) ctx.scratchRing = new vstring[96];
  if (!ctx.errorState) ctx.errorState = new ErrorState();
  if (allocatorBytes <= 0) allocatorBytes = 262144;
  const int n = hook_count.load();
  for (int i = 0; i < n; ++i)
    if (hooks[i].init) hooks[i].init(withAllocator, allocatorBytes);
  ctx.hasTempAllocator = withAllocator ? 1 : 0;
}

void ThreadContextFree() {
  ThreadContext& ctx = tls_context;
  const int n = hook_count.load();
  // Release hooks run first, while the thread's error state and scratch storage still exist.
  for (int i = 0; i < n; ++i)
    if (hooks[i].release) hooks[i].release();
  delete[] ctx.scratchRing;
  // Pointers are nulled because the reaper may call this function again after an explicit free.
  ctx.scratchRing = nullptr;
  ctx.scratchIndex = 0;
  delete[] ctx.scratchText;
  ctx.scratchText = nullptr;
  // The grown size goes with its buffer; the next scratch_text call allocates by this value.
  ctx.scratchCapacity = 131040;
  if (MainErrorState == ctx.errorState) MainErrorState = nullptr;
  delete ctx.errorState;
  ctx.errorState = nullptr;
  ctx.hasTempAllocator = 0;
}

ThreadContextScope::ThreadContextScope(bool withAllocator) {
  // Only the scope that finds no ErrorState initialises and later frees, so a nested scope leaves
  // the outer context alone.
  if (!tls_context.errorState) {
    ThreadContextInit(withAllocator);
    owns_ = true;
  }
}

ThreadContextScope::~ThreadContextScope() {
  if (owns_) ThreadContextFree();
}

vstring& ErrorLineText() {
  static vstring text;
  return text;
}

void SetError(int32_t code) {
  ErrorState& e = CurrentErrorState();
  if (e.code == kErrSticky) return;
  // A later error replaces a pending one, texts included.
  e.code = code;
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

int32_t SetErrorFromNA(double value) {
  ErrorState& e = CurrentErrorState();
  // The low word of the double carries the code: low word 0x00000044 sets 68, while 1.0 has low
  // word 0 and leaves the code at 0.
  const uint32_t low = static_cast<uint32_t>(std::bit_cast<uint64_t>(value));
  if (e.code == 0 && low != 0xFFFFFFFFu) e.code = static_cast<int32_t>(low);
  return e.code;
}

int32_t ErrorCode() { return CurrentErrorState().code; }

void ClearError() {
  ErrorState& e = CurrentErrorState();
  if (e.code == kErrSticky) return;
  clear_state(e);
  ErrorLineText() = "";
}

void ClearReportedError() {
  ErrorState& e = CurrentErrorState();
  if (e.code == kErrSticky) return;
  clear_state(e);
  // The line text is one static shared by all threads, so a worker clearing its own error must not
  // wipe it.
  if (tls_context.isInterfaceThread) ErrorLineText() = "";
}

void ClearErrorUnlessBreak() {
  const int32_t c = ErrorCode();
  if (c != 0 && c != kErrUserBreak) ClearError();
}

void AddErrorContext(const vstring& text) {
  ErrorState& e = CurrentErrorState();
  if (e.code == 0) return;
  if (e.detail.isNull()) e.detail = text;
  else e.detail = e.detail + " " + text;
}

void AddErrorContext(const char* text) { AddErrorContext(vstring(text)); }

void AddErrorContextIn(const vstring& name) { AddErrorContext("in \"" + name + "\""); }

void SaveError(ErrorState& out) {
  // A sticky code is copied too, but stays pending because ClearError ignores it.
  out = CurrentErrorState();
  ClearError();
}

void RestoreError(const ErrorState& saved) {
  CurrentErrorState() = saved;
}
