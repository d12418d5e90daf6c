// Member paths and data members of spools.
#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/spool/spool_members.h"
#include "output/spool/spool_object.h"
#include "output/tables/dense_sheet.h"

namespace {

// The list of OUT is T1 at 0, FOLDER at 1, its children A and B at 2 and 3, and INNER at 4. INNER
// has its own list, DEEP at 0 and A at 1. The name A is used twice on purpose, to show which
// container a path searches.
class SpoolMembers : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    Add(spool_, "T1");
    folder_ = spool_.AddFolder(-1);
    for (const char* n : {"A", "B"}) {
      auto o = Sheet(n);
      folder_->AddMember(o);
    }
    auto child = std::make_unique<SpoolViewObject>("INNER");
    // The pointer is taken before ownership moves to the spool, and it stays valid while the spool
    // holds the child.
    inner_ = child.get();
    std::unique_ptr<nobject> c = std::move(child);
    spool_.AddMember(c);
    Add(*inner_, "DEEP");
    Add(*inner_, "A");
  }
  void TearDown() override { ClearError(); }
  static std::unique_ptr<nobject> Sheet(const char* name) {
    auto t = std::make_unique<DenseSheet>(1, 1);
    t->SetName(vstring(name), false);
    return t;
  }
  static void Add(SpoolViewObject& s, const char* name) {
    auto o = Sheet(name);
    s.AddMember(o);
  }
  SpoolViewObject spool_{"OUT"};
  SpoolFolder* folder_ = nullptr;
  SpoolViewObject* inner_ = nullptr;
};

TEST_F(SpoolMembers, Paths) {
  // A number in a path counts from 1 while index counts from 0, so "3" gives index 2, the folder's
  // child A. "FOLDER/B" gives 3, the place in the spool's list and not in the folder. "INNER/A"
  // changes the spool as well, since a child spool has its own list.
  const struct {
    const char* path;
    bool inner;
    int index;
  } cases[] = {{"1", false, 0}, {"3", false, 2}, {"t1", false, 0}, {"FOLDER/B", false, 3},
               {"INNER", false, 4}, {"INNER/A", true, 1}, {"inner/deep", true, 0}};
  for (const auto& c : cases) {
    ClearError();
    const SpoolMemberRef ref = ResolveMemberPath(spool_, c.path);
    ASSERT_NE(ref.spool, nullptr) << c.path;
    EXPECT_EQ(ref.spool, c.inner ? inner_ : &spool_) << c.path;
    EXPECT_EQ(ref.index, c.index) << c.path;
  }
  // A folder's children are not found outside it, and a member that is not a container ends a path.
  for (const char* bad : {"A", "6", "0", "T1/X", "NOPE"}) {
    ClearError();
    // "6" lies just past the five entries and "0" just before the first, as numbers start at 1.
    EXPECT_EQ(ResolveMemberPath(spool_, bad).spool, nullptr) << bad;
    EXPECT_EQ(ErrorCode(), kErrNoSuchObject) << bad;
  }
  ClearError();
}

TEST_F(SpoolMembers, DataMembers) {
  SpoolDataValue v;
  ASSERT_TRUE(SpoolDataMember(spool_, "@count", "", v));
  // The folder and its two children count as entries here, but the members of INNER do not.
  EXPECT_EQ(v.number, 5);
  ASSERT_TRUE(SpoolDataMember(spool_, "@TOTALCOUNT", "", v));
  EXPECT_EQ(v.number, 6);  // T1, the folder, A, B, and the two members of INNER
  ASSERT_TRUE(SpoolDataMember(spool_, "@OBJTYPE", "2", v));
  EXPECT_EQ(v.text, "FOLDER");
  ASSERT_TRUE(SpoolDataMember(spool_, "@OBJTYPE", "INNER", v));
  EXPECT_EQ(v.text, "SPOOL");
  // Components after the first are names, not numbers.
  EXPECT_FALSE(SpoolDataMember(spool_, "@OBJNAME", "INNER/2", v));
  ClearError();
  ASSERT_TRUE(SpoolDataMember(spool_, "@OBJNAME", "FOLDER/A", v));
  EXPECT_EQ(v.text, "A");
  EXPECT_FALSE(SpoolDataMember(spool_, "@OBJNAME", "9", v));
  EXPECT_EQ(ErrorCode(), kErrNoSuchObject);
  ClearError();
}

}  // namespace
