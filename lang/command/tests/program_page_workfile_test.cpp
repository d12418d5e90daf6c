// The program page while a workfile page is current: objects live in the workfile page, a local
// subroutine's frame still comes first, and without a workfile the page keeps its own objects.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/recording_command_host.h"

namespace {

class ProgramPageWorkfileTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(4);
  }
  void TearDown() override {
    set_current_workfile(nullptr);
    ClearError();
  }

  // A scalar placed through the holder the evaluator would use.
  Scalar* Place(ObjectHolder* holder, const char* name, double value) {
    auto s = std::make_unique<Scalar>(value);
    if (!s->RenameIn(holder, vstring(name), true, true)) return nullptr;
    return s.release();
  }

  workfile page;
  RecordingCommandHost session;
  ExecutionContext context{session};
};

TEST_F(ProgramPageWorkfileTest, ObjectsGoToTheCurrentWorkfilePage) {
  Scalar* before = Place(context.CurrentPage(), "BEFORE", 1);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(context.CurrentPage(), &context.Page());

  set_current_workfile(&page);
  EXPECT_EQ(context.CurrentPage(), &page);
  Scalar* inside = Place(context.CurrentPage(), "INSIDE", 2);
  ASSERT_NE(inside, nullptr);
  EXPECT_TRUE(page.Contains(*inside));
  EXPECT_EQ(context.Page().FindObject(vstring("INSIDE")), inside);
  // The program page's own objects wait while the workfile is open.
  EXPECT_EQ(context.Page().FindObject(vstring("BEFORE")), nullptr);
  EXPECT_TRUE(context.FindObject(vstring("INSIDE")).found);
  // The page's built-in series cannot be deleted through the program page.
  EXPECT_FALSE(context.Page().DeleteObject(vstring("RESID")));
  EXPECT_TRUE(context.Page().DeleteObject(vstring("INSIDE")));
  EXPECT_EQ(page.FindObject(vstring("INSIDE"), 0, false), nullptr);

  set_current_workfile(nullptr);
  EXPECT_EQ(context.Page().FindObject(vstring("BEFORE")), before);
}

TEST_F(ProgramPageWorkfileTest, LocalSubroutineFramesComeFirst) {
  set_current_workfile(&page);
  ASSERT_NE(Place(context.CurrentPage(), "SHARED", 1), nullptr);
  std::vector<nobject*> locals;
  std::map<std::string, object*> aliases;
  context.Page().PushFrame({&aliases, &locals});
  // Inside a subroutine the evaluator works through the program page and its frame.
  EXPECT_EQ(context.CurrentPage(), &context.Page());
  Scalar* local = Place(context.CurrentPage(), "LOCALONE", 3);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(locals.size(), 1u);
  EXPECT_FALSE(page.Contains(*local));
  EXPECT_EQ(context.Page().FindObject(vstring("SHARED")), nullptr);  // a local subroutine sees its own
  context.Page().PopFrame();
  delete local;

  // A global subroutine (aliases only) places in the workfile page.
  context.Page().PushFrame({&aliases, nullptr});
  Scalar* global = Place(context.CurrentPage(), "GLOBALONE", 4);
  ASSERT_NE(global, nullptr);
  EXPECT_TRUE(page.Contains(*global));
  EXPECT_NE(context.Page().FindObject(vstring("SHARED")), nullptr);
  context.Page().PopFrame();
}

}  // namespace
