#pragma once
// Facts of this process that the program shows or measures.
#include <cstdint>

// The process id.
long process_id();
// The CPU time spent in user mode so far, in microseconds (0 when the system cannot say).
int64_t user_cpu_microseconds();
