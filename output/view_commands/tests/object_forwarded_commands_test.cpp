#include <gtest/gtest.h>

#include "core/objects/type_words.h"
#include "core/options/command_options.h"
#include "lang/expr/object_type_registration.h"
#include "lang/object_commands/tests/object_command_fixture.h"
#include "output/view_commands/object_forwarded_commands.h"
#include "output/view_commands/view_command_registration.h"

namespace {

// Views and procedures of the recording object, sorted by word. Codes below 200 are views.
constexpr KeywordEntry kRecordedWords[] = {
    {"3SLS", 0, 203, 0}, {"COV", 0, 11, 0},    {"HIST", 0, 10, 0}, {"LS", 0, 202, 0},
    {"SOLVE", 0, 204, 0}, {"TEST", 0, 205, 0}, {"WLS", 0, 206, 0},
};
const KeywordTable kRecordedTable{kRecordedWords, static_cast<int>(std::size(kRecordedWords))};
const ClassDescriptor kRecordedClass{&kRecordedTable};

// An object of a given kind that records the view or procedure it was asked for.
class RecordingObject : public nobject {
public:
  explicit RecordingObject(int type) : type_(type) {}
  int TypeCode() const override { return type_; }
  void Write(workIOFile&, ObjEntry&) override {}
  const ClassDescriptor& ClassInfo() const override { return kRecordedClass; }
  // Takes every option word, to record what it was given.
  const OptionTable& MethodOptions(int) const override {
    static constexpr OptionTable kAnyWord{.accepts = [](std::string_view) { return true; }};
    return kAnyWord;
  }
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override {
    std::string words;
    for (const std::string& word : options.Words()) words += (words.empty() ? "" : ",") + word;
    calls.push_back(std::to_string(code) + "|" + words + "|" + text.str());
    return nullptr;
  }
  std::vector<std::string> calls;

private:
  int type_;
};

class ForwardedTest : public ObjectCommandFixture {
protected:
  void SetUp() override {
    ObjectCommandFixture::SetUp();
    register_view_commands();
  }
  RecordingObject* PutRecording(const char* name, int type) {
    return Put(std::make_unique<RecordingObject>(type), name);
  }
};

TEST(ForwardedForms, OptionsAndCointWords) {
  EXPECT_EQ(forwarded_options({}), "()");
  EXPECT_EQ(forwarded_options({"a", "b=2"}), "(a,b=2,)");
  std::vector<std::string> series;
  std::string kept;
  split_coint_words("x 2 y 4 @ z w", series, kept);
  EXPECT_EQ(series, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(kept, "2 4 @ z w");
}

TEST_F(ForwardedTest, SysPicksTheMethodFromTheFirstOption) {
  RecordingObject* s1 = PutRecording("S1", kObjSystem);
  ASSERT_EQ(Run("SYS(3, m=10) S1 words dropped"), 0) << Message();
  ASSERT_EQ(Run("SYS S1"), 0) << Message();
  ASSERT_EQ(Run("SYS(W) S1"), 0) << Message();
  EXPECT_EQ(s1->calls, (std::vector<std::string>{"203|m=10|", "202||", "206||"}));
}

TEST_F(ForwardedTest, SolveRunsTheModelsProcedure) {
  RecordingObject* m1 = PutRecording("M1", kObjModel);
  ASSERT_EQ(Run("SOLVE(d=s) M1 ignored"), 0) << Message();
  EXPECT_EQ(m1->calls, (std::vector<std::string>{"204|d=s|"}));
  PutMatrix("NOTMODEL", 1);
  EXPECT_EQ(Run("SOLVE NOTMODEL"), 72);
  EXPECT_EQ(Run("SOLVE NOSUCH"), 6);
  EXPECT_EQ(Run("SOLVE"), 91);
}

TEST_F(ForwardedTest, SeriesFormsNameTheSeriesAndShowTheView) {
  RecordingObject* x = PutRecording("X", kObjSystem);
  ASSERT_EQ(Run("HIST(b) X extra"), 0) << Message();
  EXPECT_EQ(x->calls, (std::vector<std::string>{"10|b|extra"}));
  ASSERT_EQ(session.presented.size(), 1u);
  EXPECT_EQ(session.presented[0].name, "X");
  EXPECT_EQ(session.presented[0].viewCode, 10);
  EXPECT_EQ(Run("HIST"), 80);
}

TEST_F(ForwardedTest, EquationFormsGoToTheCurrentEquation) {
  EXPECT_EQ(Run("TEST"), 6);
  RecordingObject* eq = PutRecording("EQ1", kObjEquation);
  page->SetActiveObject(eq);
  ASSERT_EQ(Run("TEST(2) c(1)=0"), 0) << Message();
  EXPECT_EQ(eq->calls, (std::vector<std::string>{"205|2|c(1)=0"}));
  page->SetActiveObject(nullptr);
}

// The current equation is the one last made active, named or the page's untitled one, while the
// page holds it: other objects shown in between do not change it.
TEST_F(ForwardedTest, CurrentEquationOutlivesOtherActiveObjects) {
  RecordingObject* eq = PutRecording("EQ1", kObjEquation);
  RecordingObject* other = PutRecording("S1", kObjSystem);
  page->SetActiveObject(eq);
  page->SetActiveObject(other);
  ASSERT_EQ(Run("TEST a"), 0) << Message();
  EXPECT_EQ(eq->calls, (std::vector<std::string>{"205||a"}));
  auto* untitled = static_cast<RecordingObject*>(page->KeepUntitled(std::make_unique<RecordingObject>(kObjEquation)));
  page->SetActiveObject(other);
  ASSERT_EQ(Run("TEST b"), 0) << Message();
  EXPECT_EQ(untitled->calls, (std::vector<std::string>{"205||b"}));
  // A new untitled equation replaces the old one; a deleted current equation is no longer found.
  page->KeepUntitled(nullptr);
  EXPECT_EQ(Run("TEST"), 6);
  page->SetActiveObject(eq);
  ASSERT_EQ(page->DeleteObject("EQ1", 0, false), 1);
  EXPECT_EQ(Run("TEST"), 6);
}

TEST_F(ForwardedTest, GroupFormsUseATemporaryGroupOrTheNamedOne) {
  register_object_type_vocabulary();  // the group's view words, as the program has them
  PutSeries("X", 1);
  PutSeries("Y", 2);
  EXPECT_EQ(Run("CAUSE X Y"), 400);  // a group view this build does not carry out: it reached the group
  EXPECT_EQ(Run("CAUSE X NOSUCH"), 6);
  EXPECT_EQ(Run("STATS"), 80);
}

}  // namespace
