// Formula series, following samples and groups updated through their dependency records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/command/application_commands.h"
#include "app/command/series_generation.h"
#include "core/base/error_state.h"
#include "data/sample/sample.h"
#include "data/series/series.h"
#include "data/series/series_formula.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/sample_condition_engine.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

namespace {

class DependencyUpdateTest : public ::testing::Test {
protected:
  void SetUp() override {
    register_application_commands();
    register_expr_sample_conditions();
    ClearError();
    ASSERT_EQ(Run("wfcreate u 5"), 0);
    ASSERT_EQ(Run("series x = @trend + 1"), 0);  // 1 2 3 4 5
  }
  void TearDown() override {
    expr_set_thread_count(threads);
    SetUiHost(nullptr);
    close_all_workbooks();
    ClearError();
  }
  int32_t Run(const std::string& line) {
    ClearError();
    ExecutionHandler handler(context, false);
    run_command(handler, vstring(line));
    return ErrorCode();
  }
  series* Series(const char* name) {
    return dynamic_cast<series*>(current_workfile()->FindObject(vstring(name), 0, false));
  }
  std::vector<double> Values(const char* name) {
    const series* s = Series(name);
    std::vector<double> out;
    for (int t = 0; s && t < current_workfile()->ObsCount(); ++t) out.push_back(s->Value(t));
    return out;
  }

  std::ostringstream out, err;
  ExecutionContext context{out, err};
  int threads = expr_thread_count();
};

// Formulas made in the reverse of their dependency order: a whole-page pass in page order would
// read stale values; the dependency order reads each after what it reads.
TEST_F(DependencyUpdateTest, ChainsAndDiamondsUpdateInDependencyOrder) {
  for (const char* line : {"series p", "series q", "series r", "frml p = r + q", "frml q = r + x", "frml r = x * 2"})
    ASSERT_EQ(Run(line), 0) << line;
  ASSERT_EQ(Run("genr x = 10"), 0);
  EXPECT_EQ(Values("R"), std::vector<double>(5, 20));
  EXPECT_EQ(Values("Q"), std::vector<double>(5, 30));
  EXPECT_EQ(Values("P"), std::vector<double>(5, 50));
}

TEST_F(DependencyUpdateTest, OnlyWhatReadsTheChangeIsRecomputed) {
  ASSERT_EQ(Run("series other = 3"), 0);
  ASSERT_EQ(Run("frml keep = other + 1"), 0);
  ASSERT_TRUE(Series("KEEP")->SetValue(0, 99));  // a mark a recomputation would overwrite
  ASSERT_EQ(Run("genr x = 7"), 0);
  EXPECT_EQ(Series("KEEP")->Value(0), 99);
  ASSERT_EQ(Run("genr other = 1"), 0);
  EXPECT_EQ(Values("KEEP"), std::vector<double>(5, 2));
}

// An error of single observations stays pending for the command; what reads the series follows.
TEST_F(DependencyUpdateTest, DependentsFollowAnAssignmentWithObservationErrors) {
  ASSERT_EQ(Run("frml f = x * 2"), 0);
  EXPECT_NE(Run("genr x = 1 / (x - 1)"), 0);  // division by zero at the first observation
  EXPECT_TRUE(IsNA(Series("F")->Value(0)));
  EXPECT_EQ(Series("F")->Value(1), 2);
  EXPECT_EQ(Series("F")->Value(3), 2.0 / 3);
}

TEST_F(DependencyUpdateTest, CyclesAreRefused) {
  ASSERT_EQ(Run("frml a = x + 1"), 0);
  ASSERT_EQ(Run("frml b = a * 2"), 0);
  struct Case {
    const char* line;
    int32_t code;
  } cases[] = {
      {"frml a = b - 1", 1055},  // through another formula
      {"frml a = a + 1", 1055},  // directly
      {"rename b x", 8},         // the name is taken
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.code) << c.line;
  EXPECT_EQ(series_formula(*Series("A")).str(), "X + 1");
  ASSERT_EQ(Run("genr x = 1"), 0);
  EXPECT_EQ(Values("B"), std::vector<double>(5, 4));
  // Taking the name of a series it reads would make b read itself.
  ASSERT_EQ(Run("delete a"), 0);
  EXPECT_EQ(Run("rename b a"), 1787);
  ASSERT_NE(Series("B"), nullptr);
}

TEST_F(DependencyUpdateTest, DeletedOperandsClearAndComeBack) {
  ASSERT_EQ(Run("series m = 1"), 0);
  ASSERT_EQ(Run("frml f = x + m"), 0);
  ASSERT_EQ(Run("frml g = m * 2"), 0);
  ASSERT_EQ(Run("delete m"), 0);
  EXPECT_TRUE(IsNA(Series("F")->Value(0)));
  EXPECT_TRUE(IsNA(Series("G")->Value(0)));
  ASSERT_EQ(Run("series q = 5"), 0);
  ASSERT_EQ(Run("rename q m"), 0);  // an object taking the name is picked up
  EXPECT_EQ(Values("G"), std::vector<double>(5, 10));
  EXPECT_EQ(Series("F")->Value(4), 10);
}

TEST_F(DependencyUpdateTest, TrackedSamplesFollowTheSeriesOfTheirCondition) {
  ASSERT_EQ(Run("sample s @all if x > 3"), 0);
  auto* smpl = dynamic_cast<sample*>(current_workfile()->FindObject(vstring("S"), 0, false));
  ASSERT_NE(smpl, nullptr);
  auto count = [&]() {
    int n = 0;
    for (int t = 0; t < current_workfile()->ObsCount(); ++t) n += smpl->IsIncluded(t) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count(), 2);
  // A sample set by command keeps its mask until it is applied again.
  ASSERT_EQ(Run("genr x = 10"), 0);
  EXPECT_EQ(count(), 2);
  // A stored sample (as read from a file) follows its condition, also through a formula.
  ASSERT_EQ(Run("frml y = x - 8"), 0);
  ASSERT_TRUE(smpl->SetStored(vstring("@all if y > 0"), 0));
  EXPECT_EQ(count(), 5);
  ASSERT_EQ(Run("genr x = @trend + 8"), 0);  // y = 0 1 2 3 4
  EXPECT_EQ(count(), 4);
  ASSERT_EQ(Run("genr x = 0"), 0);
  EXPECT_EQ(count(), 0);
}

// A large formula chain recomputed on several threads gives the serial values exactly.
TEST_F(DependencyUpdateTest, ThreadedUpdateEqualsSerial) {
  ASSERT_EQ(Run("wfcreate u 200000"), 0);
  ASSERT_EQ(Run("series x = @trend"), 0);
  ASSERT_EQ(Run("frml a = log(1 + x) * sqr(x + 2) + exp(-x / 1000)"), 0);
  ASSERT_EQ(Run("frml b = a / (1 + x) + sin(x)"), 0);
  expr_set_thread_count(1);
  ASSERT_EQ(Run("genr x = @trend / 3"), 0);
  const std::vector<double> serial = Values("B");
  ASSERT_EQ(Run("genr x = 0"), 0);
  expr_set_thread_count(4);
  ASSERT_EQ(Run("genr x = @trend / 3"), 0);
  const std::vector<double> threaded = Values("B");
  ASSERT_EQ(serial.size(), 200000u);
  EXPECT_EQ(serial, threaded);
  const double t = 12345.0 / 3;
  EXPECT_NEAR(threaded[12345], (std::log(1 + t) * std::sqrt(t + 2) + std::exp(-t / 1000)) / (1 + t) + std::sin(t), 1e-9);
}

}  // namespace
