#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/objects/type_words.h"
#include "lang/expr/object_type_registration.h"
#include "lang/object_commands/tests/object_command_fixture.h"
#include "output/table_commands/table_commands.h"
#include "output/tables/table.h"
#include "output/view_commands/view_command_registration.h"

namespace {

// What the session host was asked to present: "name type view-code built-type mode" for each.
class ViewTest : public ObjectCommandFixture {
protected:
  void SetUp() override {
    ObjectCommandFixture::SetUp();
    register_view_commands();
    register_table_commands();
  }
  std::vector<std::string> Presented() const {
    std::vector<std::string> shown;
    for (const RecordingCommandHost::Presentation& p : session.presented)
      shown.push_back(p.name + " " + std::to_string(p.typeCode) + " " + std::to_string(p.viewCode) + " " +
                      std::to_string(p.builtTypeCode) + (p.mode == PresentMode::Print ? " print" : " show"));
    return shown;
  }
};

// The application's object environment reduced to its current page (list views need one).
class PageEnvironment : public ObjectEnvironment {
public:
  explicit PageEnvironment(ObjectHolder* page) : page_(page) { set_object_environment(this); }
  ~PageEnvironment() override { set_object_environment(nullptr); }
  ObjectHolder* CurrentPage() override { return page_; }

private:
  ObjectHolder* page_;
};

TEST_F(ViewTest, ShowPresentsTheObjectsDefaultView) {
  PutMatrix("M", 1);
  PutSeries("X", 1);
  PutSeries("Y", 10);
  const std::string group = " " + std::to_string(kObjGroup) + " -1 0 show";
  const struct {
    const char* command;
    std::string presented;
  } cases[] = {
      {"SHOW M", "M " + std::to_string(kObjMatrix) + " -1 0 show"},
      {"PRINT M", "M " + std::to_string(kObjMatrix) + " -1 0 print"},
      {"SHOW X Y", group},   // an untitled list of the two
      {"SHOW X(-1)", group},  // on a series the parentheses are a lag: a list of one expression
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.command), 0) << c.command << ": " << Message();
    EXPECT_EQ(Presented(), std::vector<std::string>{c.presented}) << c.command;
  }
}

TEST_F(ViewTest, AGroupMemberByNumber) {
  PutSeries("X", 1);
  PutSeries("Y", 10);
  ASSERT_EQ(Run("GROUP G X Y"), 0) << Message();
  ASSERT_EQ(Run("SHOW G(2)"), 0) << Message();
  ASSERT_EQ(session.presented.size(), 1u);
  EXPECT_EQ(session.presented[0].name, "Y");
}

TEST_F(ViewTest, ListsOfDifferentKindsAreRefused) {
  PutSeries("X", 1);
  PutMatrix("M", 1);
  EXPECT_EQ(Run("SHOW X M"), 73);
  EXPECT_EQ(Run("SHOW NOSUCH"), 6);
  EXPECT_EQ(Run("SHOW"), 80);
}

TEST_F(ViewTest, DeclaredTablesShowInTheirTextForm) {
  ASSERT_EQ(Run("NEW TABLE(3,2) T"), 0) << Message();
  auto* t = dynamic_cast<Table*>(Find("T"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Rows(), 3);
  EXPECT_EQ(t->Columns(), 2);
  t->SetText(0, 0, "left");
  t->SetText(1, 2, "right");
  ASSERT_EQ(Run("PRINT T"), 0) << Message();
  EXPECT_EQ(Presented(), std::vector<std::string>{"T " + std::to_string(kObjTable) + " -1 0 print"});
}

TEST_F(ViewTest, FreezeWithoutANamePresentsTheFrozenTable) {
  PutMatrix("M", 2);
  ASSERT_EQ(Run("FREEZE M"), 0) << Message();
  ASSERT_EQ(session.presented.size(), 1u);
  EXPECT_EQ(session.presented[0].name, "");
  EXPECT_EQ(session.presented[0].typeCode, kObjTable);
  EXPECT_EQ(session.presented[0].mode, PresentMode::Freeze);
}

TEST_F(ViewTest, FreezeMakesATableOfTheView) {
  PutMatrix("M", 2);
  ASSERT_EQ(Run("FREEZE(T1) M"), 0) << Message();
  auto* t = dynamic_cast<Table*>(Find("T1"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Rows(), 3);
  EXPECT_EQ(t->Columns(), 3);
  // The name is taken: without MODE=OVERWRITE it stays.
  EXPECT_EQ(Run("FREEZE(T1) M"), 8);
  EXPECT_EQ(Find("T1"), t);
  ASSERT_EQ(Run("FREEZE(MODE=OVERWRITE, T1) M"), 0) << Message();
  EXPECT_NE(Find("T1"), nullptr);
  EXPECT_EQ(Run("FREEZE(MODE=X) M"), 1558);
  EXPECT_EQ(Run("FIX(1T) M"), 17);
  // The name comes first or after the mode; a third word, or one the commands do not take, is
  // refused before anything is frozen.
  ASSERT_EQ(Run("FREEZE(T3, MODE=O) M"), 0) << Message();
  EXPECT_NE(Find("T3"), nullptr);
  EXPECT_EQ(Run("FREEZE(MODE=O, T4, X) M"), 1014);
  EXPECT_EQ(Find("T4"), nullptr);
  EXPECT_EQ(Run("DO(X) M"), 1014);
  EXPECT_EQ(Run("SHOW(MAXIMUM) M"), 1014);
  EXPECT_EQ(Run("PRINT(Q) M"), 1014);
}

// The view commands take their own words and refuse others before they run; the forwarded forms
// pass theirs on to the method, whose table judges them.
TEST_F(ViewTest, ViewCommandsTakeTheirOwnOptions) {
  PutMatrix("M", 2);
  const struct {
    const char* line;
    int code;
  } cases[] = {
      {"SHOW(max) M", 0},       {"SHOW(RESTORE) M", 0},  {"SHOW(big) M", kErrUnknownOption},
      {"PRINT(l) M", 0},        {"PRINT(p) M", 0},       {"PRINT(q) M", kErrUnknownOption},
      {"DO(x) M.LABEL(D) a", kErrUnknownOption},         {"FREEZE(T1, T2) M", kErrUnknownOption},
      {"FREEZE(O=1) M", kErrIllegalName},                {"FREEZE(mode=o, T3) M", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.code) << c.line << ": " << Message();
  EXPECT_EQ(Find("T1"), nullptr);
  EXPECT_NE(Find("T3"), nullptr);
}

TEST_F(ViewTest, ForwardedProceduresRunOnTheObject) {
  PutMatrix("M", 1);
  ASSERT_EQ(Run("DO_ M.LABEL(D) My matrix"), 0) << Message();
  EXPECT_EQ(Find("M")->AttributeText("description").str(), "My matrix");
  EXPECT_EQ(Run("DO M.NOSUCHVIEW"), 187);
  EXPECT_EQ(Run("DO NOSUCH.LABEL x"), 6);
}

TEST_F(ViewTest, ShowWithTheDefaultViewName) {
  PutMatrix("M", 1);
  ASSERT_EQ(Run("SHOW M.DEFAULT"), 0) << Message();
  ASSERT_EQ(session.presented.size(), 1u);
  EXPECT_EQ(session.presented[0].name, "M");
  EXPECT_NE(session.presented[0].viewCode, ObjectView::kDefault);  // the view the word names
}

TEST_F(ViewTest, DisplayOfATableShowsPrintsAndFreezesACopy) {
  PutMatrix("M", 1);
  ASSERT_EQ(Run("NEW TABLE(2,2) T"), 0) << Message();
  auto* t = dynamic_cast<Table*>(Find("T"));
  ASSERT_TRUE(t);
  t->SetText(0, 0, "left");
  // The display builds a copy of the table as M's view.
  ASSERT_EQ(Run("SHOW M.DISPLAY T"), 0) << Message();
  ASSERT_EQ(session.presented.size(), 1u);
  EXPECT_EQ(session.presented[0].name, "M");
  EXPECT_EQ(session.presented[0].builtTypeCode, kObjTable);
  ASSERT_EQ(Run("PRINT M.DISPLAY T"), 0) << Message();
  ASSERT_EQ(session.presented.size(), 1u);
  EXPECT_EQ(session.presented[0].mode, PresentMode::Print);
  ASSERT_EQ(Run("FREEZE(T2) M.DISPLAY T"), 0) << Message();
  auto* frozen = dynamic_cast<Table*>(Find("T2"));
  ASSERT_TRUE(frozen);
  EXPECT_NE(frozen, t);
  EXPECT_EQ(frozen->CellText(0, 0, true), "left");
  EXPECT_EQ(Run("SHOW M.DISPLAY NOSUCH"), 2138);
}

TEST_F(ViewTest, TheMembersViewOfAGroupIsATableOfItsMembers) {
  register_object_type_vocabulary();  // the group's view words
  PageEnvironment environment(page);
  PutSeries("X", 1);
  PutSeries("Y", 10);
  ASSERT_EQ(Run("GROUP G X Y(-1)"), 0) << Message();
  ASSERT_EQ(Run("SHOW G.MEMBERS"), 0) << Message();
  ASSERT_EQ(session.presented.size(), 1u);
  EXPECT_EQ(session.presented[0].name, "G");
  EXPECT_NE(session.presented[0].builtTypeCode, 0);  // the list view of the members
  ASSERT_EQ(Run("FREEZE(GM) G.MEMBERS"), 0) << Message();
  auto* frozen = dynamic_cast<Table*>(Find("GM"));
  ASSERT_TRUE(frozen);
  EXPECT_EQ(frozen->CellText(1, 2, true), "Y(-1)");
}

}  // namespace
