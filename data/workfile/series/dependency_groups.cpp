/*
 * Keeps group members attached to names when the objects behind them come and go. Forgetting moves
 * the members on an object to the page's shared NA series but leaves their name text, and adopting
 * finds them again by that text when an object takes the name. Both go through rebind, and the
 * page-wide forms repeat the work for each list of the page.
 */
#include "data/workfile/series/dependency_groups.h"

#include <algorithm>

#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

std::vector<var_list*> page_lists(workfile& page) {
  std::vector<var_list*> lists;
  for (const auto& obj : page.Objects())
    if (auto* list = dynamic_cast<var_list*>(obj.get())) lists.push_back(list);
  return lists;
}

// Puts fresh in the place of member i, keeping its name text, lag, caption, transform and format.
void rebind(var_list& list, int i, nobject* fresh) {
  // Kept as a copy, since the entry is gone after Remove and its lag, name and format are needed
  // afterwards.
  const ListMember kept = list.Entry(i);
  const vstring caption = list.GetMemberCaption(i);
  const int transform = list.GetTransform(i);
  list.Remove(i);
  const int at = list.Add(fresh, kept.lag, kept.name, true, i, false);
  if (at < 0) return;
  list.SetMemberCaption(at, caption);
  list.SetTransform(at, transform);
  list.SetMemberFormat(at, kept.format);
}

}  // namespace

// "gdp(-1)" gives "GDP", so members with different lags all match the same object.
std::string member_base_name(const vstring& itemName) {
  std::string text = itemName.str();
  const size_t paren = text.find('(');
  if (paren != std::string::npos) text.erase(paren);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return upper_ascii(text);
}

bool member_on_shared_na(const ListMember& m) {
  return m.object && m.object->IsSeries() && static_cast<const series*>(m.object)->IsSharedNAView();
}

bool member_is_expression(workfile& page, const ListMember& m) {
  // Members the list owns are ruled out; the rest are matched by address, not by name.
  if (!m.object || m.own) return false;
  for (const auto& s : page.AutoSeries())
    if (s.get() == m.object) return true;
  return false;
}

void list_forget_object(var_list& list, workfile& page, const nobject& obj) {
  if (&list == &obj) return;
  for (int i = 0; i < list.Count(); ++i)
    if (list.Member(i) == &obj && !list.Entry(i).own) rebind(list, i, page.PlaceholderSeries());
}

bool list_adopt_object(var_list& list, nobject& obj) {
  if (!obj.IsSeries() || obj.GetName().str().empty()) return false;
  const std::string name = upper_ascii(obj.GetName().str());
  bool any = false;
  for (int i = 0; i < list.Count(); ++i) {
    // Do not read m after rebind, which takes this entry out of the list.
    const ListMember& m = list.Entry(i);
    if (!member_on_shared_na(m) || member_base_name(m.name) != name) continue;
    rebind(list, i, &obj);
    any = true;
  }
  return any;
}

// An object standing twice in one list counts twice.
int list_uses_of(workfile& page, const nobject& obj) {
  int uses = 0;
  for (var_list* list : page_lists(page))
    for (int i = 0; i < list->Count(); ++i)
      if (list->Member(i) == &obj && !list->Entry(i).own) ++uses;
  return uses;
}

void lists_forget_object(workfile& page, const nobject& obj) {
  for (var_list* list : page_lists(page)) list_forget_object(*list, page, obj);
}

bool lists_adopt_object(workfile& page, nobject& obj) {
  bool any = false;
  // The call stands before "|| any" so that later lists are still visited once one has adopted the
  // object.
  for (var_list* list : page_lists(page)) any = list_adopt_object(*list, obj) || any;
  return any;
}
