#pragma once
// Prints expression trees as text that the parser reads back. Flags 0 print compactly; any other
// value adds spaces after commas and around operators at the outermost operator level.
#include "libs/common/workstring/work_string.h"
#include "libs/tabrixcas/engine/enode.h"

namespace tabrix::cas {

common::work_string print_expression(const ENode* node, int flags);

}  // namespace tabrix::cas
