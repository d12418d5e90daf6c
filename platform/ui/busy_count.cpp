/*
 * Scopes raise one shared atomic counter, and the destructor's compare-exchange loop stops at
 * zero.
 */
#include "platform/ui/busy_count.h"

namespace {
std::atomic<int> count{0};
}

int busy_count() { return count.load(); }

BusyScope::BusyScope() { count.fetch_add(1); }

BusyScope::~BusyScope() {
  int now = count.load();
  while (now > 0 && !count.compare_exchange_weak(now, now - 1)) {
  }
}
