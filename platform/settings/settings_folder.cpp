/*
 * Picks the settings folder from environment variables, with the password database and then /tmp
 * standing in for a missing HOME, and creates a folder path level by level.
 */
#include "platform/settings/settings_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// A lone "/" is kept, as stripping it would leave an empty path.
std::string WithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string DefaultSettingsFolder() {
  if (const char* dir = std::getenv("TABRIX_CONFIG_DIR"); dir && *dir)
    return WithoutTrailingSlash(dir);
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return WithoutTrailingSlash(xdg) + "/tabrix";
  return WithoutTrailingSlash(HomeFolder()) + "/.config/tabrix";
}

bool EnsureFolder(const std::string& folder) {
  if (folder.empty()) return false;
  if (IsFolder(folder)) return true;
  // For /a/b the levels are /a and /a/b; starting at 1 skips the root slash.
  for (size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos != folder.size() && folder[pos] != '/') continue;
    const std::string level = folder.substr(0, pos);
    if (IsFolder(level)) continue;
    // EEXIST is let through because another process may have made the level meanwhile; a plain
    // file in the way fails a later mkdir or the final check.
    if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(folder);
}
