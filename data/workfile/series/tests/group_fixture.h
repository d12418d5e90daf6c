#pragma once
// A ten-row undated page with series A, B, C (and any others a test adds) and a group over a
// list text, for the tests of group ordering and data operations.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

class GroupFixture : public ::testing::Test {
protected:
  static constexpr int kRows = 10;
  void SetUp() override {
    ClearError();
    page.InitializeUndated(kRows);
    set_current_workfile(&page);
  }
  void TearDown() override {
    set_current_workfile(nullptr);
    ClearError();
  }
  series* AddSeries(const char* name, std::initializer_list<double> values) {
    auto s = std::make_unique<series>(page);
    int i = 0;
    for (double v : values) s->SetValue(i++, v);
    for (; i < kRows; ++i) s->SetValue(i, dNA);
    s->SetName(name, false);
    series* raw = s.get();
    page.AddObject(std::move(s));
    return raw;
  }
  std::unique_ptr<series_list> Group(const char* text) {
    auto g = std::make_unique<series_list>(&page);
    ListParseOptions o;
    o.allowDuplicate = true;
    EXPECT_TRUE(g->Parse(vstring(text), o)) << text << " " << ErrorCode();
    return g;
  }
  static std::string Text(const var_list& list) { return list.GetText(true, false).str(); }
  workfile page;
};
