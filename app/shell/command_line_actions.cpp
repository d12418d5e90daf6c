/*
 * Does the work that parse_command_line left in the plan: carry_out_switch prints the plan's texts
 * first, then performs the action, whose own success or failure decides the exit status.
 */
#include "app/shell/command_line_actions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/settings/support_info.h"
#include "platform/settings/registry_store.h"

bool touch_file(const std::string& path, std::string& error) {
  // Without O_TRUNC an existing file keeps its contents; the mode matters only for a new file and
  // is narrowed by the umask.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "Cannot touch " + path + ": " + std::strerror(errno) + ".";
    return false;
  }
  // Null times set both stamps to the current time.
  const bool ok = ::futimens(fd, nullptr) == 0;
  // Kept because close may overwrite errno before the message is built.
  const int saved = errno;
  ::close(fd);
  if (!ok) {
    error = "Cannot touch " + path + ": " + std::strerror(saved) + ".";
    return false;
  }
  return true;
}

int carry_out_switch(const CommandLinePlan& plan, const std::string& version, RegistryStore& registry,
                   std::ostream& out, std::ostream& err) {
  out << plan.out;
  err << plan.err;
  switch (plan.action) {
    case SwitchAction::None:
      return plan.exitStatus;
    case SwitchAction::Touch: {
      std::string error;
      if (touch_file(plan.target, error)) return 0;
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
      out << support_info_text(version, registry);
      return 0;
  }
  // Reached only when action holds a value outside the enumerators.
  return plan.exitStatus;
}
