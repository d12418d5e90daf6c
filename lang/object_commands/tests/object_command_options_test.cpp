// The options of the object commands: the words each takes act, others stop the command before
// it changes anything.
#include <string>

#include "core/errors/error_codes.h"
#include "lang/command/command_entry.h"
#include "lang/object_commands/tests/object_command_fixture.h"

namespace {

using ObjectCommandOptions = ObjectCommandFixture;

TEST_F(ObjectCommandOptions, RefusedWordsChangeNothing) {
  PutSeries("X", 1);
  const char* lines[] = {
      "DELETE(NOERRS) X", "D(all) X",         "RENAME(force) X Y", "GENR(r, 1 2, 3 4) Z = 1",
      "SERIES(3) Z",      "FRML(x) Z = X",    "DATA(x) Z",         "PARAM(x) c(1) 1",
      "STOM(x, m, s, t)", "MTOS(m, x, s, p, q)",
  };
  for (const char* line : lines) EXPECT_EQ(Run(line), kErrUnknownOption) << line << ": " << Message();
  EXPECT_NE(Find("X"), nullptr);
  EXPECT_EQ(Find("Y"), nullptr);
  EXPECT_EQ(Find("Z"), nullptr);
}

TEST_F(ObjectCommandOptions, GenrTakesItsSampleAndDirection) {
  PutSeries("X", 1);
  // R runs from the last observation of the sample back, so each value reads the new one after it.
  ASSERT_EQ(Run("GENR Y = X"), 0) << Message();
  ASSERT_EQ(Run("GENR(r, 1 4) Y = Y(1) * 2"), 0) << Message();
  auto* y = dynamic_cast<series*>(Find("Y"));
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->Value(4), 5.0);
  EXPECT_EQ(y->Value(3), 10.0);
  EXPECT_EQ(y->Value(0), 80.0);
}

TEST_F(ObjectCommandOptions, DeleteRecordsTheCommandWhenAsked) {
  PutSeries("X", 1);
  PutSeries("W", 1);
  clear_command_capture();
  ASSERT_EQ(Run("DELETE(NOPROMPT, FORCE) X"), 0) << Message();
  EXPECT_TRUE(command_capture().empty());
  ASSERT_EQ(Run("DELETE(CMDCAPTURE) W"), 0) << Message();
  ASSERT_FALSE(command_capture().empty());
  EXPECT_EQ(command_capture().back(), "delete w");
  EXPECT_EQ(Find("W"), nullptr);
}

TEST_F(ObjectCommandOptions, ConversionsTakeTheirNamesInParenthesesOrAfterTheWord) {
  PutSeries("X", 1);
  ASSERT_EQ(Run("STOM(X, M1)"), 0) << Message();
  ASSERT_EQ(Run("STOM X M2"), 0) << Message();
  auto* m1 = dynamic_cast<Matrix*>(Find("M1"));
  auto* m2 = dynamic_cast<Matrix*>(Find("M2"));
  ASSERT_TRUE(m1 && m2);
  EXPECT_EQ(m1->Rows(), 5);
  EXPECT_EQ(m2->Rows(), 5);
  EXPECT_EQ(Run("STOM(X)"), kErrSyntax);
}

}  // namespace
