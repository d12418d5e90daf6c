// Spool procs and data members as the command layer calls them: the proc word gives the code,
// HandleCommand gets the option words and the argument text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/page.h"
#include "output/spool/spool_object.h"
#include "output/spool/tests/spool_test_support.h"
#include "output/tables/dense_sheet.h"

namespace {

// Puts two sheets, T1 and T2, on the page beside the spool OUT. The spool itself starts empty, so
// each test fills it through the procs by naming these page objects.
class SpoolProcs : public SpoolOnPage {
protected:
  void SetUp() override {
    SpoolOnPage::SetUp();
    for (const char* n : {"T1", "T2"}) ASSERT_TRUE(page.AddObject(named_sheet(n)));
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (int i = 0; i < spool->Count(); ++i) out.push_back(spool->GetMember(i)->GetName().str());
    return out;
  }
};

TEST_F(SpoolProcs, AppendAndInsertCopyWorkfileObjectsIntoPlace) {
  // Object names are matched without regard to case, and members are appended in the order the
  // argument lists them.
  EXPECT_EQ(Run("APPEND", "", "t1 t2"), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"T1", "T2"}));
  EXPECT_EQ(Run("ADD", "NAME=FIRST", "T1"), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"T1", "T2", "FIRST"}));
  // LOC names the member to place against. With T1, T2, FIRST in the spool, BEFORE T2 puts MID at
  // index 1.
  EXPECT_EQ(Run("INSERT", "LOC=T2, OFFSET=BEFORE, NAME=MID", "T1"), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"T1", "MID", "T2", "FIRST"}));
  // LOC also takes a number, counted from 1, so 1 is T1 and AFTER puts SECOND at index 1.
  EXPECT_EQ(Run("INSERT", "LOC=1, OFFSET=AFTER, NAME=SECOND", "T2"), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"T1", "SECOND", "MID", "T2", "FIRST"}));
  // A taken name is refused unless MODE=OVERWRITE is given. Overwriting drops the old MID and
  // appends the new one, so MID moves from index 2 to the end.
  EXPECT_EQ(Run("APPEND", "NAME=MID", "T1"), 1587);
  EXPECT_EQ(Run("APPEND", "NAME=MID, MODE=OVERWRITE", "T2"), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"T1", "SECOND", "T2", "FIRST", "MID"}));
  EXPECT_EQ(Run("INSERT", "LOC=T1, OFFSET=SIDEWAYS", "T1"), 1577);
  EXPECT_EQ(Run("APPEND", "", ""), 1537);
  EXPECT_EQ(Run("APPEND", "", "NOSUCH"), 1548);
  EXPECT_EQ(Run("ADDFOLDER", "", "\"Group\""), 0);
  // Five members hold indexes 0 to 4, so the folder is at 5, under its title in upper case.
  EXPECT_EQ(spool->GetMember(5)->GetName().str(), "GROUP");
  auto* copy = dynamic_cast<Table*>(spool->GetMember(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->CellText(0, 0, false), "T1");
  EXPECT_NE(static_cast<nobject*>(copy), page.FindObject(vstring("T1"), 0, false));  // a copy
}

TEST_F(SpoolProcs, RemoveRenameCommentAndLayout) {
  ASSERT_EQ(Run("APPEND", "", "T1 T2"), 0);
  EXPECT_EQ(Run("REMOVE", "", ""), 1538);
  EXPECT_EQ(Run("REMOVE", "", "ZZ"), 1548);
  // Run clears the error state before it returns, so the text has to be read from message.
  EXPECT_NE(message.find("The object \"ZZ\""), std::string::npos) << message;
  EXPECT_EQ(Run("REMOVE", "", "3"), 1548);  // numbers count from 1 up to @COUNT
  EXPECT_EQ(Run("NAME", "", "1"), 1578);
  EXPECT_EQ(Run("NAME", "", "1 renamed"), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"RENAMED", "T2"}));
  EXPECT_EQ(Run("COMMENT", "", "T2 \"checked by hand\""), 0);
  EXPECT_NE(spool->GetMember(1)->LabelText(true).str().find("checked by hand"), std::string::npos);
  EXPECT_EQ(Run("DISPLAYNAME", "", "T2 \"Second table\""), 0);
  EXPECT_EQ(spool->GetMember(1)->GetDisplayName().str(), "Second table");
  // Measures are kept as whole tenths with the rest cut off: 0.55 becomes 5, not 6, and the 1.5
  // below becomes 15.
  EXPECT_EQ(Run("VERTINDENT", "", "T2 0.55"), 0);
  EXPECT_EQ(spool->MemberRecord(1)->vertIndent, 5);
  EXPECT_EQ(Run("HORIZINDENT", "", "T2 6"), 1565);
  EXPECT_EQ(Run("LEFTMARGIN", "", "1.5"), 0);
  EXPECT_EQ(spool->LeftMargin(), 15);
  EXPECT_EQ(Run("VERTSPACING", "", "9"), 1564);
  EXPECT_EQ(Run("TOPMARGIN", "OBJ=T2", "1"), 1592);
  // One call can clear and set flags, by the sign before each word.
  EXPECT_EQ(Run("OPTIONS", "", "-tree +comments"), 0);
  EXPECT_EQ(spool->Flags() & spoolflag::kTree, 0u);
  EXPECT_NE(spool->Flags() & spoolflag::kComments, 0u);
  EXPECT_EQ(Run("REMOVE", "", "RENAMED"), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"T2"}));
}

TEST_F(SpoolProcs, DataMembers) {
  ASSERT_EQ(Run("APPEND", "", "T1 T2"), 0);
  // GetAttribute needs the code that LookupMember finds for the word, so the two run in that
  // order. Errors are cleared first so that ErrorCode afterwards speaks for this lookup alone.
  auto member = [&](const char* word, const char* argument) {
    ClearError();
    int code = 0;
    spool->LookupMember(vstring(word), &code);
    MemberResult result;
    spool->GetAttribute(result, vstring(word), vstring(argument), code);
    return result;
  };
  EXPECT_EQ(member("@COUNT", "").number, 2);
  EXPECT_EQ(member("@OBJNAME", "2").text.str(), "T2");
  EXPECT_EQ(member("@OBJTYPE", "T1").text.str(), "TABLE");
  // With two members, number 9 is out of range. The result is ignored because the failure shows in
  // the error code.
  member("@OBJNAME", "9");
  EXPECT_EQ(ErrorCode(), 1548);
  ClearError();
}

}  // namespace
