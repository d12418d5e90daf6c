#pragma once
// Symbolic-library nodes as the expression matrices use them: owned handles and their texts.
#include <memory>
#include <string>

#include "libs/tabrixcas/interface/tabrixcas.h"

struct SymbolicNodeDeleter {
  void operator()(mathexpr_box* node) const { mathexpr_destroy(node); }
};
using SymbolicNode = std::unique_ptr<mathexpr_box, SymbolicNodeDeleter>;

// The node printed with a print option (0 compact, 1 spaced at the outer level).
std::string symbolic_text(mathexpr_box* node, int printOption);
// The node's text as an expression cell compiles it: printed with option 1, upper case outside
// quotes, the quotes removed and calls without arguments written as bare names.
std::string symbolic_cell_text(mathexpr_box* node);
