/*
 * Turns an object into text lines through a writer looked up by type code in one shared map. A
 * writer must be registered before its kind is shown; otherwise object_text_view sets an error
 * naming the object.
 */
#include "core/objects/object_text_views.h"

#include <map>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"

namespace {

// The map is built on first use, so registrations made during static initialisation find it ready.
std::map<int, TextViewWriter>& writers() {
  static std::map<int, TextViewWriter> table;
  return table;
}

}  // namespace

void register_text_view(int typeCode, TextViewWriter writer) { writers()[typeCode] = std::move(writer); }

bool has_text_view(int typeCode) { return writers().count(typeCode) != 0; }

bool object_text_view(nobject& obj, std::vector<std::string>& lines) {
  auto it = writers().find(obj.TypeCode());
  if (it == writers().end()) {
    const std::string name = obj.GetName().isNull() ? std::string("The untitled object") : obj.GetName().str();
    const std::string kind = obj.IsGraph() ? "Graph views cannot be drawn as text in this version of Tabrix"
                                           : "Views of " + obj.TypeWord().str() + " objects cannot be shown as text in this version of Tabrix";
    SetErrorText(kErrNamedMessage, vstring(name + ": " + kind), vstring());
    return false;
  }
  return it->second(obj, lines);
}
