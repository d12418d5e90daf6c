/*
 * Builds the report line by line, leaving out the system line when uname fails and showing
 * "(default)" when the current registry root has no help folder; the legacy root is not consulted.
 */
#include "core/settings/support_info.h"

#include <sys/utsname.h>

#include "platform/settings/registry_store.h"

std::string support_info_text(const std::string& version, const RegistryStore& registry) {
  std::string t = "Tabrix support information\n";
  t += "  Version: " + version + "\n";
  struct utsname u {};
  if (::uname(&u) == 0)
    t += std::string("  System: ") + u.sysname + " " + u.release + " " + u.machine + "\n";
  t += "  Registry file: " + registry.FilePath() + "\n";
  const auto help = registry.ReadString(kRegistryRoot, "HelpPath");
  t += "  Help folder: " + (help ? *help : std::string("(default)")) + "\n";
  return t;
}
