#pragma once
// The dependency side of groups and lists: a member stands on an object of the page, and when
// that object leaves its name (deleted or renamed) the member stands on the page's shared NA
// series under the same name text, so that an object later taking the name is picked up again.
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class nobject;
class workfile;
class var_list;
struct ListMember;

// The name a member's text refers to: the text without its lag or other options, upper case.
std::string member_base_name(const vstring& itemName);
// Whether the member stands on the page's shared NA series (its name is missing).
bool member_on_shared_na(const ListMember& m);
// Whether the member is one of the page's expression series (LOG(X), X/Y).
bool member_is_expression(workfile& page, const ListMember& m);
// The members of list standing on obj stand on the shared NA series instead.
void list_forget_object(var_list& list, workfile& page, const nobject& obj);
// The members of list on the shared NA series under obj's name stand on obj; true when any.
bool list_adopt_object(var_list& list, nobject& obj);

// The uses of obj that the page's lists hold through their members.
int list_uses_of(workfile& page, const nobject& obj);
// Members standing on obj stand on the shared NA series instead (same name text and lag).
void lists_forget_object(workfile& page, const nobject& obj);
// Members standing on the shared NA series under obj's name (options stripped) stand on obj.
// True when any member was rebound. Only series-like objects are taken.
bool lists_adopt_object(workfile& page, nobject& obj);
