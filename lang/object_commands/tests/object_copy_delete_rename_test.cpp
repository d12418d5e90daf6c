/*
 * Runs COPY, COPYATTR, DELETE and RENAME as typed command lines and checks both the error code and
 * what the page holds afterwards. Each test starts from the fixture's fresh page of five
 * observations, puts objects on it, calls Run and looks them up again with Find. Run clears the
 * pending error first, so a code or Message belongs to the last line run. A pointer kept from
 * PutMatrix or PutSeries is read again only where the command must leave that object in place;
 * after a replacement the test asks Find for the new one.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/objects/type_words.h"
#include "data/workfile/series/var_list.h"
#include "lang/object_commands/object_copy.h"
#include "lang/object_commands/tests/object_command_fixture.h"

namespace {

using CopyTest = ObjectCommandFixture;

// The source is changed after the copy: its element becomes 99 while the copy still reads 3, so
// the two share no data. The description has to travel with the copy.
TEST_F(CopyTest, CopyIsIndependentOfItsSource) {
  Matrix* m = PutMatrix("M", 3);
  m->SetDescription("the source");
  ASSERT_EQ(Run("COPY M M2"), 0) << Message();
  auto* copy = dynamic_cast<Matrix*>(Find("M2"));
  ASSERT_TRUE(copy);
  ASSERT_NE(copy, m);
  *m->Element(0, 0) = 99;
  EXPECT_EQ(*copy->Element(0, 0), 3.0);
  EXPECT_EQ(copy->AttributeText("description").str(), "the source");
}

// The text matched by the star in the source fills the star in the destination, so A2 becomes B2;
// the value 2 shows that the pairs were not crossed.
TEST_F(CopyTest, WildcardsRenameByPattern) {
  PutMatrix("A1", 1);
  PutMatrix("A2", 2);
  ASSERT_EQ(Run("COPY A* B*"), 0) << Message();
  ASSERT_TRUE(Find("B1"));
  ASSERT_TRUE(Find("B2"));
  EXPECT_EQ(*static_cast<Matrix*>(Find("B2"))->Element(0, 0), 2.0);
}

// X* X*_OLD: each source is copied once, before any copy could overwrite a source.
TEST_F(CopyTest, DestinationsThatMatchTheSourcePatternAreCopiedOnce) {
  // For X the star is empty, giving X_OLD; for X_OLD it is "_OLD", giving X_OLD_OLD. The old X_OLD
  // holds 5 and must reach X_OLD_OLD before the 1 from X replaces it. A third suffix would mean
  // that a fresh copy had been taken as a source.
  PutMatrix("X", 1);
  PutMatrix("X_OLD", 5);
  ASSERT_EQ(Run("COPY(O) X* X*_OLD"), 0) << Message();
  ASSERT_TRUE(Find("X_OLD"));
  ASSERT_TRUE(Find("X_OLD_OLD"));
  EXPECT_EQ(*static_cast<Matrix*>(Find("X_OLD"))->Element(0, 0), 1.0);
  EXPECT_EQ(*static_cast<Matrix*>(Find("X_OLD_OLD"))->Element(0, 0), 5.0);
  EXPECT_FALSE(Find("X_OLD_OLD_OLD"));
}

// With P an existing destination is no error: the command answers 0 and Y stays the same object.
// Without an option COPY replaces it.
TEST_F(CopyTest, ProtectLeavesTheExistingObjectAndOverwriteReplacesIt) {
  PutMatrix("X", 1);
  Matrix* y = PutMatrix("Y", 2);
  ASSERT_EQ(Run("COPY(P) X Y"), 0) << Message();
  EXPECT_EQ(Find("Y"), y);
  EXPECT_EQ(*y->Element(0, 0), 2.0);
  ASSERT_EQ(Run("COPY X Y"), 0) << Message();
  EXPECT_EQ(*static_cast<Matrix*>(Find("Y"))->Element(0, 0), 1.0);
}

// An object that others hold, or that is protected, keeps its name and its data.
TEST_F(CopyTest, ObjectsThatMayNotBeReplacedStay) {
  // A use count gives error 481 and delete protection gives error 8; in both cases Find must
  // return the very same object. The use is released again before the second case.
  PutMatrix("X", 1);
  Matrix* held = PutMatrix("Y", 2);
  held->AddUse();
  EXPECT_EQ(Run("COPY X Y"), 481);
  EXPECT_EQ(Find("Y"), held);
  EXPECT_EQ(*held->Element(0, 0), 2.0);
  held->ReleaseUse();
  Matrix* guarded = PutMatrix("Z", 3);
  guarded->SetProtection(kProtectNoDelete);
  EXPECT_EQ(Run("COPY X Z"), 8);
  EXPECT_EQ(Find("Z"), guarded);
}

// PutSeries(X, 1) fills 1 to 5, so index 4 of the copy reads 5. The copied group must keep both
// members.
TEST_F(CopyTest, SeriesAndGroupsCopyWithinThePage) {
  PutSeries("X", 1);
  PutSeries("Y", 10);
  ASSERT_EQ(Run("COPY X X2"), 0) << Message();
  auto* x2 = dynamic_cast<series*>(Find("X2"));
  ASSERT_TRUE(x2);
  EXPECT_EQ(x2->Value(4), 5.0);
  ASSERT_EQ(Run("GROUP G X Y"), 0) << Message();
  ASSERT_EQ(Run("COPY G G2"), 0) << Message();
  auto* g2 = dynamic_cast<var_list*>(Find("G2"));
  ASSERT_TRUE(g2);
  EXPECT_EQ(g2->Count(), 2);
}

// A third name, a missing source, a name starting with a digit, an unknown page and a malformed
// location each have their own line here, the last two sharing 1752. None of them may leave a Y
// behind.
TEST_F(CopyTest, CommandErrors) {
  PutMatrix("X", 1);
  EXPECT_EQ(Run("COPY X Y Z"), 1766);
  EXPECT_EQ(Run("COPY NOSUCH Y"), 6);
  EXPECT_EQ(Run("COPY X 1Y"), 17);
  EXPECT_EQ(Run("COPY X NOPAGE\\Y"), 1752);
  EXPECT_EQ(Run("COPY X :::::Y"), 1752);
  EXPECT_FALSE(Find("Y"));
  EXPECT_EQ(Run("COPY NOSUCH* Y*"), 0);  // a pattern that matches nothing copies nothing
}

// The current page decides where an unqualified name is looked up, so PAGE1 is made current again
// after the second page is added, and once more after AddWorkfile, which makes its new workfile
// current. The lower-case container, page and name must resolve as well.
TEST_F(CopyTest, CopiesToAnotherPageOrWorkfile) {
  workbook* first = book;
  auto second = std::make_unique<workfile>();
  second->InitializeUndated(5);
  workfile* other = second.get();
  first->AddPage(std::move(second));
  first->AssignPageName(*other, vstring("OTHER"));
  first->SetCurrentPage(page);
  PutMatrix("M", 4);
  ASSERT_EQ(Run("COPY M OTHER\\M"), 0) << Message();
  auto* copy = dynamic_cast<Matrix*>(other->FindObject(vstring("M")));
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy->Element(1, 1), 4.0);

  workfile* elsewhere = AddWorkfile("MYWF2", "PG");
  set_current_workfile(page);
  ASSERT_EQ(Run("COPY M mywf2::pg\\m5"), 0) << Message();
  EXPECT_TRUE(elsewhere->FindObject(vstring("M5")));
  EXPECT_EQ(Run("COPY M nowf::pg\\m5"), 1752);
  // Series between pages need frequency conversion, which this build does not hold.
  PutSeries("X", 1);
  EXPECT_EQ(Run("COPY X OTHER\\X"), 998);
  EXPECT_FALSE(other->FindObject(vstring("X")));
}

// X2 never gets a value, so DROPEMPTY leaves out Y2 but keeps Y1. The same copy without the option
// must still make Z2.
TEST_F(CopyTest, DropEmptyRemovesCopiedSeriesWithoutObservations) {
  PutSeries("X1", 1);
  auto empty = std::make_unique<series>(*page);
  Put(std::move(empty), "X2");
  ASSERT_EQ(Run("COPY(DROPEMPTY) X* Y*"), 0) << Message();
  EXPECT_TRUE(Find("Y1"));
  EXPECT_FALSE(Find("Y2"));
  ASSERT_EQ(Run("COPY X* Z*"), 0) << Message();
  EXPECT_TRUE(Find("Z2"));
}

// By default only attributes that Y lacks are added: Units stays euros, Source and the description
// arrive, and the conversion method stays 0 because FC was not given. With O the attributes of X
// replace those of Y, so Own disappears, while FC and FORMAT bring over 3 and 7. An unknown page
// is error 1635 here, where COPY gives 1752.
TEST_F(CopyTest, CopyAttrAddsWhatTheDestinationLacks) {
  series* x = PutSeries("X", 1);
  series* y = PutSeries("Y", 2);
  x->SetAttribute(INT_MAX, vstring("Units"), vstring("dollars"), false, false, false);
  x->SetAttribute(INT_MAX, vstring("Source"), vstring("survey"), false, false, false);
  x->SetDescription("from x");
  x->SetConversionMethods(3);
  x->SetFormatCode(7);
  y->SetAttribute(INT_MAX, vstring("Units"), vstring("euros"), false, false, false);
  y->SetAttribute(INT_MAX, vstring("Own"), vstring("kept"), false, false, false);
  ASSERT_EQ(Run("COPYATTR X Y"), 0) << Message();
  EXPECT_EQ(y->AttributeText("Units").str(), "euros");
  EXPECT_EQ(y->AttributeText("Source").str(), "survey");
  EXPECT_EQ(y->AttributeText("Own").str(), "kept");
  EXPECT_EQ(y->AttributeText("Description").str(), "from x");
  EXPECT_EQ(y->ConversionMethods(), 0);
  ASSERT_EQ(Run("COPYATTR(O, FC, FORMAT) X Y"), 0) << Message();
  EXPECT_EQ(y->AttributeText("Units").str(), "dollars");
  EXPECT_TRUE(y->AttributeText("Own").isNull());
  EXPECT_EQ(y->ConversionMethods(), 3);
  EXPECT_EQ(y->FormatCode(), 7);
  EXPECT_EQ(Run("COPYATTR X NOPAGE\\Y"), 1635);
  EXPECT_EQ(Run("COPYATTR X NOSUCH"), 6);
}

// Each spelling of a mode does what its short form does; a word neither command reads is refused,
// named, before anything is copied.
TEST_F(CopyTest, OptionSpellingsAndRefusedWords) {
  // Fill is called directly, so the spellings are checked against the option table without running
  // a copy.
  CommandOptions all;
  EXPECT_TRUE(all.Fill({"o", "OVERWRITE", "m", "merge", "p", "protect", "link", "noerr", "dropempty", "legacy",
                        "c=sum", "smpl=@all", "rho=0.5"},
                       kObjectCopyOptions, "COPY"))
      << Message();
  PutMatrix("X", 1);
  Matrix* y = PutMatrix("Y", 2);
  ASSERT_EQ(Run("COPY(protect) X Y"), 0) << Message();
  EXPECT_EQ(*y->Element(0, 0), 2.0);
  ASSERT_EQ(Run("COPY(OVERWRITE, legacy) X Y"), 0) << Message();
  EXPECT_EQ(*static_cast<Matrix*>(Find("Y"))->Element(0, 0), 1.0);
  series* a = PutSeries("A", 1);
  series* b = PutSeries("B", 5);
  a->SetAttribute(INT_MAX, vstring("Units"), vstring("dollars"), false, false, false);
  b->SetAttribute(INT_MAX, vstring("Units"), vstring("euros"), false, false, false);
  ASSERT_EQ(Run("COPYATTR(override) A B"), 0) << Message();
  EXPECT_EQ(b->AttributeText("Units").str(), "dollars");
  // The cases cover an unknown word, an unknown key, a value given to a plain word, a value that
  // is not a number, and a word that COPYATTR does not take. Z must be absent after each, since
  // options are read before the copy starts.
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"COPY(bogus) X Z", "bogus is an unrecognized option for COPY."},
      {"COPY(g=b) X Z", "g=b is an unrecognized option for COPY."},
      {"COPY(link=1) X Z", "link=1 is an unrecognized option for COPY."},
      {"COPY(rho=high) X Z", "'rho=high' is an invalid option for COPY."},
      {"COPYATTR(replace) X Z", "replace is an unrecognized option for COPYATTR."},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Run(c.line), 0) << c.line;
    EXPECT_EQ(Message(), c.message);
    EXPECT_FALSE(Find("Z")) << c.line;
  }
}

using DeleteTest = ObjectCommandFixture;

// D is the short form of DELETE and takes the same names.
TEST_F(DeleteTest, WildcardsDeleteOnlyMatches) {
  PutMatrix("M1", 1);
  PutMatrix("M2", 1);
  PutMatrix("N1", 1);
  ASSERT_EQ(Run("DELETE M*"), 0) << Message();
  EXPECT_FALSE(Find("M1"));
  EXPECT_FALSE(Find("M2"));
  EXPECT_TRUE(Find("N1"));
  EXPECT_EQ(Run("D N1"), 0);
  EXPECT_FALSE(Find("N1"));
}

// Deletion goes on past the object it cannot remove: M before Y and X after it are both gone, and
// the error about Y is still pending at the end. The in-use flag is set by hand to get this
// wording.
TEST_F(DeleteTest, AnObjectInUseIsReportedAndKept) {
  PutSeries("X", 1);
  PutSeries("Y", 1);
  PutMatrix("M", 1);
  ASSERT_EQ(Run("GROUP G Y"), 0) << Message();
  Find("Y")->SetProtection(kProtectNoDelete | kProtectInUse);
  EXPECT_EQ(Run("DELETE M Y X"), 11);
  EXPECT_EQ(Message(), "Y is in use by another object and cannot be renamed or deleted.");
  EXPECT_FALSE(Find("M"));
  EXPECT_FALSE(Find("X"));
  EXPECT_TRUE(Find("Y"));
}

// A pattern without matches is no error, but a plain missing name is error 6 unless NOERR is
// given. No name at all is error 80, and D= is refused with 998.
TEST_F(DeleteTest, MissingNamesAreErrorsUnlessWildcardOrNoerr) {
  EXPECT_EQ(Run("DELETE NOSUCH"), 6);
  EXPECT_EQ(Run("DELETE NOSUCH*"), 0);
  EXPECT_EQ(Run("DELETE(NOERR) NOSUCH"), 0);
  EXPECT_EQ(Run("DELETE"), 80);
  EXPECT_EQ(Run("DELETE(D=MYDB) X"), 998);
}

using RenameTest = ObjectCommandFixture;

// Several plain names are read as old and new in turn, so X Y Z W renames X to Y and Z to W; the
// values 3 and 4 follow their objects. The object's own name must agree with the name the page
// finds it by.
TEST_F(RenameTest, PairsAndPatterns) {
  PutMatrix("A1", 1);
  PutMatrix("A2", 2);
  PutMatrix("X", 3);
  PutMatrix("Z", 4);
  ASSERT_EQ(Run("RENAME A* B*"), 0) << Message();
  EXPECT_TRUE(Find("B1"));
  EXPECT_TRUE(Find("B2"));
  EXPECT_FALSE(Find("A1"));
  ASSERT_EQ(Run("R X Y Z W"), 0) << Message();
  EXPECT_EQ(*static_cast<Matrix*>(Find("Y"))->Element(0, 0), 3.0);
  EXPECT_EQ(*static_cast<Matrix*>(Find("W"))->Element(0, 0), 4.0);
  EXPECT_EQ(Find("B1")->GetName().str(), "B1");
}

// Every new name is checked first: one taken name leaves all objects with their old names.
TEST_F(RenameTest, AFailedRenameKeepsEveryOldName) {
  // A1 to B1 would succeed alone, but A2 to B2 meets an existing object, so error 8 must come
  // before B1 appears.
  PutMatrix("A1", 1);
  PutMatrix("A2", 2);
  PutMatrix("B2", 3);
  EXPECT_EQ(Run("RENAME A* B*"), 8);
  EXPECT_TRUE(Find("A1"));
  EXPECT_TRUE(Find("A2"));
  EXPECT_FALSE(Find("B1"));
  EXPECT_EQ(Run("RENAME A1 1BAD"), 17);
  EXPECT_EQ(Find("A1")->GetName().str(), "A1");
}

// Under a pattern the protected P1 is passed over without an error and P2 is still renamed. Naming
// P1 directly gives error 11, here with the wording for an object that is not in use.
TEST_F(RenameTest, ProtectedObjectsAreRefusedByNameAndSkippedUnderWildcards) {
  PutMatrix("P1", 1)->SetProtection(kProtectNoRename);
  PutMatrix("P2", 2);
  ASSERT_EQ(Run("RENAME P* Q*"), 0) << Message();
  EXPECT_TRUE(Find("P1"));
  EXPECT_TRUE(Find("Q2"));
  EXPECT_EQ(Run("RENAME P1 Q1"), 11);
  EXPECT_EQ(Message(), "P1 cannot be renamed or deleted.");
}

}  // namespace
