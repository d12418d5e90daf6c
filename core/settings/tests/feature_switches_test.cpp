/*
 * Checks how read_feature_switches combines a features file, a registry store and a flag into one
 * set of switches. Each test gets an empty folder that serves both sources, writes the entries it
 * needs, and then reads the switches afresh. The cases run from no entries at all, through the
 * file alone, to both sources disagreeing.
 */
#include "core/settings/feature_switches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/settings/registry_store.h"

namespace {

// The process number in the folder name keeps test programs running at the same time apart;
// TearDown removes the folder so that no entry reaches the next test.
struct FeatureFixture : ::testing::Test {
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("tabrix-features-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  void Features(const std::string& text) { std::ofstream(folder / kFeaturesFileName) << text; }
  std::filesystem::path folder;
};

TEST_F(FeatureFixture, DefaultsWithoutFileOrRegistry) {
  RegistryStore registry(folder.string());
  const FeatureSwitches s = read_feature_switches(registry, folder.string(), false);
  EXPECT_FALSE(s.updateDisabled);
  EXPECT_FALSE(s.autoSnapshotsDisabled);
  EXPECT_FALSE(s.messageCheckDisabled);
  EXPECT_FALSE(s.helpDocumentsDisabled);
  EXPECT_TRUE(s.cloudSupport);
  EXPECT_TRUE(s.httpFileSupport);
}

TEST_F(FeatureFixture, FileSwitchesFeaturesOff) {
  // The entries differ in sense: a 0 turns a feature off for the first five, while
  // DisableAutoSnapshots does so with 1.
  Features("[FEATURES]\nAutoUpdate=0\nMessageCheck=0\nPDFHelp=0\nEnableCloudSupport=0\nEnableHttpFileSupport=0\n"
           "DisableAutoSnapshots=1\n");
  RegistryStore registry(folder.string());
  const FeatureSwitches s = read_feature_switches(registry, folder.string(), false);
  EXPECT_TRUE(s.updateDisabled);
  EXPECT_TRUE(s.autoSnapshotsDisabled);
  EXPECT_TRUE(s.messageCheckDisabled);
  EXPECT_TRUE(s.helpDocumentsDisabled);
  EXPECT_FALSE(s.cloudSupport);
  EXPECT_FALSE(s.httpFileSupport);
}

TEST_F(FeatureFixture, PerUserUpdateSwitchSparesAdministrators) {
  Features("[FEATURES]\nAutoUpdate2=0\nAutoUpdate=1\n");
  RegistryStore registry(folder.string());
  // Both reads see the same file and differ only in the last argument, so AutoUpdate2=0 must count
  // for false and be passed over for true.
  EXPECT_TRUE(read_feature_switches(registry, folder.string(), false).updateDisabled);
  EXPECT_FALSE(read_feature_switches(registry, folder.string(), true).updateDisabled);
}

TEST_F(FeatureFixture, RegistryComesFirstAndCarriesTheMessage) {
  Features("[FEATURES]\nEnableCloudSupport=1\n");
  RegistryStore registry(folder.string());
  ASSERT_TRUE(registry.WriteString(kMachineVersionKey, "DisableUpdateFeature", "Yes"));
  ASSERT_TRUE(registry.WriteString(kMachineVersionKey, "DisableUpdateMsg", "Ask IT."));
  // The file says 1 and the registry "n", so a false result shows which source wins.
  ASSERT_TRUE(registry.WriteString(kMachineVersionKey, "EnableCloudSupport", "n"));
  const FeatureSwitches s = read_feature_switches(registry, folder.string(), true);
  EXPECT_TRUE(s.updateDisabled);
  EXPECT_EQ(s.updateDisabledMessage, "Ask IT.");
  EXPECT_FALSE(s.cloudSupport);  // the file is not read once the registry cleared it
}

}  // namespace
