/*
 * Shows a group's members as a list of three columns. Registration hands over two callbacks that
 * share one test of object and view code, so the option table is offered for exactly the requests
 * that the run callback answers. The view built there keeps only a pointer to the group and reads
 * count, names and descriptions through it at each call, so the group has to outlive the view.
 */
#include "data/workfile/series/group_members_view.h"

#include "core/objects/object_view_hooks.h"
#include "core/objects/type_words.h"
#include "data/workfile/series/var_list.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

// Descriptions are not shown for this kind of member.
constexpr int kTypeWithoutDescription = 56;

bool is_members_view(const nobject& obj, int code) {
  return dynamic_cast<const var_list*>(&obj) && obj.TypeCode() == kObjGroup && code == kGroupMembersViewCode;
}

// The member list takes no options.
const OptionTable* members_view_options(const nobject& obj, int code) {
  return is_members_view(obj, code) ? &kNoOptions : nullptr;
}

object* run_members_view(nobject& obj, int& code, const CommandOptions&, const vstring&, bool* handled) {
  // A request for another object or code returns null with handled untouched.
  if (!is_members_view(obj, code)) return nullptr;
  *handled = true;
  auto* view = new GroupMembersView(*static_cast<var_list*>(&obj));
  view->SetSource(&obj);
  return view;
}

}  // namespace

GroupMembersView::GroupMembersView(var_list& group) : group_(&group) {}

ListViewColumn GroupMembersView::ListColumn(int column) const {
  switch (column) {
    case 0: return {"#", 20, ListColumnAlign::Right};
    case 1: return {"NAME", 150, ListColumnAlign::Left};
    // The width here is the title's length negated, -11, where the other columns give a positive
    // width.
    default: return {"DESCRIPTION", -static_cast<int>(std::string("DESCRIPTION").size()), ListColumnAlign::Left};
  }
}

int GroupMembersView::ListRowCount() const { return group_->Count(); }

std::string GroupMembersView::ListCellText(int row, int column) const {
  if (row < 0 || row >= group_->Count()) return std::string();
  // Rows count from 0, the numbers shown from 1.
  if (column == 0) return std::to_string(row + 1);
  if (column == 1) return group_->ItemName(row).isNull() ? std::string() : upper_ascii(group_->ItemName(row).str());
  const nobject* target = group_->Member(row);
  // A member without an object keeps its number and name; only this cell is blank.
  if (!target || target->TypeCode() == kTypeWithoutDescription) return std::string();
  const vstring description = target->AttributeText(vstring("Description"));
  return description.isNull() ? std::string() : description.str();
}

void register_group_members_view() {
  register_object_view_hook(ObjectViewHook{nullptr, members_view_options, run_members_view});
}
