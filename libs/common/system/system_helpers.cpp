/*
 * Checks paths and buffer sizes in front of a settings_port, whose functions do the actual
 * storing. The registry calls first get a canonical key from registry_key_path, then make sure the
 * port function they need is set, and only then call it. Registry reads end in deliver, which
 * fails when the value does not fit, while profile_read ends in copy_out, which cuts it. The port
 * is one object for the process and has no lock, so install it before other threads call in.
 */
#include "libs/common/system/system_helpers.h"

#include <unistd.h>

#include <cstring>
#include <utility>

namespace tabrix::common {
namespace {

// Built on first use, so a port can be installed even while other static objects are still being
// initialized.
settings_port& port() {
  static settings_port p;
  return p;
}

// Cuts to fit: with size 8 a text of 12 characters gives 7 and a NUL. A size of 0 or less returns
// early, before size - 1 could wrap to a huge unsigned number.
int32_t copy_out(const std::string& text, char* buffer, int32_t size) {
  if (size <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

bool deliver(const std::optional<std::string>& value, char* buffer, int32_t size, int32_t* out_size) {
  if (!value) return false;
  const int32_t needed = static_cast<int32_t>(value->size()) + 1;
  // Set before the size check, so a caller whose buffer is too small learns how much to provide. A
  // missing value leaves it untouched.
  if (out_size) *out_size = needed;
  if (needed > size) return false;
  std::memcpy(buffer, value->c_str(), static_cast<size_t>(needed));
  return true;
}

}  // namespace

void set_settings_port(settings_port p) { port() = std::move(p); }

std::optional<std::string> registry_key_path(const std::string& path, bool write) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Stops once start reaches the end, so one trailing backslash adds no empty part. A doubled
  // backslash inside the path does add one, which is refused below.
  while (start < path.size()) {
    const size_t slash = path.find('\\', start);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    parts.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (parts.empty()) return std::nullopt;
  static const std::pair<const char*, const char*> kRoots[] = {
      {"HKEY_LOCAL_MACHINE", "HKLM"}, {"HKEY_CLASSES_ROOT", "HKCR"}, {"HKEY_USERS", "HKU"},
      {"HKEY_CURRENT_USER", "HKCU"}};
  std::string canonical;
  for (const auto& [full, abbr] : kRoots)
    if (parts[0] == full || parts[0] == abbr) canonical = full;
  if (canonical.empty()) return std::nullopt;
  // The root is not counted: "HKCU\Software\Key" has depth 2.
  const size_t depth = parts.size() - 1;
  if (depth > (write ? 15u : 14u)) return std::nullopt;
  for (size_t i = 1; i < parts.size(); ++i) {
    // 127 characters is the longest component accepted.
    if (parts[i].empty() || parts[i].size() >= 128) return std::nullopt;
    canonical += "\\" + parts[i];
  }
  return canonical;
}

bool reg_read_string(const std::string& path, const std::string& value_name, char* buffer, int32_t size,
                     int32_t* out_size) {
  const auto key = registry_key_path(path, false);
  if (!key || !port().reg_read) return false;
  return deliver(port().reg_read(*key, value_name), buffer, size, out_size);
}

bool reg_enum_read_string(const std::string& path, int32_t index, const std::string& value_name, char* buffer,
                          int32_t size, int32_t* out_size) {
  const auto key = registry_key_path(path, false);
  if (!key || !port().reg_subkeys || !port().reg_read || index < 0) return false;
  const std::vector<std::string> subkeys = port().reg_subkeys(*key);
  // The subkey name comes from the port and not from the checked path, so the length limit is
  // applied to it here.
  if (static_cast<size_t>(index) >= subkeys.size() || subkeys[index].size() >= 128) return false;
  return deliver(port().reg_read(*key + "\\" + subkeys[index], value_name), buffer, size, out_size);
}

bool reg_write_string(const std::string& path, const std::string& value_name, const char* data, int32_t size) {
  const auto key = registry_key_path(path, true);
  if (!key || !port().reg_write || size < 0) return false;
  // size bounds the copy, so data needs no terminator; if one is counted in, exactly one is
  // removed.
  std::string text(data, static_cast<size_t>(size));
  if (!text.empty() && text.back() == '\0') text.pop_back();  // callers count the terminator
  return port().reg_write(*key, value_name, text);
}

int32_t profile_read(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& default_value, char* buffer, int32_t size) {
  // Stays empty when there is no port function or no stored value, and both cases give the
  // default.
  std::optional<std::string> value;
  if (port().profile_read) value = port().profile_read(file, section, key);
  return copy_out(value.value_or(default_value), buffer, size);
}

bool profile_write(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) {
  return port().profile_write && port().profile_write(file, section, key, value);
}

int32_t module_path(char* buffer, int32_t size) {
  if (size <= 0) return 0;
  const ssize_t n = readlink("/proc/self/exe", buffer, static_cast<size_t>(size));
  // readlink adds no NUL and cuts silently. A result equal to size may be a cut path and leaves no
  // room for the NUL, so it counts as not fitting.
  if (n <= 0 || n >= size) return 0;
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

}  // namespace tabrix::common
