/*
 * Keeps a process-wide map from each registered link to its owner, so a link can learn whether its
 * owner is still held by anyone. SetOwner writes the link and its map entry together, and
 * FindOwner trusts only the map.
 */
#include "core/base/preview_owner_registry.h"

#include <map>

namespace {

std::map<const PreviewOwnerLink*, void*>& registry() {
  static std::map<const PreviewOwnerLink*, void*> links;
  return links;
}

}  // namespace

void PreviewOwnerLink::Init() {
  count = 0;
  owner = nullptr;
  Register();
}

void PreviewOwnerLink::Register() {
  registry()[this] = owner;
  ++count;
}

int PreviewOwnerLink::Release() {
  --count;
  registry().erase(this);
  if (count <= 0) count = 0;
  return count;
}

void PreviewOwnerLink::SetOwner(void* newOwner) {
  auto it = registry().find(this);
  if (it == registry().end()) return;
  owner = newOwner;
  it->second = newOwner;
}

void* PreviewOwnerLink::FindOwner() const {
  // Matches by owner, not by link: a released link still finds its owner while another registered
  // link holds the same one.
  for (const auto& [link, linkOwner] : registry())
    if (linkOwner != nullptr && linkOwner == owner) return owner;
  return nullptr;
}

int preview_owner_registry_size() { return static_cast<int>(registry().size()); }
