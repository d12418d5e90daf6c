#pragma once
// The per-thread record of the main program: error state, scratch strings, random generator.
#include <cstdint>

class vstring;
#include "libs/common/random/random_generator_fwd.h"
struct ErrorState;

struct ThreadContext {
  RndGen* randomGenerator = nullptr;  // not owned: the generator pool owns it
  ErrorState* errorState = nullptr;   // owned
  int32_t scratchCapacity = 131040;   // usable size of scratchText
  int32_t isInterfaceThread = 0;      // 1 on the main (user-interface) thread only
  char* scratchText = nullptr;        // scratchCapacity + 8 bytes, allocated on first use
  int32_t scratchIndex = 0;           // position in scratchRing
  vstring* scratchRing = nullptr;     // 96 strings, one allocation
  int32_t isCommandThread = 0;        // 1 on a worker that runs commands for the interface
  int32_t hasTempAllocator = 0;       // the extensions' temporary allocator was created
};

// The calling thread's context (created empty on first use).
ThreadContext& CurrentThreadContext();

// Creates what the calling thread lacks: the scratch ring and the ErrorState; with
// withAllocator set the registered extensions also create their temporary allocator
// (allocatorBytes; 0 gives 262144).
void ThreadContextInit(bool withAllocator, int32_t allocatorBytes = 0);
// Frees the scratch ring, scratch text, ErrorState and the extensions' per-thread state.
void ThreadContextFree();

// Other subsystems keep per-thread state of their own (the matrix library's temporary
// allocator, the evaluator's buffers) and register how to create and free it. At most 8.
using ThreadContextInitHook = void (*)(bool withAllocator, int32_t allocatorBytes);
using ThreadContextFreeHook = void (*)();
void register_thread_context_hooks(ThreadContextInitHook init, ThreadContextFreeHook release);

// Opened by a worker thread's body: initialises the context when the thread has no ErrorState
// yet and then owns it, freeing it when the scope ends.
class ThreadContextScope {
public:
  explicit ThreadContextScope(bool withAllocator = true);
  ~ThreadContextScope();
  ThreadContextScope(const ThreadContextScope&) = delete;
  ThreadContextScope& operator=(const ThreadContextScope&) = delete;
  bool ownsContext() const { return owns_; }

private:
  bool owns_ = false;
};
