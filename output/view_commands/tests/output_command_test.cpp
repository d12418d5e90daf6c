/*
 * Runs OUTPUT, PRINT and SHOW lines through the object command fixture and checks what they leave
 * behind: the fields of the shared print redirection, the objects made under the redirected names,
 * and the presentations the recording session received. Each OUTPUT changes what later commands
 * do, so the order of the lines within a test matters.
 */
#include "output/view_commands/output_command.h"

#include <gtest/gtest.h>

#include <string>

#include "lang/object_commands/tests/object_command_fixture.h"
#include "output/spool/spool_object.h"
#include "output/tables/table.h"
#include "output/view_commands/view_command_registration.h"

namespace {

class OutputTest : public ObjectCommandFixture {
protected:
  void SetUp() override {
    ObjectCommandFixture::SetUp();
    register_view_commands();
    // The redirection lives outside the fixture, so without this reset a destination set by one
    // test would carry over into the next.
    print_redirection() = PrintRedirection{};
  }
};

TEST_F(OutputTest, OutputDestinations) {
  ASSERT_EQ(Run("OUTPUT(S)"), 0) << Message();
  EXPECT_TRUE(print_redirection().redirectionOn);
  EXPECT_EQ(print_redirection().destination, 3);
  EXPECT_EQ(print_redirection().statusText, "Output(S) = SPOOL01");
  ASSERT_EQ(Run("OUTPUT mytable"), 0) << Message();
  EXPECT_EQ(print_redirection().destination, 2);
  EXPECT_EQ(print_redirection().frozenName, "MYTABLE");
  EXPECT_EQ(print_redirection().statusText, "Output(F) = MYTABLE");
  ASSERT_EQ(Run("OUTPUT(S) myspool"), 0) << Message();
  // No name is given, so the spool of the previous command is kept; the first OUTPUT(S) above had
  // none to keep and fell back to SPOOL01.
  ASSERT_EQ(Run("OUTPUT(S)"), 0) << Message();
  EXPECT_EQ(print_redirection().spoolName, "MYSPOOL");
  ASSERT_EQ(Run("OUTPUT OFF"), 0);
  EXPECT_FALSE(print_redirection().redirectionOn);
}

TEST_F(OutputTest, OutputErrors) {
  EXPECT_EQ(Run("OUTPUT(F,S) x"), 1513);
  EXPECT_EQ(Run("OUTPUT(F)"), 1517);
  EXPECT_EQ(Run("OUTPUT(F) ABCDEFGHIJKLMNOPQR"), 1516);
  // Seventeen characters pass and the eighteen above are refused, which pins the longest name.
  EXPECT_EQ(Run("OUTPUT(F) ABCDEFGHIJKLMNOPQ"), 0);
  // The options act in the order written: the first destination is set before the second is refused.
  EXPECT_EQ(Run("OUTPUT(T, S) out"), 1513);
  EXPECT_EQ(print_redirection().destination, kRedirectText);
  EXPECT_EQ(Run("OUTPUT(Q) x"), 1014);
}

TEST_F(OutputTest, PrintedViewsFollowTheRedirection) {
  PutMatrix("M", 1);
  ASSERT_EQ(Run("OUTPUT myout"), 0) << Message();
  ASSERT_EQ(Run("PRINT M"), 0) << Message();
  ASSERT_EQ(Run("PRINT M"), 0) << Message();
  EXPECT_TRUE(session.presented.empty());
  EXPECT_TRUE(dynamic_cast<Table*>(Find("MYOUT")));
  // MYOUT is taken by the first print, so the second gets a numbered name and both tables exist.
  EXPECT_TRUE(dynamic_cast<Table*>(Find("MYOUT01")));
  ASSERT_EQ(Run("OUTPUT(S) sp1"), 0) << Message();
  ASSERT_EQ(Run("PRINT M"), 0) << Message();
  ASSERT_EQ(Run("PRINT M"), 0) << Message();
  auto* spool = dynamic_cast<SpoolViewObject*>(Find("SP1"));
  ASSERT_TRUE(spool);
  // A spool collects both prints in one object, where the table destination made an object for
  // each.
  EXPECT_EQ(spool->Count(), 2);
  EXPECT_TRUE(session.presented.empty());
  // SHOW is not printing: it still shows the view.
  ASSERT_EQ(Run("SHOW M"), 0) << Message();
  ASSERT_EQ(session.presented.size(), 1u);
  EXPECT_EQ(session.presented[0].mode, PresentMode::Show);
  ASSERT_EQ(Run("OUTPUT OFF"), 0);
  ASSERT_EQ(Run("PRINT M"), 0) << Message();
  // Still one, although SHOW presented M before: the record does not add up over commands.
  ASSERT_EQ(session.presented.size(), 1u);
  EXPECT_EQ(session.presented[0].name, "M");
  EXPECT_EQ(session.presented[0].mode, PresentMode::Print);
}

}  // namespace
