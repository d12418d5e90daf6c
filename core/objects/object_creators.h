#pragma once
// Creation of workfile objects by type code. Each subsystem that owns an object kind registers
// how to make an empty object of that kind at start-up; declarations, NEW and copies between
// kinds create objects through here, so the command layer does not depend on every kind.
#include <functional>
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class nobject;

struct ObjectCreateRequest {
  int typeCode = 0;                  // ObjectTypeCode of the kind to make
  vstring name;                      // upper-case name, empty for an unnamed object
  std::vector<std::string> sizes;    // the declaration's parenthesised arguments, as typed
};

// Makes a new object, owned by the caller; null with the thread's error set when it cannot.
using ObjectCreator = std::function<nobject*(const ObjectCreateRequest& request)>;

// Registers (or replaces) the creator of a kind.
void register_object_creator(int typeCode, ObjectCreator creator);
bool has_object_creator(int typeCode);
// Null with error 400 "Not yet implemented in this version" when no creator is registered.
nobject* create_object_of_type(const ObjectCreateRequest& request);

// Sizing of kinds the matrix layer does not size itself (TABLE(3,2) T gives first 3, second 2).
using ObjectResizer = std::function<bool(nobject& obj, int first, int second)>;
void register_object_resizer(int typeCode, ObjectResizer resizer);
// False, changing nothing, when the object's kind has no resizer.
bool resize_object(nobject& obj, int first, int second);
