// The spool's member list: adding, naming, folders, removal, moves and copies.
#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nob_label.h"
#include "output/spool/spool_object.h"
#include "output/tables/dense_table.h"

namespace {

// A small object that can be listed, named and copied. Copy carries over the name and nothing
// else, and its caller owns the raw pointer it returns.
class TextMember : public nobject {
public:
  explicit TextMember(const std::string& name = "") {
    // Without a name the object stays unnamed, which leaves it to the spool to give it one.
    if (!name.empty()) SetName(vstring(name), false);
  }
  int TypeCode() const override { return 6; }
  nobject* Copy() override {
    auto* c = new TextMember;
    c->SetName(GetName(), false);
    return c;
  }
};

std::unique_ptr<nobject> text(const std::string& name = "") { return std::make_unique<TextMember>(name); }

// Gives the flat list of one spool: folders and their children appear in list order, but the
// members of a child spool do not.
std::vector<std::string> names(const SpoolViewObject& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s.GetMember(i)->GetName().str());
  return out;
}

class SpoolModel : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  // The default position -1 appends. An object that is refused is deleted when this helper
  // returns, so tests that need it afterwards call AddMember themselves.
  bool Add(SpoolViewObject& s, const std::string& name, int position = -1) {
    auto o = text(name);
    return s.AddMember(o, position);
  }
  SpoolViewObject spool_{"S"};
};

TEST_F(SpoolModel, DefaultsAndFlags) {
  EXPECT_EQ(spool_.TypeCode(), 18);
  EXPECT_EQ(spool_.Flags(), 0x2116u);
  EXPECT_EQ(spool_.CurrentMember(), -1);
  spool_.SetTreeWidth(3);
  // The width of 3 does not take effect; 10 is reported instead.
  EXPECT_EQ(spool_.TreeWidth(), 10);
}

TEST_F(SpoolModel, BadPositionIsRefusedAndTheObjectStaysWithTheCaller) {
  auto o = text("A");
  nobject* raw = o.get();
  // The list is empty, so position 2 would leave a gap. Position 0, equal to the count, is
  // accepted further down.
  EXPECT_FALSE(spool_.AddMember(o, 2));
  EXPECT_EQ(ErrorCode(), kErrInvalidIndex);
  EXPECT_EQ(o.get(), raw);  // not deleted, still the caller's
  EXPECT_EQ(spool_.Count(), 0);
  ClearError();
  EXPECT_TRUE(spool_.AddMember(o, 0));
  // Success moves ownership through the reference and leaves the caller's pointer null.
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(spool_.GetMember(0), raw);
}

TEST_F(SpoolModel, ResultTableIsAddedAsACopyAndTheCallerKeepsIt) {
  std::unique_ptr<nobject> table = std::make_unique<DenseTable>(2, 2);
  table->SetName(vstring("TAB"), false);
  static_cast<DenseTable*>(table.get())->PutString(0, 0, "kept", 0);
  nobject* raw = table.get();
  ASSERT_TRUE(spool_.AddMember(table));
  // Unlike other objects, a result table is still in the caller's pointer after a successful add.
  // Success therefore has to be read from the return value and not from a null pointer.
  ASSERT_EQ(table.get(), raw);  // the caller's table is untouched
  EXPECT_EQ(static_cast<DenseTable*>(table.get())->CellText(0, 0, false), "kept");
  auto* member = dynamic_cast<Table*>(spool_.GetMember(0));
  ASSERT_NE(member, nullptr);
  EXPECT_NE(member, raw);
  // The copy in the spool is a sheet, not a result table like the source, but it has the same name
  // and cell text.
  EXPECT_EQ(member->TableType(), kTableSheet);
  EXPECT_EQ(member->GetName().str(), "TAB");
  EXPECT_EQ(member->CellText(0, 0, false), "kept");
}

TEST_F(SpoolModel, UntitledNamesCountUpAndReuseTheLastNumber) {
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Add(spool_, ""));
  EXPECT_EQ(names(spool_), (std::vector<std::string>{"UNTITLED01", "UNTITLED02"}));
  // Removing UNTITLED02 makes its number available again. With a counter that only rises the next
  // name would be UNTITLED03.
  spool_.RemoveMemberAt(1, true);
  ASSERT_TRUE(Add(spool_, ""));
  EXPECT_EQ(names(spool_).back(), "UNTITLED02");
}

TEST_F(SpoolModel, MakeUniqueNameCases) {
  Add(spool_, "GRAPH");
  Add(spool_, "GRAPH02");
  Add(spool_, "GRAPHX");
  EXPECT_EQ(spool_.MakeUniqueName("TABLE", -1), "TABLE");
  // The new number follows the highest one in use: GRAPH02 is there, so GRAPH03 comes next,
  // although GRAPH01 is free. GRAPHX does not count, because what follows GRAPH is not a number.
  EXPECT_EQ(spool_.MakeUniqueName("GRAPH", -1), "GRAPH03");
  EXPECT_EQ(spool_.MakeUniqueName("GRAPHX", -1), "GRAPHX01");
}

TEST_F(SpoolModel, FoldersHoldTheEntriesAfterThem) {
  SpoolFolder* folder = spool_.AddFolder(-1);
  ASSERT_NE(folder, nullptr);
  for (const char* n : {"A", "B", "C"}) {
    auto o = text(n);
    ASSERT_TRUE(folder->AddMember(o));
  }
  Add(spool_, "D");
  // Children are entries of the spool itself: the folder, A, B, C and D make five. D was added
  // through the spool, so it is not counted in the folder.
  EXPECT_EQ(spool_.Count(), 5);
  EXPECT_EQ(folder->Count(), 3);
  EXPECT_EQ(folder->GetMember(0), spool_.GetMember(1));
  // With the folder at index 0, its child n is at index n + 1 of the spool, so entry 3 of the
  // spool is child 2.
  EXPECT_EQ(folder->IndexOfMember(spool_.GetMember(3)), 2);
  // Names clash ignoring case on one level only.
  EXPECT_FALSE(folder->IsNameFree("b", -1));
  // B lies inside the folder, so the name is still free on the top level.
  EXPECT_TRUE(spool_.IsNameFree("b", -1));
  EXPECT_FALSE(spool_.IsNameFree("d", -1));
  // A folder in a nested spool is refused, and the caller keeps it.
  auto child = std::make_unique<SpoolViewObject>("CHILD");
  SpoolViewObject* childRaw = child.get();
  std::unique_ptr<nobject> c = std::move(child);
  ASSERT_TRUE(spool_.AddMember(c));
  // The child refuses the folder only because it already has a parent spool; on the top spool the
  // same call works.
  EXPECT_EQ(childRaw->AddFolder(-1), nullptr);
  EXPECT_EQ(ErrorCode(), kErrFolderLevel);
}

TEST_F(SpoolModel, RemovingKeepsSelectionAndFolderCountsRight) {
  SpoolFolder* folder = spool_.AddFolder(-1);
  for (const char* n : {"A", "B"}) {
    auto o = text(n);
    folder->AddMember(o);
  }
  Add(spool_, "C");
  // The list is FOLDER, A, B, C, so C at index 3 is selected.
  spool_.SetCurrentMember(3);
  // Passing false hands the object to the caller instead of deleting it. B leaves index 2, C moves
  // down to it and the selection follows from 3 to 2, while the folder's count drops to 1.
  std::unique_ptr<nobject> b = spool_.RemoveMemberAt(2, false);
  ASSERT_NE(b, nullptr);  // handed back
  EXPECT_EQ(b->GetName().str(), "B");
  EXPECT_EQ(folder->Count(), 1);
  EXPECT_EQ(spool_.CurrentMember(), 2);
  spool_.RemoveMemberAt(2, true);
  // The entry just removed was the selected one, so nothing is selected now.
  EXPECT_EQ(spool_.CurrentMember(), -1);
  EXPECT_EQ(spool_.RemoveMemberAt(7, true), nullptr);
  // A folder removed with delete takes its children.
  spool_.RemoveMemberAt(0, true);
  // Only the folder and A were left, and removing the folder took both.
  EXPECT_EQ(spool_.Count(), 0);
}

TEST_F(SpoolModel, MovesWithinAndBetweenSpools) {
  for (const char* n : {"A", "B", "C", "D"}) Add(spool_, n);
  // The target is counted in the list as it was before the move: position 3 means in front of D,
  // so A ends at index 2 once its old place has closed up.
  ASSERT_TRUE(spool_.MoveMember(0, spool_, 3, spool_));
  EXPECT_EQ(names(spool_), (std::vector<std::string>{"B", "C", "A", "D"}));
  auto child = std::make_unique<SpoolViewObject>("CHILD");
  SpoolViewObject* childRaw = child.get();
  std::unique_ptr<nobject> c = std::move(child);
  ASSERT_TRUE(spool_.AddMember(c));
  ASSERT_TRUE(spool_.MoveMember(0, spool_, 0, *childRaw));
  EXPECT_EQ(names(*childRaw), (std::vector<std::string>{"B"}));
  EXPECT_EQ(childRaw->Parent(), &spool_);
  // A spool may not move into itself.
  EXPECT_FALSE(spool_.MoveMember(spool_.IndexOfMember(childRaw), spool_, 0, *childRaw));
  EXPECT_EQ(ErrorCode(), kErrSpoolIntoItself);
  ClearError();
  // The same kind of move succeeded earlier in this test, so the flag alone causes the refusal.
  spool_.AddFlags(spoolflag::kFixed);
  EXPECT_FALSE(spool_.MoveMember(0, spool_, 2, spool_));
  EXPECT_EQ(ErrorCode(), kErrSpoolFixed);
}

TEST_F(SpoolModel, MovingAFolderCarriesItsChildren) {
  Add(spool_, "X");
  SpoolFolder* folder = spool_.AddFolder(-1);
  for (const char* n : {"A", "B"}) {
    auto o = text(n);
    folder->AddMember(o);
  }
  // The folder at index 1 moves as a block with A and B, and X slides from 0 to 3.
  ASSERT_TRUE(spool_.MoveMember(1, spool_, 0, spool_));
  EXPECT_EQ(names(spool_), (std::vector<std::string>{"FOLDER", "A", "B", "X"}));
  EXPECT_EQ(folder->Count(), 2);
  auto child = std::make_unique<SpoolViewObject>("CHILD");
  SpoolViewObject* childRaw = child.get();
  std::unique_ptr<nobject> c = std::move(child);
  spool_.AddMember(c);
  EXPECT_FALSE(spool_.MoveMember(0, spool_, 0, *childRaw));
  EXPECT_EQ(ErrorCode(), kErrFolderLevel);
  // The five entries are the four from before and CHILD, so the refused move took nothing out.
  EXPECT_EQ(spool_.Count(), 5);
}

TEST_F(SpoolModel, CommentsSplitAtEscapedBreaks) {
  Add(spool_, "A");
  // After C++ has read the literal, the comment still contains backslashes. Backslash-n and
  // backslash-r each end a line and a double backslash stands for one. The break at the end
  // therefore adds an empty third line.
  spool_.SetMemberComment(0, "one\\ntwo \\\\ x\\r");
  const nobLabel* label = spool_.GetMember(0)->GetLabel(false);
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(label->remarks.size(), 3u);
  EXPECT_EQ(label->remarks[0].str(), "one");
  EXPECT_EQ(label->remarks[1].str(), "two \\ x");
  EXPECT_EQ(label->remarks[2].str(), "");
}

TEST_F(SpoolModel, RenameChecksNames) {
  Add(spool_, "A");
  Add(spool_, "B");
  // Names are compared without regard to case, so "a" clashes with the existing A.
  EXPECT_FALSE(spool_.RenameMember(1, "a", true));
  EXPECT_EQ(ErrorCode(), kErrSpoolNameTaken);
  ClearError();
  // A name may not start with a digit.
  EXPECT_FALSE(spool_.RenameMember(1, "1BAD", true));
  EXPECT_EQ(ErrorCode(), kErrSpoolBadName);
  ClearError();
  EXPECT_FALSE(spool_.RenameMember(1, "", true));
  EXPECT_EQ(ErrorCode(), kErrNameMissing);
  ClearError();
  EXPECT_TRUE(spool_.RenameMember(1, "C", true));
  EXPECT_EQ(names(spool_).back(), "C");
}

TEST_F(SpoolModel, CopyHasTheSameTree) {
  SpoolFolder* folder = spool_.AddFolder(-1);
  auto o = text("A");
  folder->AddMember(o);
  Add(spool_, "B");
  spool_.SetVertSpacing(4);
  // Copy returns a raw pointer owned by the caller, so it goes straight into a unique_ptr.
  std::unique_ptr<nobject> copy(spool_.Copy());
  auto* s = dynamic_cast<SpoolViewObject*>(copy.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(names(*s), names(spool_));
  EXPECT_EQ(s->VertSpacing(), 4);
  auto* f = dynamic_cast<SpoolFolder*>(s->GetMember(0));
  ASSERT_NE(f, nullptr);
  // B directly follows the folder's child in the list, so the copy must keep the child count for B
  // to stay outside the folder.
  EXPECT_EQ(f->Count(), 1);
  // The copied folder has to point to the new spool and not to the one it was copied from.
  EXPECT_EQ(f->Parent(), s);
}

}  // namespace
