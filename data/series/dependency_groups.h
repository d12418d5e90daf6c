#pragma once
// The dependency side of groups and lists: a member stands on an object of the page, and when
// that object leaves its name (deleted or renamed) the member stands on the page's shared NA
// series under the same name text, so that an object later taking the name is picked up again.
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class nobject;
class workfile;

// The uses of obj that the page's lists hold through their members.
int list_uses_of(workfile& page, const nobject& obj);
// Members standing on obj stand on the shared NA series instead (same name text and lag).
void lists_forget_object(workfile& page, const nobject& obj);
// Members standing on the shared NA series under obj's name (options stripped) stand on obj.
// True when any member was rebound. Only series-like objects are taken.
bool lists_adopt_object(workfile& page, nobject& obj);
// The upper-case names of the objects the list's members stand on (or stood on, for members on
// the shared NA series), each once.
std::vector<std::string> list_member_sources(const nobject& list);
