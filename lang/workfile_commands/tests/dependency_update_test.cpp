// Formula series, following samples and groups updated through their dependency records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/object_filter.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/expr/expression_series_fill.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/sample_condition_engine.h"
#include "lang/expr/series_generation.h"
#include "lang/workfile_commands/tests/command_session_fixture.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

namespace {

class DependencyUpdateTest : public CommandSessionTest {
protected:
  void SetUp() override {
    CommandSessionTest::SetUp();
    register_expr_sample_conditions();
    register_expression_series_filler();
    ASSERT_EQ(Run("wfcreate u 5"), 0);
    ASSERT_EQ(Run("series x = @trend + 1"), 0);  // 1 2 3 4 5
  }
  void TearDown() override {
    expr_set_thread_count(threads);
    SetUiHost(nullptr);
    set_expression_series_filler(nullptr);
    CommandSessionTest::TearDown();
  }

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

// A group follows the series behind its members: an expression member is computed again when
// its operand changes, and what reads the group follows the group.
TEST_F(DependencyUpdateTest, GroupsRecomputeExpressionMembersAndPassChangesOn) {
  ASSERT_EQ(Run("group g log(x) x"), 0);
  ASSERT_EQ(Run("frml f = @rsum(g)"), 0);
  auto* g = dynamic_cast<series_list*>(current_workfile()->FindObject(vstring("G"), 0, false));
  ASSERT_NE(g, nullptr);
  EXPECT_NEAR(g->GetMember(0)->Value(2), std::log(3.0), 1e-12);
  ASSERT_EQ(Run("genr x = 10"), 0);
  for (int t = 0; t < 5; ++t) {
    EXPECT_NEAR(g->GetMember(0)->Value(t), std::log(10.0), 1e-12) << t;
    EXPECT_NEAR(Series("F")->Value(t), std::log(10.0) + 10, 1e-12) << t;
  }
  // Deleting x: the plain member waits under its name, the expression member has no values.
  ASSERT_EQ(Run("delete x"), 0);
  EXPECT_TRUE(IsNA(g->GetMember(0)->Value(0)));
  EXPECT_TRUE(IsNA(Series("F")->Value(0)));
  ASSERT_EQ(Run("series x = 1"), 0);
  EXPECT_EQ(g->GetMember(1), Series("X"));
  EXPECT_NEAR(Series("F")->Value(4), 1, 1e-12);  // log(1) + 1
}

// A name that records wait for may be taken only by an object of the type they expect.
TEST_F(DependencyUpdateTest, PlaceholdersRefuseObjectsOfAnotherType) {
  ASSERT_EQ(Run("series m = 1"), 0);
  ASSERT_EQ(Run("frml f = m + 1"), 0);
  ASSERT_EQ(Run("series a = 1"), 0);
  ASSERT_EQ(Run("group g a"), 0);
  ASSERT_EQ(Run("delete m a"), 0);
  ASSERT_EQ(Run("sample q @all"), 0);
  struct Case {
    const char* line;
    const char* text;
  } cases[] = {
      {"rename q m", "You may not name a sample M while other objects depend on a series named M"},
      {"rename q a", "You may not name a sample A while a group contains an object named A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), 998) << c.line;
    EXPECT_EQ(ErrorMessage().str(), std::string(c.text) + ".") << c.line;
  }
  ASSERT_NE(current_workfile()->FindObject(vstring("Q"), 0, false), nullptr);
  // A series takes either name.
  ASSERT_EQ(Run("series s = 4"), 0);
  ASSERT_EQ(Run("rename s m"), 0);
  EXPECT_EQ(Values("F"), std::vector<double>(5, 5));
}

// An assignment over a sample of one observation recomputes only the observations that read it,
// and a stored sample re-tests only that observation of its condition.
TEST_F(DependencyUpdateTest, OneAssignedObservationRecomputesOnlyWhatReadsIt) {
  ASSERT_EQ(Run("frml f = x + x(-1)"), 0);  // NA 3 5 7 9
  ASSERT_EQ(Run("sample s @all"), 0);
  auto* smpl = dynamic_cast<sample*>(current_workfile()->FindObject(vstring("S"), 0, false));
  ASSERT_TRUE(smpl->SetStored(vstring("2 4 if x > 2"), 0));  // observations 3 and 4
  ASSERT_TRUE(Series("F")->SetValue(4, 99));  // a mark a whole recomputation would overwrite
  ASSERT_EQ(Run("smpl 2 2"), 0);
  ASSERT_EQ(Run("genr x = 100"), 0);
  ASSERT_EQ(Run("smpl @all"), 0);
  const std::vector<double> f = Values("F");
  EXPECT_TRUE(IsNA(f[0]));
  EXPECT_EQ(f[1], 101);
  EXPECT_EQ(f[2], 103);
  EXPECT_EQ(f[3], 7);
  EXPECT_EQ(f[4], 99);
  std::vector<int> included;
  for (int t = 0; t < 5; ++t) included.push_back(smpl->IsIncluded(t) ? 1 : 0);
  EXPECT_EQ(included, (std::vector<int>{0, 1, 1, 1, 0}));
  // Observation 1 lies outside the ranges "2 4": a change there leaves the mask alone.
  ASSERT_EQ(Run("smpl 1 1"), 0);
  ASSERT_EQ(Run("genr x = 50"), 0);
  ASSERT_EQ(Run("smpl @all"), 0);
  EXPECT_FALSE(smpl->IsIncluded(0));
}

TEST_F(DependencyUpdateTest, WffilterKeepsThePagesFilter) {
  ASSERT_EQ(Run("series xa = 1"), 0);
  ASSERT_EQ(Run("group gx xa"), 0);
  ASSERT_EQ(Run("wffilter x* @ series"), 0);
  const ObjectFilter* filter = current_workfile()->Filter();
  ASSERT_NE(filter, nullptr);
  std::vector<std::string> listed;
  for (nobject* obj : filtered_objects(*current_workfile(), filter)) listed.push_back(obj->GetName().str());
  EXPECT_EQ(listed, (std::vector<std::string>{"X", "XA"}));
  ASSERT_EQ(Run("wffilter"), 0);  // everything again
  EXPECT_GE(filtered_objects(*current_workfile(), current_workfile()->Filter()).size(), 4u);
}

}  // namespace
