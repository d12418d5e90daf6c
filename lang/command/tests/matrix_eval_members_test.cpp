#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "lang/command/tests/matrix_eval_fixture.h"

namespace {

// An object answering a few members the way estimation objects do: a number, a text, and a
// number picked by an argument.
class MemberObject : public Scalar {
public:
  MemberResult& GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) override {
    if (word == vstring("@R2")) {
      result.SetNumber(0.75);
    } else if (word == vstring("@SE")) {
      result.SetText(vstring("text member"));
    } else if (word == vstring("@DW")) {
      result.SetNumber(argument.str() == "2" ? 20.0 : -1.0);
    } else {
      SetErrorText(kErrNotMember, word, GetName());
      result.Clear();
    }
    return result;
  }
};

class ObjectMembersTest : public MatrixEvalTest {};

TEST_F(ObjectMembersTest, NumbersTextsAndArguments) {
  page.Add("EQ1", new MemberObject());
  EXPECT_EQ(Number("eq1.@r2 * 2"), 1.5);
  EXPECT_EQ(Text("eq1.@se"), "text member");
  EXPECT_EQ(Number("eq1.@dw(2)"), 20.0);
  EXPECT_EQ(Number("eq1.@dw(1+1.5)"), 20.0);  // a scalar argument goes in as its integer part
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(ObjectMembersTest, UnknownMembersAndMissingObjects) {
  page.Add("EQ1", new MemberObject());
  Number("eq1.@aic");
  EXPECT_EQ(ErrorCode(), kErrNotMember);
  ClearError();
  Number("nothing.@r2");
  EXPECT_NE(ErrorCode(), 0);
}

}  // namespace
