#pragma once
// The feature switches an administrator can set: values under the machine-wide key of the
// installed version, then keys of section "FEATURES" of "AvailableFeatures.ini" beside the
// program. Read once at start-up; everything else only reads them.
#include <string>

class RegistryStore;

struct FeatureSwitches {
  bool updateDisabled = false;
  std::string updateDisabledMessage;
  bool autoSnapshotsDisabled = false;
  bool messageCheckDisabled = false;
  bool helpDocumentsDisabled = false;
  std::string helpDocumentsDisabledMessage;
  bool cloudSupport = true;
  bool httpFileSupport = true;
};

inline constexpr const char* kMachineVersionKey = "HKEY_LOCAL_MACHINE\\Software\\Corvane Tabrix\\Tabrix\\14.00.000";
inline constexpr const char* kFeaturesFileName = "AvailableFeatures.ini";
// "This feature has been disabled by your administrator."
inline constexpr const char* kFeatureDisabledText = "This feature has been disabled by your administrator.";

// Reads the switches from the registry and from the features file in programFolder (a missing
// file leaves the registry's answers and the defaults); administrator: the user has
// administrator rights (the per-user update switch "AutoUpdate2" binds only others).
FeatureSwitches read_feature_switches(const RegistryStore& registry, const std::string& programFolder,
                                      bool administrator);

// The switches in force (set once at start-up).
const FeatureSwitches& feature_switches();
void set_feature_switches(const FeatureSwitches& switches);

// The build date as the compiler writes it ("Oct 15 2026").
const char* build_date_string();
// The program's version text (set once by the program at start-up).
const std::string& program_version();
void set_program_version(const std::string& version);
