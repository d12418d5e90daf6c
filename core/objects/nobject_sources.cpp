// The leaf sources of an object's dependency chains (@DEPENDS).
#include <string>
#include <unordered_set>
#include <vector>

#include "core/objects/nobject.h"
#include "core/objects/object_hooks.h"

namespace {

const DependencySpec* record_of(const nobject& obj) {
  const NobHeader* h = obj.header();
  return h ? h->dependency : nullptr;
}

// Depth first in source order, so the names come in the order the definitions read them; each
// object is visited once, which also ends the walk on a cycle.
void collect_leaves(const nobject& obj, std::unordered_set<const nobject*>& visited, std::vector<const nobject*>& leaves) {
  const DependencySpec* record = record_of(obj);
  const std::vector<nobject*> sources = record ? record->SourceList() : std::vector<nobject*>();
  for (const nobject* source : sources) {
    if (!source || !visited.insert(source).second) continue;
    const DependencySpec* inner = record_of(*source);
    if (inner && !inner->SourceList().empty()) collect_leaves(*source, visited, leaves);
    else leaves.push_back(source);
  }
}

}  // namespace

vstring nobject::LeafSourcesText() const {
  std::unordered_set<const nobject*> visited{this};
  std::vector<const nobject*> leaves;
  collect_leaves(*this, visited, leaves);
  std::string text;
  std::unordered_set<std::string> named;
  for (const nobject* leaf : leaves) {
    const std::string name = leaf->nobject::GetName().str();
    if (name.empty() || !named.insert(name).second) continue;
    text += name.find(' ') != std::string::npos ? "\"" + name + "\" " : name + " ";
  }
  return vstring(text);
}
