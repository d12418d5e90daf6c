/*
 * Works out which program features are switched off, from machine-wide registry values and an
 * optional features file, and holds the current switches and the version text for the rest of the
 * program. Reading does not change the current switches: the caller passes the result to
 * set_feature_switches.
 */
#include "core/settings/feature_switches.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "libs/common/text/text_helpers.h"
#include "platform/settings/ini_file.h"
#include "platform/settings/registry_store.h"

using tabrix::common::lower_ascii;

namespace {

FeatureSwitches current;
std::string version_text;

// The stored text is put in lower case, so the words given must be lower case too. A missing value
// counts as no match.
bool registry_says(const RegistryStore& registry, const char* value, std::initializer_list<const char*> words) {
  const std::optional<std::string> text = registry.ReadString(kMachineVersionKey, value);
  if (!text) return false;
  const std::string t = lower_ascii(*text);
  for (const char* w : words)
    if (t == w) return true;
  return false;
}

// Falls back on def when the file, key or value is missing, and when stoi throws because the text
// is no number or is out of range.
int file_int(const IniFile* file, const char* key, int def) {
  if (!file) return def;
  const std::optional<std::string> text = file->Get("FEATURES", key);
  if (!text || text->empty()) return def;
  try {
    return std::stoi(*text);
  } catch (...) {
    return def;
  }
}

}  // namespace

FeatureSwitches read_feature_switches(const RegistryStore& registry, const std::string& programFolder,
                                      bool administrator) {
  std::optional<IniFile> features;
  {
    std::ifstream in(programFolder + "/" + kFeaturesFileName, std::ios::binary);
    // If the file cannot be opened, features stays empty and each file_int call below returns its
    // default.
    if (in) features = IniFile::Parse(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  const IniFile* file = features ? &*features : nullptr;
  FeatureSwitches s;

  if (registry_says(registry, "DisableUpdateFeature", {"1", "yes", "y"})) {
    s.updateDisabled = true;
    s.updateDisabledMessage = registry.ReadString(kMachineVersionKey, "DisableUpdateMsg").value_or("");
  } else {
    // Here -1 stands for an absent key, and then AutoUpdate decides for everyone. With AutoUpdate2
    // at 0, updates are off except for an administrator.
    const int perUser = file_int(file, "AutoUpdate2", -1);
    if (perUser == -1) s.updateDisabled = file_int(file, "AutoUpdate", 1) == 0;
    else s.updateDisabled = perUser == 0 && !administrator;
  }

  s.autoSnapshotsDisabled = registry_says(registry, "DisableAutoSnapshots", {"1", "yes", "y"}) ||
                            file_int(file, "DisableAutoSnapshots", 0) != 0;
  // MessageCheck runs the other way from the registry value: 1 is on, 0 disables.
  s.messageCheckDisabled = registry_says(registry, "DisableMessageCheckFeature", {"1", "yes", "y"}) ||
                           file_int(file, "MessageCheck", 1) == 0;
  if (registry_says(registry, "DisablePDFHelpFeature", {"1", "yes", "y"})) {
    s.helpDocumentsDisabled = true;
    s.helpDocumentsDisabledMessage = registry.ReadString(kMachineVersionKey, "DisablePDFHelpMsg").value_or("");
  } else {
    s.helpDocumentsDisabled = file_int(file, "PDFHelp", 1) == 0;
  }
  // Support is on by default and either source can turn it off; a registry "1" does not override a
  // 0 in the file.
  s.cloudSupport = !registry_says(registry, "EnableCloudSupport", {"0", "no", "n"});
  if (s.cloudSupport) s.cloudSupport = file_int(file, "EnableCloudSupport", 1) != 0;
  s.httpFileSupport = !registry_says(registry, "EnableHttpFileSupport", {"0", "no", "n"});
  if (s.httpFileSupport) s.httpFileSupport = file_int(file, "EnableHttpFileSupport", 1) != 0;
  return s;
}

const FeatureSwitches& feature_switches() { return current; }
void set_feature_switches(const FeatureSwitches& switches) { current = switches; }

// The date is that of this source's last compilation, so a build that does not recompile it keeps
// the older date.
const char* build_date_string() { return __DATE__; }

const std::string& program_version() { return version_text; }
void set_program_version(const std::string& version) { version_text = version; }
