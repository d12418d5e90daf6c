#include "core/objects/object_creators.h"

#include <map>

#include "core/base/error_state.h"

namespace {

inline constexpr int32_t kErrNotImplemented = 400;

std::map<int, ObjectCreator>& creators() {
  static std::map<int, ObjectCreator> table;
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
