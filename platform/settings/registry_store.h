#pragma once
// The program's registry: values under key paths such as
// "HKEY_CURRENT_USER\Software\Corvane Tabrix\Tabrix", kept in the INI file "registry.ini" of the
// settings folder (one section per key path, one entry per value). Key paths and value names
// compare ignoring ASCII case, as registry names do.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RegistryStore {
public:
  // The registry file in folder (the default settings folder when empty).
  explicit RegistryStore(std::string folder = {});

  const std::string& FilePath() const { return path_; }

  std::optional<std::string> ReadString(std::string_view keyPath, std::string_view value) const;
  std::optional<int> ReadInt(std::string_view keyPath, std::string_view value) const;
  // Writes create the settings folder when needed; false when the file cannot be written.
  bool WriteString(std::string_view keyPath, std::string_view value, std::string_view text);
  bool WriteInt(std::string_view keyPath, std::string_view value, int number);
  bool DeleteValue(std::string_view keyPath, std::string_view value);
  // Deletes the key with all its values and its subkeys.
  bool DeleteKey(std::string_view keyPath);
  // Names of the direct subkeys of keyPath (each once, as first spelled).
  std::vector<std::string> Subkeys(std::string_view keyPath) const;
  bool KeyExists(std::string_view keyPath) const;

private:
  std::string folder_;
  std::string path_;
};

// The user's root key of the program and the root that older versions wrote.
inline constexpr const char* kRegistryRoot = "HKEY_CURRENT_USER\\Software\\Corvane Tabrix\\Tabrix";
inline constexpr const char* kRegistryLegacyRoot =
    "HKEY_CURRENT_USER\\Software\\Halvard Systems\\Tabrix";
