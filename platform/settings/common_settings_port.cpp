/*
 * Fills a settings_port with callbacks over the program's own stores and hands it to the shared
 * libraries. The three registry callbacks go to one RegistryStore built on the folder, while the
 * two profile callbacks are given the file with each call.
 */
#include "platform/settings/common_settings_port.h"

#include <memory>

#include "libs/common/system/system_helpers.h"
#include "platform/settings/profile_file.h"
#include "platform/settings/registry_store.h"

void InstallCommonSettingsPort(const std::string& folder) {
  // The registry callbacks share ownership, so the store lives on after this function returns.
  auto registry = std::make_shared<RegistryStore>(folder);
  tabrix::common::settings_port port;
  port.reg_read = [registry](const std::string& key, const std::string& value) {
    return registry->ReadString(key, value);
  };
  port.reg_write = [registry](const std::string& key, const std::string& value, const std::string& data) {
    return registry->WriteString(key, value, data);
  };
  port.reg_subkeys = [registry](const std::string& key) { return registry->Subkeys(key); };
  port.profile_read = [](const std::string& file, const std::string& section, const std::string& key) {
    return ProfileReadOptional(file, section, key);
  };
  port.profile_write = [](const std::string& file, const std::string& section, const std::string& key,
                          const std::string& value) { return ProfileWriteString(file, section, key, value); };
  tabrix::common::set_settings_port(std::move(port));
}
