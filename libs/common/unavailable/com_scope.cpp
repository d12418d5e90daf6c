/*
 * Entering a COM scope always throws; leaving one does nothing.
 */
#include "libs/common/unavailable/com_scope.h"

namespace tabrix::sys {

void com_scope_enter() { throw com_error(kComNotImplemented); }
void com_scope_leave() {}

}  // namespace tabrix::sys
