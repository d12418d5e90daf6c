#pragma once
// Pages for the import tests: undated and dated pages with numeric and alpha series given by
// value lists, a program/typed switch and a recording user-interface host.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/base/date_pair.h"
#include "core/base/date_settings.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "platform/ui/ui_host.h"

namespace import_test {

inline bool& program_running() {
  static bool running = true;
  return running;
}

inline double day_of(int y, int m, int d) {
  DatePair p;
  date_from_ymd(p, y, m, d, false);
  return p.day;
}

inline std::unique_ptr<workfile> undated_page(int n, const char* name = "SOURCE") {
  auto page = std::make_unique<workfile>();
  page->InitializeUndated(n);
  page->SetName(name);
  return page;
}

inline std::unique_ptr<workfile> dated_page(int code, const char* start, int n, const char* name = "DEST") {
  auto page = std::make_unique<workfile>();
  page->InitializeDated(code, start, n);
  page->SetName(name);
  return page;
}

inline series* numeric(workfile& page, const char* name, std::initializer_list<double> values) {
  auto s = std::make_unique<series>(page);
  s->SetName(name, false);
  int i = 0;
  for (double v : values) s->SetValue(i++, v);
  series* raw = s.get();
  page.AddObject(std::move(s));
  return raw;
}

inline seriesAlpha* alpha(workfile& page, const char* name, std::initializer_list<const char*> texts) {
  auto s = std::make_unique<seriesAlpha>(page, 20);
  s->SetName(name, false);
  int i = 0;
  for (const char* t : texts) s->SetText(i++, t);
  seriesAlpha* raw = s.get();
  page.AddObject(std::move(s));
  return raw;
}

inline series* find(workfile& page, const char* name) {
  nobject* obj = page.FindObject(name, 0, false);
  return obj && obj->IsSeries() ? static_cast<series*>(obj) : nullptr;
}

inline std::vector<double> values_of(workfile& page, const char* name) {
  std::vector<double> out;
  if (series* s = find(page, name))
    for (int i = 0; i < s->Length(); ++i) out.push_back(s->Value(i));
  return out;
}

// Element-wise equality with NA equal to NA.
inline void expect_values(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(got[i])) << what << " at " << i << ": " << got[i];
    else
      EXPECT_DOUBLE_EQ(got[i], want[i]) << what << " at " << i;
  }
}

// Program mode, a recording host and clean error and date settings for each test.
class ImportFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    savedDates_ = CurrentDateSettings();
    CurrentDateSettings() = DateSettings{};
    program_running() = true;
    ProgramRunHooks hooks;
    hooks.inProgram = [] { return program_running(); };
    set_program_run_hooks(hooks);
    SetUiHost(&host);
  }
  void TearDown() override {
    SetUiHost(nullptr);
    set_program_run_hooks(ProgramRunHooks{});
    CurrentDateSettings() = savedDates_;
    ClearError();
  }
  // Keeps a page alive until the fixture ends, after the lists of derived fixtures that hold its
  // series.
  std::unique_ptr<workfile>& Keep(std::unique_ptr<workfile> page) {
    kept_.push_back(std::move(page));
    return kept_.back();
  }
  RecordingUiHost host;

private:
  DateSettings savedDates_;
  std::deque<std::unique_ptr<workfile>> kept_;
};

}  // namespace import_test
