// RANGE and EXPAND on the current page, typed and from programs, with formula series following
// the new observations.
#include <gtest/gtest.h>

#include <string>

#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/recording_command_host.h"
#include "lang/object_commands/object_command_registration.h"
#include "lang/workfile_commands/workfile_command_registration.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

namespace {

// Runs RANGE and EXPAND lines through the command dispatch and checks the observation count, where
// old values land and what a formula series then holds. The open workbooks and the pending error
// outlive a single test, so both are cleared around each one. No page exists until a test runs
// wfcreate.
class RangeCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    register_object_commands();
    register_workfile_commands();
    ClearError();
  }
  void TearDown() override {
    close_all_workbooks();
    ClearError();
  }
  // Clears the pending error first, so the returned code belongs to this line alone. The handler
  // is new for each line, while the context carries over.
  int32_t Run(const std::string& line, bool inProgram = false) {
    ClearError();
    ExecutionHandler handler(context, inProgram);
    run_command(handler, vstring(line));
    return ErrorCode();
  }
  // A missing series gives -999, which no test expects, so the check fails instead of
  // dereferencing null.
  double Value(const char* name, int i) {
    auto* s = dynamic_cast<series*>(current_workfile()->FindObject(vstring(name), 0, false));
    return s ? s->Value(i) : -999;
  }
  // Declared before context, which is built from it: members are initialised in declaration order.
  RecordingCommandHost session;
  ExecutionContext context{session};
};

TEST_F(RangeCommandsTest, RangeOnAnUndatedPageTakesACount) {
  ASSERT_EQ(Run("wfcreate u 5"), 0);
  ASSERT_EQ(Run("series x = @trend + 1"), 0);
  ASSERT_EQ(Run("range 100", true), 0);
  EXPECT_EQ(current_workfile()->ObsCount(), 100);
  EXPECT_EQ(Value("X", 4), 5);
  EXPECT_TRUE(IsNA(Value("X", 5)));
}

TEST_F(RangeCommandsTest, RangeMovesTheStartAndFormulasFollow) {
  ASSERT_EQ(Run("wfcreate a 2000 2004"), 0);
  ASSERT_EQ(Run("series x = @trend"), 0);  // 0 .. 4
  ASSERT_EQ(Run("frml f = x * 2"), 0);
  // Two years in front turn x into NA NA 0 1 2 3 4, so f is NA at index 1 and 4 * 2 = 8 at index
  // 6.
  ASSERT_EQ(Run("range 1998 2004", true), 0);
  ASSERT_EQ(current_workfile()->ObsCount(), 7);
  EXPECT_EQ(current_workfile()->ObsText(0).str(), "1998");
  EXPECT_TRUE(IsNA(Value("X", 0)));
  EXPECT_EQ(Value("X", 2), 0);
  EXPECT_EQ(Value("F", 6), 8);
  EXPECT_TRUE(IsNA(Value("F", 1)));
}

TEST_F(RangeCommandsTest, ExpandNeverShrinks) {
  ASSERT_EQ(Run("wfcreate q 1990q1 1999q4"), 0);
  ASSERT_EQ(Run("expand 1992q1 1993q4", true), 0);
  EXPECT_EQ(current_workfile()->ObsCount(), 40);
  // Twelve years of quarters make 48; the narrower range before it left all 40.
  ASSERT_EQ(Run("expand 1990q1 2001q4", true), 0);
  EXPECT_EQ(current_workfile()->ObsCount(), 48);
}

TEST_F(RangeCommandsTest, MissingEndOrWorkfileAreErrors) {
  // Must run before wfcreate, while no workfile is open.
  EXPECT_EQ(Run("range 1990 2000", true), 20);
  ASSERT_EQ(Run("wfcreate a 2000 2004"), 0);
  EXPECT_EQ(Run("range 1998", true), 80);
  EXPECT_EQ(Run("expand", true), 80);
  EXPECT_EQ(current_workfile()->ObsCount(), 5);
}

}  // namespace
