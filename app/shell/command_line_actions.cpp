#include "app/shell/command_line_actions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/settings/registry_store.h"

bool TouchFile(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "Cannot touch " + path + ": " + std::strerror(errno) + ".";
    return false;
  }
  const bool ok = ::futimens(fd, nullptr) == 0;
  const int saved = errno;
  ::close(fd);
  if (!ok) {
    error = "Cannot touch " + path + ": " + std::strerror(saved) + ".";
    return false;
  }
  return true;
}

std::string SupportInfoText(const std::string& version, const RegistryStore& registry) {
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

int CarryOutSwitch(const CommandLinePlan& plan, const std::string& version, RegistryStore& registry,
                   std::ostream& out, std::ostream& err) {
  out << plan.out;
  err << plan.err;
  switch (plan.action) {
    case SwitchAction::None:
      return plan.exitStatus;
    case SwitchAction::Touch: {
      std::string error;
      if (TouchFile(plan.target, error)) return 0;
      err << error << "\n";
      return 1;
    }
    case SwitchAction::HelpRegister:
      if (!registry.WriteString(kRegistryRoot, "HelpPath", plan.target)) {
        err << "Cannot register the help path in " << registry.FilePath() << ".\n";
        return 1;
      }
      if (!plan.silent) out << "Help path registered: " << plan.target << "\n";
      return 0;
    case SwitchAction::SupportInfo:
      out << SupportInfoText(version, registry);
      return 0;
  }
  return plan.exitStatus;
}
