/*
 * Answers the version probes with fixed results and derives the processor flag from the machine
 * name that uname reports.
 */
#include "libs/common/unavailable/dotnet_probe.h"

#include <sys/utsname.h>

#include <cstring>

namespace tabrix::sys {

bool dotnet_available(int code) { return code == 0; }

bool dotnet_runtime_available(std::string_view) { return false; }

bool read_registry_value(std::string_view, std::string_view, std::string_view, void*, size_t, int) { return false; }

bool registry_version_at_least(std::string_view, std::string_view, int, int, int, int) { return false; }

int native_architecture_flag() {
  utsname u{};
  if (uname(&u) != 0) return 0;
  if (std::strcmp(u.machine, "x86_64") == 0) return 4;
  if (std::strcmp(u.machine, "ia64") == 0) return 2;
  // Takes i386 to i686 alike: only the first letter and the "86" from the third character on are
  // compared.
  if (u.machine[0] == 'i' && std::strcmp(u.machine + 2, "86") == 0) return 8;
  return 0;
}

}  // namespace tabrix::sys
