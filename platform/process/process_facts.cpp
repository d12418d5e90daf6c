/*
 * Asks the system for the process id and user CPU time; 2 s and 500 µs give 2000500.
 */
#include "platform/process/process_facts.h"

#include <sys/resource.h>
#include <unistd.h>

long process_id() { return static_cast<long>(getpid()); }

int64_t user_cpu_microseconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<int64_t>(usage.ru_utime.tv_sec) * 1000000 + usage.ru_utime.tv_usec;
}
