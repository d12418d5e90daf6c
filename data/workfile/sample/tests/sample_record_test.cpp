// SMPL's end: the sample is set, the choice of also setting the page's sample is remembered in
// flag byte 0, and the command the action stands for is recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "core/objects/object_method.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/page.h"

namespace {

// Keeps the text of recorded commands in the order they arrive, so the tests can check both
// content and sequence.
class RecordingEnvironment final : public ObjectEnvironment {
public:
  void RecordCommand(const vstring& text, uint32_t) override { recorded.push_back(text.str()); }
  std::vector<std::string> recorded;
};

class SampleRecord : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(10);
    // Installed once the page is ready, so the list holds only what the test itself does. TearDown
    // takes the pointer out again before the environment is destroyed.
    set_object_environment(&environment);
  }
  void TearDown() override {
    set_object_environment(nullptr);
    ClearError();
  }
  RecordingEnvironment environment;
  workfile page;
};

TEST_F(SampleRecord, PageSampleRecordsSmpl) {
  // The page's own sample is recorded as a plain smpl command, without an object name.
  ASSERT_TRUE(page.CurrentSample()->SetAndRecord(vstring("2 5"), false));
  EXPECT_EQ(page.CurrentSample()->Count(), 4);
  EXPECT_EQ(environment.recorded, (std::vector<std::string>{"smpl 2 5"}));
}

TEST_F(SampleRecord, NamedSampleRecordsSetAndCanCarryThePageAlong) {
  sample s1(&page);
  s1.SetName("S1", false);
  // With true the named sample is set and recorded first, then the page's sample. The flag byte
  // keeps the choice, and a later call with false puts it back to 0.
  ASSERT_TRUE(s1.SetAndRecord(vstring("3 4"), true));
  EXPECT_EQ(s1.Count(), 2);
  EXPECT_EQ(s1.GetFlagByte(0), 1);
  EXPECT_EQ(page.CurrentSample()->Count(), 2);
  EXPECT_EQ(environment.recorded, (std::vector<std::string>{"S1.set 3 4", "smpl 3 4"}));

  environment.recorded.clear();
  ASSERT_TRUE(s1.SetAndRecord(vstring("1 8"), false));
  EXPECT_EQ(s1.GetFlagByte(0), 0);
  EXPECT_EQ(page.CurrentSample()->Count(), 2);  // the page's sample stays
  EXPECT_EQ(environment.recorded, (std::vector<std::string>{"S1.set 1 8"}));
}

TEST_F(SampleRecord, FailureRecordsNothing) {
  sample s1(&page);
  s1.SetName("S1", false);
  // The text fails before anything is recorded. The page's sample keeps its ten observations
  // although true asked to carry it along.
  EXPECT_FALSE(s1.SetAndRecord(vstring("3 NOSUCHWORD"), true));
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
  EXPECT_TRUE(environment.recorded.empty());
  EXPECT_EQ(page.CurrentSample()->Count(), 10);
}

TEST_F(SampleRecord, SetProcedureNeedsAText) {
  sample s1(&page);
  s1.SetName("S1", false);
  int code = 201;
  // A text of blanks alone counts as missing.
  run_object_method(s1, code, "METHOD", {}, vstring("  "));
  EXPECT_EQ(ErrorCode(), 2542);
  ClearError();
  code = 201;
  // The blanks around the text are dropped from the recorded command. "4 6" selects observations 3
  // to 5.
  run_object_method(s1, code, "METHOD", {}, vstring(" 4 6 "));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(s1.Count(), 3);
  EXPECT_EQ(environment.recorded, (std::vector<std::string>{"S1.set 4 6"}));
}

}  // namespace
