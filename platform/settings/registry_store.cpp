/*
 * Maps registry-style key paths onto sections of one INI file through the Profile functions.
 * NormalKey turns a key path into a section name, and subkeys exist just as longer section names,
 * so the tree operations search the section list for the key plus a backslash. The store holds no
 * values itself, so two stores on one folder see the same data.
 */
#include "platform/settings/registry_store.h"

#include "libs/common/text/text_helpers.h"
#include "platform/settings/ini_file.h"
#include "platform/settings/profile_file.h"
#include "platform/settings/settings_folder.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::starts_with_ignoring_case;

namespace {

std::string NormalKey(std::string_view key) {
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  return std::string(key);
}

}  // namespace

// folder_ must stay declared before path_, since members are initialised in declaration order and
// path_ is built from folder_.
RegistryStore::RegistryStore(std::string folder)
    : folder_(folder.empty() ? DefaultSettingsFolder() : std::move(folder)),
      path_(folder_ + "/registry.ini") {}

std::optional<std::string> RegistryStore::ReadString(std::string_view keyPath,
                                                     std::string_view value) const {
  return ProfileReadOptional(path_, NormalKey(keyPath), value);
}

std::optional<int> RegistryStore::ReadInt(std::string_view keyPath, std::string_view value) const {
  std::optional<std::string> text = ReadString(keyPath, value);
  // A missing value stays distinct from text without digits, which reads as 0.
  if (!text) return std::nullopt;
  return ProfileIntFromText(*text);
}

bool RegistryStore::WriteString(std::string_view keyPath, std::string_view value,
                                std::string_view text) {
  return EnsureFolder(folder_) && ProfileWriteString(path_, NormalKey(keyPath), value, text);
}

bool RegistryStore::WriteInt(std::string_view keyPath, std::string_view value, int number) {
  return WriteString(keyPath, value, std::to_string(number));
}

bool RegistryStore::DeleteValue(std::string_view keyPath, std::string_view value) {
  return ProfileRemoveKey(path_, NormalKey(keyPath), value);
}

bool RegistryStore::DeleteKey(std::string_view keyPath) {
  const std::string key = NormalKey(keyPath);
  bool ok = ProfileRemoveSection(path_, key);
  // The names are a copy, so sections can go while the loop runs. The added backslash spares
  // siblings: deleting A\Tab leaves A\Table. The removal stands before ok, so one failure does not
  // stop the rest.
  for (const std::string& name : ProfileSectionNames(path_))
    if (starts_with_ignoring_case(name, key + "\\")) ok = ProfileRemoveSection(path_, name) && ok;
  return ok;
}

std::vector<std::string> RegistryStore::Subkeys(std::string_view keyPath) const {
  const std::string prefix = NormalKey(keyPath) + "\\";
  std::vector<std::string> out;
  for (const std::string& name : ProfileSectionNames(path_)) {
    if (!starts_with_ignoring_case(name, prefix)) continue;
    std::string child = name.substr(prefix.size());
    // For key A, section A\B\C gives child B; with no further backslash find returns npos and the
    // whole rest is kept.
    child = child.substr(0, child.find('\\'));
    if (child.empty()) continue;
    bool seen = false;
    for (const std::string& o : out) seen = seen || equal_ignoring_case(o, child);
    if (!seen) out.push_back(child);
  }
  return out;
}

bool RegistryStore::KeyExists(std::string_view keyPath) const {
  const std::string key = NormalKey(keyPath);
  for (const std::string& name : ProfileSectionNames(path_))
    if (equal_ignoring_case(name, key) || starts_with_ignoring_case(name, key + "\\")) return true;
  return false;
}
