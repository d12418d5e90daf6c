/*
 * Renaming sets the member flag to the base class's result, so a refused rename also clears it,
 * and a text change marks only a flagged string modified.
 */
#include "data/workfile/matrix/scalar_string_objects.h"

bool Scalar::RenameIn(ObjectHolder* page, const vstring& name, bool check, bool visible) {
  const bool stored = nobject::RenameIn(page, name, check, visible);
  member_ = stored ? 1 : 0;
  return stored;
}

void StringObj::SetText(const vstring& text) {
  text_ = text;
  if (member_) MarkModified();
}

bool StringObj::RenameIn(ObjectHolder* page, const vstring& name, bool check, bool visible) {
  const bool stored = nobject::RenameIn(page, name, check, visible);
  member_ = stored ? 1 : 0;
  return stored;
}
