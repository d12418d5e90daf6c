/*
 * Backs the small services with the standard file system, stderr and one process-wide atomic date
 * hint.
 */
#include "platform/tabrixcommon/common_services.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
std::atomic<int> date_hint{kDateHintMonthFirst};
}

bool CheckDirExists(const char* path) {
  if (!path || !*path) return false;
  // With the error code, a path that cannot be examined gives false instead of an exception.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

void DebugOutput(const char* text) {
  // The environment is read once, at the first call.
  static const bool enabled = std::getenv("TABRIX_DEBUG") != nullptr;
  if (enabled && text) std::fprintf(stderr, "%s\n", text);
}

void SetCommonDateHint(int hint) { date_hint.store(hint, std::memory_order_relaxed); }

int CommonDateHint() { return date_hint.load(std::memory_order_relaxed); }
