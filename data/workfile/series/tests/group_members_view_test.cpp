// The members view of a group: its columns and the texts of its rows, and the group views that
// reach it.
#include "data/workfile/series/group_members_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"

namespace {

// Puts one series into a group twice, at lags 0 and -1, and reads the view's columns and cell
// texts directly. The other test reaches the same view through the object method dispatcher, which
// needs the view registered first, and checks that it is bound to the group it was asked from.
TEST(GroupMembersView, RowsNumberNameAndDescribeTheMembers) {
  ClearError();
  workfile page;
  ASSERT_TRUE(page.InitializeUndated(3));
  auto x = std::make_unique<series>(page);
  x->SetName("X", false);
  x->SetDescription(vstring("Output gap"));
  series* xs = x.get();
  page.AddObject(std::move(x));
  series_list group(&page);
  group.Add(xs, 0, vstring("x"), true, -1, false);
  group.Add(xs, -1, vstring("x(-1)"), true, -1, false);

  GroupMembersView view(group);
  ASSERT_EQ(view.ListColumnCount(), 3);
  EXPECT_EQ(view.ListColumn(0).title, "#");
  EXPECT_EQ(view.ListColumn(0).align, ListColumnAlign::Right);
  EXPECT_EQ(view.ListColumn(2).title, "DESCRIPTION");
  EXPECT_EQ(view.ListColumn(2).width, -11);  // the width of its title
  ASSERT_EQ(view.ListRowCount(), 2);
  // Row indexes start at 0 while the numbers shown start at 1; the name column shows the lag and
  // upper case.
  EXPECT_EQ(view.ListCellText(1, 0), "2");
  EXPECT_EQ(view.ListCellText(1, 1), "X(-1)");
  EXPECT_EQ(view.ListCellText(0, 2), "Output gap");
  EXPECT_EQ(view.ListCellText(2, 1), "");  // past the last member
}

TEST(GroupMembersView, IsViewTwoOfGroupsOnly) {
  ClearError();
  register_group_members_view();
  workfile page;
  ASSERT_TRUE(page.InitializeUndated(3));
  series_list group(&page);
  int code = kGroupMembersViewCode;
  // The caller owns the object returned by the dispatcher.
  std::unique_ptr<object> view(run_object_method(group, code, "METHOD", {}, vstring()));
  auto* members = dynamic_cast<GroupMembersView*>(view.get());
  ASSERT_NE(members, nullptr);
  EXPECT_EQ(members->Source(), &group);

  var_list plainList(&page);
  // Set again so the second call starts from the same code whatever the first left in the
  // variable; only the kind of list differs.
  code = kGroupMembersViewCode;
  std::unique_ptr<object> none(run_object_method(plainList, code, "METHOD", {}, vstring()));
  EXPECT_EQ(dynamic_cast<GroupMembersView*>(none.get()), nullptr);
}

}  // namespace
