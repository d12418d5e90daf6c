/*
 * Keeps one process-wide set of pointers to the operator entries, along with small helpers to
 * build and test nodes. set_core_entries has to run before a rule uses core(): until then the
 * pointers are null, and a second run redirects them for every user.
 */
#include "libs/tabrixcas/engine/core_entries.h"

#include <cmath>

namespace tabrix::cas {

namespace {
CoreEntries g_core;
}

const CoreEntries& core() { return g_core; }

void set_core_entries(const FunctionTable& t) {
  CoreEntries& c = g_core;
  c.list = t.find("@list");
  c.assign = t.find("@assign");
  c.eq = t.find("@eq");
  c.and_ = t.find("@and");
  c.or_ = t.find("@or");
  c.plus = t.find("@plus");
  c.minus = t.find("@minus");
  c.times = t.find("@times");
  c.divide = t.find("@divide");
  c.uplus = t.find("@UnaryPlus");
  c.uminus = t.find("@UnaryMinus");
  c.pow = t.find("@pow");
  c.sqrt = t.find("@sqrt");
  c.log = t.find("log");
  c.exp = t.find("exp");
  c.fact = t.find("@fact");
  c.recode = t.find("@recode");
  c.deriv = t.find("@deriv");
  c.derivx = t.find("@derivx");
  c.taylor = t.find("@taylor");
  c.replace_expr = t.find("@replace_expr");
  c.lag = t.find("@lag");
  c.d = t.find("d");
  c.dlog = t.find("dlog");
  c.movav = t.find("@movav");
  c.movsum = t.find("@movsum");
  c.pch = t.find("@pch");
  c.pcha = t.find("@pcha");
  c.pchy = t.find("@pchy");
  c.sublist = t.find("@sublist");
  c.subexpr = t.find("@subexpr");
  c.normalize = t.find("@normalize");
}

// append_child overwrites the links of a node without detaching it, so an argument still sitting
// in a tree has to be taken out first.
ENode* make_call(FunctionEntry* e, std::initializer_list<ENode*> args) {
  auto* f = new FunctionENode(e);
  for (ENode* a : args) f->append_child(a);
  return f;
}

RationalPair fold_pair(const ENode* n) {
  if (n->type() == NT_BOOL) return {static_cast<const BoolENode*>(n)->value ? 1 : 0, 1};
  return n->rational_value();
}

// NaN counts as equal to NaN, and 0.0 equals -0.0.
bool same_double(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A null node gives false, and a real 1.0 does not pass for the integer 1.
bool is_int_node(const ENode* n, int32_t v) {
  return n && n->type() == NT_INT && static_cast<const IntENode*>(n)->value == v;
}

}  // namespace tabrix::cas
