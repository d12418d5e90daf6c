#pragma once
// A page of four observations made current, a scratch folder and the READ and WRITE commands'
// road (a list target over the page through the driver).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/readwrite/read_write_foreign.h"
#include "data/readwrite/series_list_target.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

// The option words of one READ or WRITE, filled as the commands fill them.
inline CommandOptions rw_words(const std::vector<std::string>& words) {
  CommandOptions options;
  EXPECT_TRUE(options.Fill(words, kForeignFileOptions, "READ")) << ErrorMessage().str();
  return options;
}

class ReadWriteTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    SetUiHost(&host);
    page.InitializeDated(10, "2000", 4);
    set_current_workfile(&page);
    // The process id too: builds of other trees run the same tests at the same time.
    folder = std::filesystem::temp_directory_path() /
             ("tabrix-rw-" + std::to_string(::getpid()) + "-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    ClearError();
    set_current_workfile(nullptr);
    SetUiHost(nullptr);
    std::filesystem::remove_all(folder);
  }

  std::string Path(const std::string& name) const { return (folder / name).string(); }
  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  series* AddSeries(const char* name, std::vector<double> values) {
    auto s = std::make_unique<series>(page);
    for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
    s->SetName(name, false);
    series* raw = s.get();
    page.AddObject(std::move(s));
    return raw;
  }
  series* Find(const char* name) {
    nobject* obj = page.FindObject(vstring(name), 0, false);
    ClearError();
    if (!obj || (obj->TypeCode() != kTypeSeriesObject && obj->TypeCode() != kTypeAlphaObject)) return nullptr;
    return static_cast<series*>(obj);
  }
  // One READ or WRITE: "file series..." with the option words; the pending error code.
  int Run(bool write, const std::string& fileAndSeries, const std::vector<std::string>& words) {
    SeriesListTarget target(page);
    ForeignFileOptions options;
    ForeignRunResult result;
    CommandOptions filled;
    if (filled.Fill(words, kForeignFileOptions, write ? "WRITE" : "READ"))
      read_write_foreign(target, options, write, fileAndSeries, filled, result);
    last = options;
    report = result.report;
    return ErrorCode();
  }
  std::vector<double> Values(const char* name) {
    std::vector<double> out;
    if (series* s = Find(name))
      for (int i = 0; i < s->Length(); ++i) out.push_back(s->Value(i));
    return out;
  }

  RecordingUiHost host;
  workfile page;
  std::filesystem::path folder;
  ForeignFileOptions last;
  std::vector<std::string> report;
};

// Equal doubles, NA equal to NA.
inline void expect_values(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    if (IsNA(want[i])) EXPECT_TRUE(IsNA(got[i])) << "at " << i;
    else EXPECT_DOUBLE_EQ(got[i], want[i]) << "at " << i;
  }
}

// Whether Debian's python3 has the module (the tests that read back with it skip otherwise).
inline bool python_has(const std::string& module) {
  if (!std::filesystem::exists("/usr/bin/python3")) return false;
  return std::system(("/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0;
}
