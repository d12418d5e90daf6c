#pragma once
// The libraries' registry and profile (INI) helpers. The stores themselves belong to the host
// platform layer, which installs them through set_settings_port at start-up; without a port every
// read fails (or gives its default) and every write fails. Registry paths are checked here:
// backslash-separated, a root of exactly "HKEY_LOCAL_MACHINE"/"HKLM", "HKEY_CLASSES_ROOT"/"HKCR",
// "HKEY_USERS"/"HKU" or "HKEY_CURRENT_USER"/"HKCU" (case matters), components under 128 characters,
// at most 14 keys below the root for reading and 15 for writing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tabrix::common {

struct settings_port {
  // Key paths arrive with the root spelled out ("HKEY_CURRENT_USER\...").
  std::function<std::optional<std::string>(const std::string& key_path, const std::string& value)> reg_read;
  std::function<bool(const std::string& key_path, const std::string& value, const std::string& data)> reg_write;
  std::function<std::vector<std::string>(const std::string& key_path)> reg_subkeys;
  std::function<std::optional<std::string>(const std::string& file, const std::string& section,
                                           const std::string& key)>
      profile_read;
  std::function<bool(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value)>
      profile_write;
};

void set_settings_port(settings_port port);

// The canonical key path, or nothing when the path is not a valid one for reading (write false)
// or writing (write true).
std::optional<std::string> registry_key_path(const std::string& path, bool write);

// True when the value exists and fits with its NUL; out_size gets the bytes it needs.
bool reg_read_string(const std::string& path, const std::string& value_name, char* buffer, int32_t size,
                     int32_t* out_size);
// The value of the index-th subkey of path.
bool reg_enum_read_string(const std::string& path, int32_t index, const std::string& value_name, char* buffer,
                          int32_t size, int32_t* out_size);
bool reg_write_string(const std::string& path, const std::string& value_name, const char* data, int32_t size);

// The value (or the default) cut to size - 1 characters and NUL-terminated; returns its length.
int32_t profile_read(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& default_value, char* buffer, int32_t size);
bool profile_write(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value);

// The path of the running program; returns its length (0 when it does not fit).
int32_t module_path(char* buffer, int32_t size);

}  // namespace tabrix::common
