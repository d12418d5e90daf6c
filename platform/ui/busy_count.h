#pragma once
// The process-wide busy count: database and file operations raise it while they run. While it
// is positive the command window executes nothing.
#include <atomic>

int busy_count();

// Raises the count for its lifetime; the count never drops below 0.
class BusyScope {
public:
  BusyScope();
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};
