/*
 * Rewrites lag, difference, moving and percent change calls, either into another call form or into
 * explicit lags built from sums, products and powers. Each rule gets the address of a tree
 * pointer, checks the argument count and types, and returns 0 without touching the tree when they
 * do not fit. On a match it edits the call in place and clears MK_SIMPLIFIED, or puts a new tree
 * in the slot, and returns nonzero. Helpers that build expansions copy their operand, so the old
 * call stays whole until it is replaced.
 */
#include "libs/tabrixcas/engine/time_series_rules.h"

#include "libs/tabrixcas/engine/core_entries.h"

namespace tabrix::cas {

namespace {

// The cast is unchecked, so callers test for NT_INT first.
int32_t int_value(const ENode* n) { return static_cast<const IntENode*>(n)->value; }

// x - x(-k) as a sum.
ENode* lag_difference(const ENode* x, int32_t k) {
  return make_call(core().plus,
                   {x->copy(), make_call(core().times, {make_int(-1), x->shifted_copy(-k)})});
}

// (x - x(-k)) / x(-k) in core operators.
ENode* percent_change(const ENode* x, int32_t k) {
  return make_call(core().times,
                   {lag_difference(x, k), make_call(core().pow, {x->shifted_copy(-k), make_int(-1)})});
}

// Adds k terms, the current value and the k-1 before it: k = 3 gives x + 1*x(-1) + 1*x(-2).
ENode* moving_sum(const ENode* x, int32_t k) {
  ENode* sum = make_call(core().plus, {x->copy()});
  for (int32_t i = 1; i < k; ++i)
    sum->append_child(make_call(core().times, {make_int(1), x->shifted_copy(-i)}));
  return sum;
}

// For a shiftable symbol the name alone decides, so x(-1) matches x. For others both indices must
// agree as well.
bool marks_symbol_match(const SymbolENode* s, const ENode* v) {
  const SymbolENode* w = as_symbol(v);
  if (!w || w->entry != s->entry) return false;
  if (s->entry->class_bits() & SC_SHIFTABLE) return true;
  return w->first_index == s->first_index && w->second_index == s->second_index;
}

// Marks the symbols of v and every call above them; returns whether n leads to one.
bool mark_towards(ENode* n, const ENode* v) {
  bool hit = false;
  if (const SymbolENode* s = as_symbol(n)) {
    if (v->is_call(core().list)) {
      for (const ENode* e = v->first; e && !hit; e = e->next) hit = marks_symbol_match(s, e);
    } else {
      hit = marks_symbol_match(s, v);
    }
  }
  // Goes on after a hit, because each branch that leads to a match needs its marks. In log(x) + y
  // with v = x, the x, the log and the sum are marked and y is left alone.
  for (ENode* a = n->first; a; a = a->next)
    if (mark_towards(a, v)) hit = true;
  if (hit) {
    n->marks &= ~MK_SIMPLIFIED;
    n->marks |= RS_LAGS;
  }
  return hit;
}

}  // namespace

int LagRule1::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2 || n->last->type() != NT_INT) return 0;
  int32_t k = int_value(n->last);
  ENode* x = take(n->first);
  // A lag of k lowers the indices by k, so x with k = 3 becomes x(-3). The tree is shifted in
  // place, hence the marks below it are cleared too, not just those on its root.
  x->shift_lags(-k);
  x->marks &= ~MK_SIMPLIFIED;
  x->clear_marks(NT_SYMBOL | NT_FUNCTION, MK_SIMPLIFIED);
  return replace_slot(slot, x);
}

int LagRule2::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2 || !n->last->is_call(core().list)) return 0;
  *slot = n->last->distribute_parent();
  return 1;
}

// Normalises the short forms: d(x) becomes d(x, 1), d(x, 0) and d(x, 0, 0) become x, and d(x, 0,
// 1) becomes d(x, 1), since a seasonal lag of 1 is an ordinary difference.
int DifferenceRule1::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count == 1) {
    n->append_child(make_int(1));
    n->marks &= ~MK_SIMPLIFIED;
    return 1;
  }
  if (n->count == 2 && is_int_node(n->last, 0)) return replace_slot(slot, take(n->first));
  if (n->count == 3 && is_int_node(n->arg(1), 0) && n->last->type() == NT_INT) {
    int32_t s = int_value(n->last);
    if (s == 1) {
      n->arg(1)->dispose();
      n->marks &= ~MK_SIMPLIFIED;
      return 1;
    }
    if (s == 0) return replace_slot(slot, take(n->first));
  }
  return 0;
}

// Merges nested differences by adding their orders and joining their seasonal lags: d(d(x, 1, 4),
// 2, 12) becomes d(x, 2 + 1, 4, 12). The sum is left for later simplification.
int DifferenceRule2::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count < 2 || !n->first->is_call(core().d) || n->first->count < 2) return 0;
  ENode* inner = n->first;
  ENode* p = take(inner->arg(1));
  ENode* q = take(n->arg(1));
  // Seasonal lags: inner ones first, then the outer ones.
  ENode* x = take(inner->first);
  // Read after q has been taken out, when position 1 holds the first outer seasonal lag.
  ENode* after = n->arg(1);  // first outer seasonal lag, or null
  while (inner->first) n->insert_before(take(inner->first), after);
  // By now the inner call has given away all its arguments, so disposing it loses nothing.
  inner->dispose();
  n->prepend_child(make_call(core().plus, {q, p}));
  n->prepend_child(x);
  n->marks &= ~MK_SIMPLIFIED;
  return 1;
}

// Splits a call with several seasonal lags so that each level keeps one: d(x, 1, 4, 12) becomes
// d(d(x, 0, 12), 1, 4).
int DifferenceRule3::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count < 4) return 0;
  ENode* x = take(n->first);
  ENode* core_x = x;
  // x is already out, so a count of 2 means that the order and one seasonal lag remain.
  while (n->count > 2) {
    ENode* s = take(n->last);
    core_x = make_call(core().d, {core_x, make_int(0), s});
  }
  n->prepend_child(core_x);
  n->marks &= ~MK_SIMPLIFIED;
  return 1;
}

int DifferenceRule5::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2 || !is_int_node(n->last, 1)) return 0;
  n->last->dispose();
  n->marks &= ~MK_SIMPLIFIED;
  return 1;
}

// Shortens d(log(y), ...) to dlog(y, ...). The other arguments stay in place, as only the entry of
// the call changes.
int DifferenceRule6::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count < 1 || !n->first->is_call(core().log) || n->first->count != 1) return 0;
  ENode* log_call = n->first;
  ENode* y = take(log_call->first);
  log_call->replace_with(y);
  static_cast<FunctionENode*>(n)->entry = core().dlog;
  n->marks &= ~MK_SIMPLIFIED;
  return 1;
}

int DifferenceRule7::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count < 2 || n->last->type() != NT_INT) return 0;
  bool changed = false;
  // Seasonal lags are worked off from the back, each turning x into x - x(-s). A lag that is not
  // an integer ends the loop, and the expansions done so far are kept.
  while (n->count > 2 && n->last->type() == NT_INT) {
    int32_t s = int_value(n->last);
    n->last->dispose();
    ENode* x = n->first;
    ENode* fresh = lag_difference(x, s);
    x->replace_with(fresh);
    changed = true;
  }
  if (n->count != 2 || n->last->type() != NT_INT) {
    if (changed) n->marks &= ~MK_SIMPLIFIED;
    return changed;
  }
  int32_t order = int_value(n->last);
  if (order < 1 || order > kDifferenceOrderLimit) {
    if (changed) n->marks &= ~MK_SIMPLIFIED;
    return changed;
  }
  const ENode* x = n->first;
  ENode* sum = make_call(core().plus, {x->copy()});
  int64_t c = 1;
  for (int32_t i = 1; i <= order; ++i) {
    // Steps from one signed binomial coefficient to the next. Multiplying before dividing keeps
    // the division exact: order 2 gives -1*2/1 = -2 and then 2*1/2 = 1, so x - 2*x(-1) + x(-2).
    c = -c * (order - i + 1) / i;
    // Coefficients beyond 32 bits, which first occur at order 34, are stored as reals.
    ENode* coefficient = (c > INT32_MAX || c < INT32_MIN)
                             ? static_cast<ENode*>(new RealENode(static_cast<double>(c)))
                             : make_int(static_cast<int32_t>(c));
    sum->append_child(make_call(core().times, {coefficient, x->shifted_copy(-i)}));
  }
  return replace_slot(slot, sum);
}

int LogDiffRule1::apply(ENode** slot) {
  ENode* n = *slot;
  if (!n->first) return 0;
  ENode* y = n->first;
  ENode* log_call = make_call(core().log, {});
  // log_call takes y's place among the arguments and y comes loose, so it can then be put inside
  // the log. Appending y first would leave the call without its first argument.
  y->swap_places(log_call);
  log_call->append_child(y);
  static_cast<FunctionENode*>(n)->entry = core().d;
  n->marks &= ~MK_SIMPLIFIED;
  return 1;
}

int MovsumRule1::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2 || n->last->type() != NT_INT) return 0;
  int32_t k = int_value(n->last);
  // The upper limit bounds the size of the tree, since each period adds a term.
  if (k < 1 || k > kLagExpansionLimit) return 0;
  return replace_slot(slot, moving_sum(n->first, k));
}

int MovavRule1::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2 || n->last->type() != NT_INT) return 0;
  int32_t k = int_value(n->last);
  if (k < 1 || k > kLagExpansionLimit) return 0;
  // The average is the moving sum times k^-1, which keeps the division in product form.
  return replace_slot(slot, make_call(core().times, {moving_sum(n->first, k),
                                                     make_call(core().pow, {make_int(k), make_int(-1)})}));
}

int PchRule1::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 1) return 0;
  return replace_slot(slot, percent_change(n->first, 1));
}

int PchaRule1::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2 || n->last->type() != NT_INT) return 0;
  int32_t k = int_value(n->last);
  return replace_slot(slot, make_call(core().pow, {percent_change(n->first, 1), make_int(k)}));
}

int PchyRule1::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2 || n->last->type() != NT_INT) return 0;
  // Compares with the value k periods back: k = 4 gives (x - x(-4)) * x(-4)^-1.
  return replace_slot(slot, percent_change(n->first, int_value(n->last)));
}

int ExpandTimeRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count == 1) {
    ENode* e = take(n->first);
    // Without a second argument the whole expression is to be expanded, so its nodes lose
    // MK_SIMPLIFIED and gain RS_LAGS.
    e->clear_marks(0xFFFF, MK_SIMPLIFIED);
    e->set_marks(0xFFFF, RS_LAGS);
    return replace_slot(slot, e);
  }
  if (n->count == 2) {
    ENode* e = take(n->first);
    // Taking the expression out has moved the second argument to the front, so n->first is now the
    // symbol or list to expand for. It belongs to n and must be read before the slot is replaced.
    mark_towards(e, n->first);
    return replace_slot(slot, e);
  }
  return 0;
}

}  // namespace tabrix::cas
