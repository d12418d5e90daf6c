// Writing one observation across a group's members, each at its own lag.
#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "data/workfile/series/tests/group_fixture.h"

namespace {

class GroupObservationTest : public GroupFixture {};

TEST_F(GroupObservationTest, WritesEachMemberAtItsLag) {
  series* a = AddSeries("A", {1, 2, 3});
  series* b = AddSeries("B", {4, 5, 6});
  auto group = Group("A B(-1)");
  const double row[] = {10, 20};
  ASSERT_TRUE(group->SetObservation(row, 2, 5));
  EXPECT_EQ(a->Value(5), 10);
  // B(-1) at 5 is B at 4: reading the row back through the group gives what was written.
  EXPECT_EQ(b->Value(4), 20);
  EXPECT_TRUE(IsNA(b->Value(5)));
  EXPECT_EQ(group->ValueAt(0, 5), 10);
  EXPECT_EQ(group->ValueAt(1, 5), 20);
}

TEST_F(GroupObservationTest, ShorterVectorWritesLeadingMembersOnly) {
  series* a = AddSeries("A", {1});
  series* b = AddSeries("B", {2});
  auto group = Group("A B");
  const double row[] = {7};
  ASSERT_TRUE(group->SetObservation(row, 1, 0));
  EXPECT_EQ(a->Value(0), 7);
  EXPECT_EQ(b->Value(0), 2);
}

TEST_F(GroupObservationTest, LagOutsideThePageWritesNothing) {
  series* a = AddSeries("A", {1});
  auto group = Group("A(-1)");
  const double row[] = {9};
  // A(-1) at observation 0 would be A at -1, which does not exist.
  ASSERT_TRUE(group->SetObservation(row, 1, 0));
  EXPECT_EQ(a->Value(0), 1);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(GroupObservationTest, TooManyValuesFailsBeforeAnyWrite) {
  series* a = AddSeries("A", {1});
  auto group = Group("A");
  const double row[] = {5, 6};
  EXPECT_FALSE(group->SetObservation(row, 2, 0));
  EXPECT_EQ(ErrorCode(), kErrInvalidIndex);
  EXPECT_EQ(a->Value(0), 1);
}

}  // namespace
