#pragma once
// The entries that coded rules build calls of, looked up once when the table is built.
#include <initializer_list>

#include "libs/tabrixcas/engine/enode.h"
#include "libs/tabrixcas/engine/function_table.h"

namespace tabrix::cas {

struct CoreEntries {
  FunctionEntry *list, *assign, *eq, *and_, *or_, *plus, *minus, *times, *divide, *uplus, *uminus,
      *pow, *sqrt, *log, *exp, *fact, *recode, *deriv, *derivx, *taylor, *replace_expr, *lag, *d,
      *dlog, *movav, *movsum, *pch, *pcha, *pchy, *sublist, *subexpr, *normalize;
};

const CoreEntries& core();
void set_core_entries(const FunctionTable& table);

// A new call of e with the given arguments (roots), simplified bit clear.
ENode* make_call(FunctionEntry* e, std::initializer_list<ENode*> args);
inline ENode* make_int(int32_t v) { return new IntENode(v); }
// Detaches a node from its tree and returns it.
inline ENode* take(ENode* n) {
  n->detach();
  return n;
}
// Puts replacement (a root) in place of *slot, disposes the old node and updates the slot.
inline int replace_slot(ENode** slot, ENode* replacement) {
  (*slot)->replace_with(replacement);
  *slot = replacement;
  return 1;
}
// The value of a number node as a rational pair for folding (a Boolean counts as 0 or 1).
RationalPair fold_pair(const ENode* n);
bool same_double(double a, double b);
bool is_int_node(const ENode* n, int32_t v);

}  // namespace tabrix::cas
