// Series keep a pointer to the value map of their map name. A map that takes a name picks up
// the series naming it; a map leaving its name is let go by every series of its page, so that no
// series is left pointing at a deleted map.
#include <string>

#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

workfile* page_of(ValMap& map) { return dynamic_cast<workfile*>(map.GetHolder()); }

}  // namespace

void ValMap::Reattach() {
  if (ErrorCode()) return;
  workfile* page = page_of(*this);
  const std::string name = upper_ascii(GetName().str());
  if (!page || name.empty()) return;
  for (const auto& obj : page->Objects()) {
    auto* s = dynamic_cast<series*>(obj.get());
    if (!s) continue;
    const bool named = upper_ascii(s->ValueMapName().str()) == name;
    if (s->ValueMap() == this && !named) {
      s->SetValueMap(nullptr);
      s->DetachSource(*this, true);
    } else if (named && s->ValueMap() != this) {
      if (ValMap* old = s->ValueMap()) s->DetachSource(*old, false);
      s->SetValueMap(this);
      s->AttachSource(*this, true);
    }
    ClearError();
  }
}

void forget_value_map(ValMap& map) {
  workfile* page = page_of(map);
  if (!page) return;
  for (const auto& obj : page->Objects())
    if (auto* s = dynamic_cast<series*>(obj.get()); s && s->ValueMap() == &map) {
      s->SetValueMap(nullptr);
      s->DetachSource(map, true);
    }
}
