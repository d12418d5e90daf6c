/*
 * Keeps two program-wide tables keyed by type code, one of creators and one of resizers, and sends
 * each request to the function registered for its kind.
 */
#include "core/objects/object_creators.h"

#include <map>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"

namespace {

// A static inside a function is built on first use, so a kind can register during static
// initialisation, whatever order the files are initialised in.
std::map<int, ObjectCreator>& creators() {
  static std::map<int, ObjectCreator> table;
  return table;
}

std::map<int, ObjectResizer>& resizers() {
  static std::map<int, ObjectResizer> table;
  return table;
}

}  // namespace

void register_object_creator(int typeCode, ObjectCreator creator) { creators()[typeCode] = std::move(creator); }

bool has_object_creator(int typeCode) { return creators().count(typeCode) != 0; }

nobject* create_object_of_type(const ObjectCreateRequest& request) {
  auto it = creators().find(request.typeCode);
  if (it == creators().end()) {
    SetError(kErrNotImplemented);
    return nullptr;
  }
  return it->second(request);
}

void register_object_resizer(int typeCode, ObjectResizer resizer) { resizers()[typeCode] = std::move(resizer); }

bool resize_object(nobject& obj, int first, int second) {
  auto it = resizers().find(obj.TypeCode());
  return it != resizers().end() && it->second(obj, first, second);
}
