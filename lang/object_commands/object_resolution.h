#pragma once
// The object an object command acts on: a named object (with "G(2)" the second member of group
// G), or for a list of names, a temporary group of the series and series expressions, or the
// first of a list of objects of one kind. DEFAULTEQ names the page's current equation.
#include <cstdint>
#include <memory>
#include <string>

class nobject;
class ObjectHolder;

// withMethod: the text is the object part of "object.method". A temporary object is handed to
// the caller through temporary (the result then points into it).
nobject* resolve_command_object(ObjectHolder& page, const std::string& text, bool withMethod,
                                std::unique_ptr<nobject>& temporary);

// The group that the name DEFAULTGROUP stands for while a group form (STATS X Y, COV X Y) runs;
// null clears it.
void set_default_group(nobject* group);
