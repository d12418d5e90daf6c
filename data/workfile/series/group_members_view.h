#pragma once
// The members view of a group: one row per member with the columns "#", "NAME" and
// "DESCRIPTION". It prints and freezes as a table.
#include <string>

#include "core/objects/list_view_object.h"

class var_list;

inline constexpr int kGroupMembersViewCode = 2;

class GroupMembersView final : public listViewObject {
public:
  explicit GroupMembersView(var_list& group);
  int ListColumnCount() const override { return 3; }
  ListViewColumn ListColumn(int column) const override;
  int ListRowCount() const override;
  std::string ListCellText(int row, int column) const override;

private:
  var_list* group_;
};

// Makes the members view the group's view 2 (MEMBERS, DEFINE); called at start-up.
void register_group_members_view();
