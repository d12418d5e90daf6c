#pragma once
// A folder of its own for one settings test, under the configured settings root (or the temporary
// folder): emptied when made and removed afterwards, and TABRIX_CONFIG_DIR is put back as it was.
#include <cstdlib>
#include <filesystem>
#include <string>

class TestSettingsFolder {
public:
  explicit TestSettingsFolder(const std::string& leaf) {
    const char* base = std::getenv("TABRIX_CONFIG_DIR");
    if (base) savedConfig_ = base;
    const std::filesystem::path root = base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    path_ = root / leaf;
    std::filesystem::remove_all(path_);
  }
  ~TestSettingsFolder() {
    if (savedConfig_.empty()) unsetenv("TABRIX_CONFIG_DIR");
    else setenv("TABRIX_CONFIG_DIR", savedConfig_.c_str(), 1);
    std::filesystem::remove_all(path_);
  }
  TestSettingsFolder(const TestSettingsFolder&) = delete;
  TestSettingsFolder& operator=(const TestSettingsFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The settings are read from and written to `settings` while the test runs.
  void UseAsSettings(const std::filesystem::path& settings) const {
    setenv("TABRIX_CONFIG_DIR", settings.c_str(), 1);
  }

private:
  std::filesystem::path path_;
  std::string savedConfig_;
};
