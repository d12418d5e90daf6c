#pragma once
// The per-thread record of the main program: error state, scratch strings, random generator.
#include <cstdint>

class vstring;
class RndGen;
struct ErrorState;

struct ThreadContext {
  RndGen* randomGenerator = nullptr;  // not owned: the generator pool owns it
  ErrorState* errorState = nullptr;   // owned
  int32_t scratchCapacity = 131040;   // usable size of scratchText
  int32_t isInterfaceThread = 0;      // 1 on the main (user-interface) thread only
  char* scratchText = nullptr;        // scratchCapacity + 8 bytes, allocated on first use
  int32_t scratchIndex = 0;           // position in scratchRing
  vstring* scratchRing = nullptr;     // 96 strings, one allocation
};

// The calling thread's context (created empty on first use).
ThreadContext& CurrentThreadContext();
