#pragma once
// A workfile page with named series, for the equation tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "core/options/command_options.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "estimation/equation/equation_forecast.h"
#include "estimation/equation/least_squares_options.h"
#include "output/tables/table.h"

// Options filled against the LS (TSLS, FORECAST) table, as the command fills them. A refused word leaves
// its error pending and the options empty, so the estimation given them fails with that error.
inline CommandOptions LsOptions(const std::vector<std::string>& words) {
  CommandOptions options;
  options.Fill(words, kLsOptions, "LS");
  return options;
}
inline CommandOptions TslsOptions(const std::vector<std::string>& words) {
  CommandOptions options;
  options.Fill(words, kTslsOptions, "TSLS");
  return options;
}
inline CommandOptions ForecastOptions(const std::vector<std::string>& words) {
  CommandOptions options;
  options.Fill(words, kForecastOptions, "FORECAST");
  return options;
}

class EquationPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    set_table_stamp_clock([] { return static_cast<std::time_t>(1766131200); });
  }
  void TearDown() override { ClearError(); }

  series* AddSeries(const char* name, const std::vector<double>& values) {
    if (page.ObsCount() == 0) page.InitializeUndated(static_cast<int>(values.size()));
    auto s = std::make_unique<series>(page);
    for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
    s->SetName(name, false);
    series* raw = s.get();
    page.AddObject(std::move(s));
    return raw;
  }

  // Runs a view or procedure of the equation by its name on this page (the current workfile),
  // its options ("t, g") filled as an object command fills them.
  std::unique_ptr<object> RunProc(nobject& obj, const char* name, const char* options, const char* args) {
    CurrentWorkfileScope scope(&page);
    int code = obj.ViewCodeByName(vstring(name));
    std::string method;
    std::vector<std::string> words;
    split_method_call(std::string(name) + "(" + options + ")", method, words);
    return std::unique_ptr<object>(run_object_method(obj, code, method, words, vstring(args)));
  }
  // The ten-row page of the forecast tests: Y (kForecastY), X1 = 1 ... 10 and X2.
  static inline const std::vector<double> kForecastY = {3.1, 4.9, 5.2, 7.8, 8.1, 10.4, 11.2, 13.9, 14.1, 16.8};
  void AddForecastSeries() {
    AddSeries("Y", kForecastY);
    AddSeries("X1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    AddSeries("X2", {2.0, 1.5, 3.2, 2.8, 4.1, 3.9, 5.5, 4.8, 6.2, 6.0});
  }
  // The twelve-row page of the two-stage tests: Y, X, the instruments Z1 and Z2, and weights F.
  void AddTwoStageSeries() {
    AddSeries("Y", {3.1, 4.9, 5.2, 7.8, 8.1, 10.4, 11.2, 13.9, 14.1, 16.8, 15.2, 18.9});
    AddSeries("X", {1.2, 2.3, 2.9, 4.4, 4.8, 6.1, 6.9, 8.2, 8.8, 10.1, 9.4, 11.7});
    AddSeries("Z1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    AddSeries("Z2", {2.0, 1.5, 3.2, 2.8, 4.1, 3.9, 5.5, 4.8, 6.2, 6.0, 5.1, 7.3});
    AddSeries("F", {1, 3, 2, 1, 4, 2, 1, 1, 3, 2, 1, 2});
  }
  series* Series(const char* name) { return dynamic_cast<series*>(page.FindObject(vstring(name), 0, false)); }

  static std::string TextOf(nobject* table) {
    std::string out;
    auto* t = dynamic_cast<Table*>(table);
    if (!t) return out;
    for (const std::string& line : t->AsText(-1, -1, -1, -1, false)) out += line + "\n";
    return out;
  }

  workfile page;
};
