// Spools as view objects: DISPLAY of a spool gives a copy with its members, and printing a spool
// through the view path prints its members in order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/objects/tests/view_test_support.h"
#include "output/spool/spool_object.h"
#include "output/spool/spool_printing.h"
#include "output/spool/tests/spool_test_support.h"

namespace {

class SpoolViewObjectTest : public DisplayFixture {
protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    spool = Place(new SpoolViewObject(), "SP");
    for (const char* name : {"T1", "T2"}) {
      std::unique_ptr<nobject> member = named_sheet(name);
      ASSERT_TRUE(spool->AddMember(member));
    }
    set_spool_member_printer([this](nobject& m) {
      printed.push_back(m.GetName().str());
      return true;
    });
  }
  void TearDown() override {
    set_spool_member_printer(nullptr);
    DisplayFixture::TearDown();
  }
  SpoolViewObject* spool = nullptr;
  std::vector<std::string> printed;
};

TEST_F(SpoolViewObjectTest, DisplayGivesACopyWithTheMembers) {
  std::unique_ptr<SpoolViewObject> copy = Display<SpoolViewObject>("sp");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), spool);
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->GetMember(1)->GetName().str(), "T2");
  EXPECT_NE(copy->GetMember(0), spool->GetMember(0));
}

TEST_F(SpoolViewObjectTest, PrintPrintsEachMemberInOrder) {
  RecordingPrintTarget target;
  spool->PrintOrRedirect(&target);
  EXPECT_EQ(printed, (std::vector<std::string>{"T1", "T2"}));
  // The members go to the member printer, not to the target.
  EXPECT_TRUE(target.lines.empty());
  EXPECT_TRUE(target.pictures.empty());
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(SpoolViewObjectTest, FreezeIsAnIndependentCopy) {
  std::unique_ptr<nobject> frozen(spool->FreezeView());
  auto* copy = dynamic_cast<SpoolViewObject*>(frozen.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Count(), 2);
  spool->RemoveMemberAt(0, true);
  EXPECT_EQ(copy->Count(), 2);
}

}  // namespace
