/*
 * Tests the shape of an object name by its characters: GDP_1$ passes, while 1GDP and the
 * lower-case gdp fail.
 */
#include "lang/command/name_environment.h"

namespace {
bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '$'; }
}  // namespace

bool NameEnvironment::IsValidObjectName(const vstring& name, int maxLength) const {
  // The null test stands first so that at(0) is not asked of a null name.
  if (name.isNull() || name.len() > maxLength || !is_name_start(name.at(0))) return false;
  for (char c : name.str()) {
    if (!is_name_char(c)) return false;
  }
  return true;
}
