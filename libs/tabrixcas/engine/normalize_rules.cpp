/*
 * Each rule makes one step towards an assignment with the wanted symbol alone on its left, then
 * returns 1 with the marks cleared so that rewrite comes back for the next step. The first rule
 * undoes sums, products and powers and also ends the process by replacing the call with the
 * finished assignment. The others invert a function, expand a lag operator on the left, swap the
 * two sides, or supply a missing symbol argument. All but the last read the call through parts_of,
 * whose pointers lead into the live tree, so nodes are moved rather than copied.
 */
#include "libs/tabrixcas/engine/normalize_rules.h"

#include <mutex>
#include <utility>
#include <vector>

#include "libs/tabrixcas/engine/core_entries.h"
#include "libs/tabrixcas/engine/library_state.h"
#include "libs/tabrixcas/engine/time_series_rules.h"

namespace tabrix::cas {

namespace {

using InversePairs = std::vector<std::pair<const FunctionEntry*, FunctionEntry*>>;

const InversePairs& inverse_pairs() {
  static InversePairs pairs;
  static std::once_flag once;
  // The table is filled once, even if several threads arrive together, and is just read
  // afterwards. Each pair goes in both ways round, so log finds exp and exp finds log.
  std::call_once(once, [] {
    static const char* const kPairs[][2] = {
        {"log", "exp"},           {"@cnorm", "@qnorm"},       {"@cbeta", "@qbeta"},
        {"@cchisq", "@qchisq"},   {"@cexp", "@qexp"},         {"@cextreme", "@qextreme"},
        {"@cfdist", "@qfdist"},   {"@cgamma", "@qgamma"},     {"@cged", "@qged"},
        {"@claplace", "@qlaplace"}, {"@clogistic", "@qlogistic"}, {"@clognorm", "@qlognorm"},
        {"@cnegbin", "@qnegbin"}, {"@cpareto", "@qpareto"},   {"@ctdist", "@qtdist"},
        {"@cunif", "@qunif"},     {"@cweib", "@qweib"}};
    const FunctionTable* t = library_function_table();
    for (const auto& p : kPairs) {
      FunctionEntry* a = t->find(p[0]);
      FunctionEntry* b = t->find(p[1]);
      pairs.push_back({a, b});
      pairs.push_back({b, a});
    }
  });
  return pairs;
}

// The parts of a normalisable call: E = "@assign"(L, R), x a symbol.
struct Parts {
  ENode* E;
  ENode* L;
  ENode* R;
  ENode* x;
};

bool parts_of(ENode* n, Parts* p) {
  if (n->count != 2 || !n->first->is_call(core().assign) || n->first->count != 2 ||
      n->last->type() != NT_SYMBOL)
    return false;
  p->E = n->first;
  p->L = p->E->first;
  p->R = p->E->last;
  p->x = n->last;
  return true;
}

// Replaces R by the result of wrap(R).
template <typename Wrap>
void rewrap_right(ENode* R, Wrap wrap) {
  // The placeholder keeps the position on the right side while R, now a root, is built into the
  // new tree.
  ENode* hole = new VoidENode;
  R->swap_places(hole);
  hole->replace_with(wrap(R));
}

// rewrite skips marked children and stops at a marked node, so both the call and its assignment
// need their marks cleared after a change.
void reopen(ENode* n, ENode* E) {
  n->marks &= ~MK_SIMPLIFIED;
  E->marks &= ~MK_SIMPLIFIED;
}

}  // namespace

int NormalizeRule1::apply(ENode** slot) {
  ENode* n = *slot;
  Parts p;
  if (!parts_of(n, &p)) return 0;
  const CoreEntries& c = core();
  if (p.L->structural_equal(p.x)) return replace_slot(slot, take(p.E));
  if (p.L->is_call(c.plus)) {
    // The first term that depends on x stays on the left and the rest moves over negated: x + 2 :=
    // y becomes x := -1*2 + y.
    ENode* t = p.L->first;
    while (t && !t->depends_on(p.x)) t = t->next;
    if (!t) return 0;
    t->detach();
    ENode* rest = p.L;
    rest->swap_places(t);
    rewrap_right(p.R, [&](ENode* r) {
      return make_call(c.plus, {make_call(c.times, {make_int(-1), rest}), r});
    });
    // rest has lost a term and may be down to one, so it has to be simplified again.
    rest->marks &= ~MK_SIMPLIFIED;
    reopen(n, p.E);
    return 1;
  }
  if (p.L->is_call(c.times)) {
    // The same scheme with a reciprocal: 2*x := y becomes x := 2^-1 * y.
    ENode* f = p.L->first;
    while (f && !f->depends_on(p.x)) f = f->next;
    if (!f) return 0;
    f->detach();
    ENode* rest = p.L;
    rest->swap_places(f);
    rewrap_right(p.R, [&](ENode* r) {
      return make_call(c.times, {make_call(c.pow, {rest, make_int(-1)}), r});
    });
    rest->marks &= ~MK_SIMPLIFIED;
    reopen(n, p.E);
    return 1;
  }
  if (p.L->is_call(c.pow) && p.L->count == 2) {
    ENode* B = p.L->first;
    ENode* X = p.L->last;
    if (B->depends_on(p.x)) {
      // Both operands are taken out before p.L is replaced, as both live on: B as the new left
      // side, the exponent inside the right side. x^3 := y becomes x := y^(3^-1).
      take(B);
      ENode* exponent = take(X);
      p.L->replace_with(B);
      rewrap_right(p.R, [&](ENode* r) {
        return make_call(c.pow, {r, make_call(c.pow, {exponent, make_int(-1)})});
      });
    } else if (X->depends_on(p.x)) {
      // With the symbol in the exponent, logarithms bring it down: 2^x := y becomes x := log(y) *
      // log(2)^-1.
      ENode* base = take(B);
      take(X);
      p.L->replace_with(X);
      rewrap_right(p.R, [&](ENode* r) {
        return make_call(c.times, {make_call(c.log, {r}),
                                   make_call(c.pow, {make_call(c.log, {base}), make_int(-1)})});
      });
    } else {
      return 0;
    }
    reopen(n, p.E);
    return 1;
  }
  return 0;
}

int NormalizeRule2::apply(ENode** slot) {
  ENode* n = *slot;
  Parts p;
  if (!parts_of(n, &p)) return 0;
  auto* L = as_call(p.L);
  // Just the first argument can be solved for, because the inverse takes the right side in that
  // position.
  if (!L || !L->first || !L->first->depends_on(p.x)) return 0;
  FunctionEntry* inverse = nullptr;
  for (const auto& pair : inverse_pairs())
    if (pair.first == L->entry) {
      inverse = pair.second;
      break;
    }
  if (!inverse) return 0;
  ENode* a = take(L->first);
  L->swap_places(a);      // a is now the left side; L is a root
  ENode* R = p.R;
  R->swap_places(L);      // L stands on the right; R is a root
  // The call node is reused, so its further arguments keep their places: @cchisq(x, v) := p
  // becomes x := @qchisq(p, v).
  L->prepend_child(R);
  L->entry = inverse;
  L->marks &= ~MK_SIMPLIFIED;
  reopen(n, p.E);
  return 1;
}

int NormalizeRule3::apply(ENode** slot) {
  ENode* n = *slot;
  Parts p;
  if (!parts_of(n, &p)) return 0;
  const CoreEntries& c = core();
  // The rules get this local pointer as their slot, so afterwards it names whatever node now
  // stands on the left.
  ENode* L = p.L;
  int changed = 0;
  if (L->is_call(c.d)) {
    // Calling apply directly bypasses the mask test that rewrite makes, so the expansion happens
    // whichever rule sets are active.
    DifferenceRule7 r(RS_LAGS);
    changed = r.apply(&L);
  } else if (L->is_call(c.pch)) {
    PchRule1 r(RS_LAGS);
    changed = r.apply(&L);
  } else if (L->is_call(c.movsum)) {
    MovsumRule1 r(RS_LAGS);
    changed = r.apply(&L);
  } else if (L->is_call(c.movav)) {
    MovavRule1 r(RS_LAGS);
    changed = r.apply(&L);
  } else {
    return 0;
  }
  if (!changed) return 0;
  L->marks &= ~MK_SIMPLIFIED;
  reopen(n, p.E);
  return 1;
}

int NormalizeRule4::apply(ENode** slot) {
  ENode* n = *slot;
  Parts p;
  if (!parts_of(n, &p)) return 0;
  // Both conditions matter: after the swap the left side depends on x, so the rule can't fire
  // again and turn the sides back.
  if (p.L->depends_on(p.x) || !p.R->depends_on(p.x)) return 0;
  p.E->append_child(take(p.L));
  reopen(n, p.E);
  return 1;
}

int NormalizeRule5::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 1) return 0;
  // A symbol of the series class is preferred; any other symbol serves if there is none. With the
  // clone appended the call has two arguments, which keeps this rule from matching again.
  SymbolENode* s = n->first->find_symbol(SC_SERIES);
  if (!s) s = n->first->find_symbol(SC_ALL);
  if (!s) return 0;
  n->append_child(s->clone());
  n->marks &= ~MK_SIMPLIFIED;
  return 1;
}

}  // namespace tabrix::cas
