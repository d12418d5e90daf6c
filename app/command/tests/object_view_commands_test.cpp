/*
 * Runs the view commands as text against objects put on a page and compares the exact output or
 * the object that results. Run gives the error code, 0 for success, and the written text gathers
 * in out, which is emptied by hand where two outputs are compared. Tables and matrices are
 * addressed here with the column first and the row second, both from 0. FREEZE is checked through
 * the table it leaves on the page, the other commands mostly through their text.
 */
#include <gtest/gtest.h>

#include "app/command/tests/object_command_fixture.h"
#include "core/objects/type_words.h"
#include "lang/expr/object_type_registration.h"
#include "output/tables/table.h"

namespace {

using ViewTest = ObjectCommandFixture;

// The application's object environment reduced to its current page (list views need one).
class PageEnvironment : public ObjectEnvironment {
public:
  // Installs itself as the global environment for its lifetime, and the destructor takes it out
  // again. The page is only borrowed and must outlive this object.
  explicit PageEnvironment(ObjectHolder* page) : page_(page) { set_object_environment(this); }
  ~PageEnvironment() override { set_object_environment(nullptr); }
  ObjectHolder* CurrentPage() override { return page_; }

private:
  ObjectHolder* page_;
};

TEST_F(ViewTest, ShowWritesAMatrixAsATableOfNumbers) {
  // Element takes the column, then the row: 2.5 at (1, 0) is printed under C2 in row R1, and -3 at
  // (0, 1) under C1 in row R2.
  auto m = std::make_unique<Matrix>(2, 2);
  *m->Element(0, 0) = 1;
  *m->Element(1, 0) = 2.5;
  *m->Element(0, 1) = -3;
  *m->Element(1, 1) = 1e-20;
  Put(std::move(m), "M");
  ASSERT_EQ(Run("SHOW M"), 0) << Message();
  EXPECT_EQ(out.str(),
            "     C1      C2\n"
            "R1    1     2.5\n"
            "R2   -3   1e-20\n"
            "==================\n");
}

TEST_F(ViewTest, ShowWritesSeriesAndListsByObservation) {
  PutSeries("X", 1);
  PutSeries("Y", 10);
  ASSERT_EQ(Run("SHOW X Y"), 0) << Message();
  const std::string text = out.str();
  EXPECT_EQ(text.substr(0, text.find('\n')), "obs   X    Y");
  // The series rise by one from their start values, so observation 5 holds 1 + 4 = 5 and 10 + 4 =
  // 14.
  EXPECT_NE(text.find("\n5     5   14\n"), std::string::npos) << text;
}

TEST_F(ViewTest, AGroupMemberByNumber) {
  PutSeries("X", 1);
  PutSeries("Y", 10);
  ASSERT_EQ(Run("GROUP G X Y"), 0) << Message();
  ASSERT_EQ(Run("SHOW G(2)"), 0) << Message();
  EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "obs    Y");
  // On a series the parentheses are a lag: a list of one expression.
  ASSERT_EQ(Run("SHOW X(-1)"), 0) << Message();
  // The first observation has nothing before it, so its lag is NA.
  EXPECT_NE(out.str().find("NA"), std::string::npos) << out.str();
}

TEST_F(ViewTest, ListsOfDifferentKindsAreRefused) {
  PutSeries("X", 1);
  PutMatrix("M", 1);
  // A series and a matrix have no common list view, an unknown name has its own code, and so does
  // a command without an object.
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
  // Column 1, row 2: the second column of the third line. Five letters centred in ten get two
  // spaces, after the ten of the first column, so twelve in all; the untouched middle row prints
  // as an empty line.
  t->SetText(1, 2, "right");
  ASSERT_EQ(Run("PRINT T"), 0) << Message();
  // The table's own layout: ten characters a column, texts centred.
  EXPECT_EQ(out.str(), "   left\n\n            right\n====================\n");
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
  // The refused command must leave the very same object in place, so the pointer is compared.
  EXPECT_EQ(Find("T1"), t);
  ASSERT_EQ(Run("FREEZE(MODE=OVERWRITE, T1) M"), 0) << Message();
  // Only the name is looked up here, because overwriting may have replaced the object that t
  // points to.
  EXPECT_NE(Find("T1"), nullptr);
  EXPECT_EQ(Run("FREEZE(MODE=X) M"), 1558);
  // A name may not begin with a digit.
  EXPECT_EQ(Run("FIX(1T) M"), 17);
}

TEST_F(ViewTest, ForwardedProceduresRunOnTheObject) {
  PutMatrix("M", 1);
  ASSERT_EQ(Run("DO_ M.LABEL(D) My matrix"), 0) << Message();
  EXPECT_EQ(Find("M")->AttributeText("description").str(), "My matrix");
  // The object is found but the view word is not; in the next line the object itself is missing,
  // with the same code as for SHOW.
  EXPECT_EQ(Run("DO M.NOSUCHVIEW"), 187);
  EXPECT_EQ(Run("DO NOSUCH.LABEL x"), 6);
}

TEST_F(ViewTest, ShowWithTheDefaultViewName) {
  PutMatrix("M", 1);
  ASSERT_EQ(Run("SHOW M.DEFAULT"), 0) << Message();
  EXPECT_NE(out.str().find("R2"), std::string::npos);
}

TEST_F(ViewTest, DisplayOfATableShowsPrintsAndFreezesACopy) {
  PutMatrix("M", 1);
  ASSERT_EQ(Run("NEW TABLE(2,2) T"), 0) << Message();
  auto* t = dynamic_cast<Table*>(Find("T"));
  ASSERT_TRUE(t);
  t->SetText(0, 0, "left");
  ASSERT_EQ(Run("PRINT T"), 0) << Message();
  const std::string printed = out.str();
  out.str("");
  ASSERT_EQ(Run("SHOW M.DISPLAY T"), 0) << Message();
  // The matrix only carries the command: the text is that of T itself, for SHOW and PRINT alike.
  EXPECT_EQ(out.str(), printed);
  out.str("");
  ASSERT_EQ(Run("PRINT M.DISPLAY T"), 0) << Message();
  EXPECT_EQ(out.str(), printed);
  ASSERT_EQ(Run("FREEZE(T2) M.DISPLAY T"), 0) << Message();
  auto* frozen = dynamic_cast<Table*>(Find("T2"));
  ASSERT_TRUE(frozen);
  // The frozen table is a separate object with the same cell text, so later changes to one need
  // not reach the other.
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
  const std::string text = out.str();
  EXPECT_EQ(text.substr(0, text.find('\n')), "# NAME                 DESCRIPTION");
  EXPECT_NE(text.find("Y(-1)"), std::string::npos) << text;
  ASSERT_EQ(Run("FREEZE(GM) G.MEMBERS"), 0) << Message();
  auto* frozen = dynamic_cast<Table*>(Find("GM"));
  ASSERT_TRUE(frozen);
  // Column 1 is the name and row 0 the heading, so row 2 is the second member, kept with its lag.
  EXPECT_EQ(frozen->CellText(1, 2, true), "Y(-1)");
}

}  // namespace
