/*
 * Rewrites operator calls in an expression tree, one step per application: a rule looks at the
 * node in *slot, rebuilds it in place and returns nonzero when something changed. Minus, divide
 * and the unary signs become sums, products and powers, so folding and merging deal with just
 * those forms. Folding works on a leading run of numbers and merging on runs of neighbours, so
 * arguments need to be in canonical order first. When the node itself is replaced, *slot is set to
 * its successor; the former node may be freed by then.
 */
#include "libs/tabrixcas/engine/arith_rules.h"

#include <cmath>
#include <vector>

#include "libs/tabrixcas/engine/core_entries.h"
#include "libs/tabrixcas/engine/exact_arith.h"

namespace tabrix::cas {

namespace {

// replace_with disposes the old node, so callers go on with the returned pointer.
ENode* replace_node(ENode* old, ENode* fresh) {
  old->replace_with(fresh);
  return fresh;
}

// Combines constant c into the accumulator; returns the accumulator now in the tree.
ENode* combine(ENode* acc, const ENode* c, bool product) {
  // Turns the accumulator into a real node where it stands in the tree; one that is real already
  // is kept and updated in place.
  auto as_real = [&](ENode* a) -> RealENode* {
    if (a->type() == NT_REAL) return static_cast<RealENode*>(a);
    return static_cast<RealENode*>(replace_node(a, new RealENode(a->double_value())));
  };
  auto real_combine = [&](ENode* a) {
    RealENode* r = as_real(a);
    if (product) r->value *= c->double_value();
    else r->value += c->double_value();
    return r;
  };
  // A single real operand makes the result real: 1/2 + 0.25 leaves the exact path and gives 0.75.
  if (acc->type() == NT_REAL || c->type() == NT_REAL) return real_combine(acc);
  if (acc->type() == NT_RATIONAL || c->type() == NT_RATIONAL) {
    RationalPair a = fold_pair(acc), b = fold_pair(c);
    RationalResult r = product ? rational_mul(a, b) : rational_add(a, b);
    // Without an exact result the step is redone in doubles. acc has not been modified yet, so it
    // still holds the right starting value.
    if (r.status != AS_EXACT) return real_combine(acc);
    // 1/2 + 1/2 comes back as 1/1 and is stored as the integer 1, so a whole number does not stay
    // a rational node.
    if (r.value.den == 1) return replace_node(acc, make_int(r.value.num));
    if (acc->type() == NT_RATIONAL) {
      static_cast<RationalENode*>(acc)->value = r.value;
      return acc;
    }
    ENode* rn = new RationalENode(r.value);
    rn->marks |= MK_SIMPLIFIED;
    return replace_node(acc, rn);
  }
  // Neither operand is real or rational here. Booleans count as 0 or 1, so true + true gives the
  // integer 2.
  int32_t a = fold_pair(acc).num, b = fold_pair(c).num;
  IntResult r = product ? int_mul_checked(a, b) : int_add_checked(a, b);
  if (r.status != AS_EXACT) return real_combine(acc);
  if (acc->type() == NT_INT) {
    static_cast<IntENode*>(acc)->value = r.value;
    return acc;
  }
  return replace_node(acc, make_int(r.value));
}

// The first argument serves as accumulator and absorbs the numbers directly behind it; a number
// behind a non-number is not reached. times(2, 3, x) becomes times(6, x), times(1, x) becomes
// times(x) and plus(0, x) becomes plus(x). The one-argument call that remains is not unwrapped
// here.
int fold_constants(ENode** slot, bool product) {
  ENode* n = *slot;
  if (!n->first) return replace_slot(slot, make_int(product ? 1 : 0));
  ENode* acc = n->first;
  if (!acc->is_number()) return 0;
  bool folded = false;
  while (acc->next && acc->next->is_number()) {
    ENode* c = acc->next;
    c->detach();
    acc = combine(acc, c, product);
    c->dispose();
    folded = true;
  }
  double v = acc->double_value();
  if (!product) {
    // A lone constant stays even when it is zero: removing it would leave an empty sum, and a real
    // 0.0 would come back as the integer 0.
    if (n->count == 1) return folded;
    if (same_double(v, 0.0)) {
      acc->dispose();
      return 1;
    }
    return folded;
  }
  if (same_double(v, 0.0)) {
    // A product that is already just the integer 0 on entry reports no change; otherwise repeating
    // the rule until nothing changes would not end.
    bool changed = n->count > 1 || acc->type() != NT_INT;
    while (acc->next) acc->next->dispose();
    if (acc->type() != NT_INT) replace_node(acc, make_int(0));
    return changed ? 1 : folded;
  }
  if (n->count == 1) return folded;
  if (same_double(v, 1.0)) {
    acc->dispose();
    return 1;
  }
  return folded;
}

bool is_product(const ENode* n) { return n->is_call(core().times); }

// The factors of a term after its numeric coefficient.
std::vector<ENode*> term_chain(ENode* t, ENode** coefficient) {
  // The pointers still belong to the tree. 3*x*y gives coefficient 3 and chain x, y; a plain x
  // gives a null coefficient and the chain x.
  std::vector<ENode*> chain;
  *coefficient = nullptr;
  if (is_product(t)) {
    ENode* f = t->first;
    if (f && f->is_number()) {
      *coefficient = f;
      f = f->next;
    }
    for (; f; f = f->next) chain.push_back(f);
  } else {
    chain.push_back(t);
  }
  return chain;
}

// Compares position by position, so x*y and y*x match only after sorting.
bool chains_equal(const std::vector<ENode*>& a, const std::vector<ENode*>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!a[i]->structural_equal(b[i])) return false;
  return true;
}

// a_chain is the chain of A, passed in so that it is built once per run. x matches x and 2*x, 2*x
// matches 3*x and x, but x*y does not match 2*x.
bool like_term(ENode* A, const std::vector<ENode*>& a_chain, ENode* B) {
  if (!is_product(A)) {
    if (B->structural_equal(A)) return true;
    return is_product(B) && B->count == 2 && B->first->is_number() &&
           B->last->structural_equal(A);
  }
  ENode* coef;
  std::vector<ENode*> b_chain = term_chain(B, &coef);
  if (!is_product(B)) return a_chain.size() == 1 && a_chain[0]->structural_equal(B);
  return chains_equal(a_chain, b_chain);
}

// x and x^2 both give x, which lets a bare factor join a run of powers.
ENode* base_of(ENode* f) { return f->is_call(core().pow) && f->count == 2 ? f->first : f; }

double real_pow(double b, double e) { return std::pow(b, e); }

// Returns a new unlinked node, or null when the power stays symbolic. Exact operands stay exact
// where rational_pow manages it, so (2/3)^2 becomes 4/9; otherwise the doubles are raised. With a
// non-numeric exponent just the bases 0 and 1 collapse, to 0 and 1.
ENode* power_result(ENode* base, ENode* ex) {
  int32_t bt = base->type(), et = ex->type();
  auto is_exact = [](int32_t t) { return t == NT_INT || t == NT_RATIONAL; };
  if (is_exact(bt)) {
    if (is_exact(et)) {
      RationalResult r = rational_pow(base->rational_value(), ex->rational_value());
      if (r.status != AS_EXACT)
        return new RealENode(real_pow(base->double_value(), ex->double_value()));
      if (r.value.den == 1) return make_int(r.value.num);
      ENode* q = new RationalENode(r.value);
      return q;
    }
    if (et == NT_REAL) return new RealENode(real_pow(base->double_value(), ex->double_value()));
    RationalPair p = base->rational_value();
    if (p.num == 0 && p.den == 1) return make_int(0);
    if (p.num == 1 && p.den == 1) return make_int(1);
    return nullptr;
  }
  if (bt == NT_REAL) {
    if (is_exact(et) || et == NT_REAL)
      return new RealENode(real_pow(base->double_value(), ex->double_value()));
    double v = base->double_value();
    if (same_double(v, 0.0)) return make_int(0);
    if (same_double(v, 1.0)) return make_int(1);
    return nullptr;
  }
  return nullptr;
}

// Neutral operands (true for and, false for or) are dropped, and the first other Boolean replaces
// the whole call: and(true, x) becomes and(x), and(x, false) becomes false. If dropping empties
// the call, the next application yields the neutral value.
int logical(ENode** slot, bool is_and) {
  ENode* n = *slot;
  if (!n->first) return replace_slot(slot, new BoolENode(is_and ? 1 : 0));
  bool freed = false;
  for (ENode* a = n->first; a;) {
    ENode* nx = a->next;
    if (a->type() == NT_BOOL) {
      int32_t v = static_cast<BoolENode*>(a)->value;
      bool neutral = is_and ? v == 1 : v == 0;
      if (!neutral) {
        // The operand is detached first because replacing the call disposes it together with its
        // remaining arguments.
        return replace_slot(slot, take(a));
      }
      a->dispose();
      freed = true;
    }
    a = nx;
  }
  return freed;
}

}  // namespace

// a - b - c (a display form can carry more than two operands) subtracts every operand after
// the first.
int MinusRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (!n->first) return 0;
  // Arguments are taken from the front until n is an empty shell: a - b - c becomes a + -1*b +
  // -1*c.
  ENode* sum = make_call(core().plus, {take(n->first)});
  while (n->first) sum->append_child(make_call(core().times, {make_int(-1), take(n->first)}));
  return replace_slot(slot, sum);
}

// a / b / c becomes a * b^-1 * c^-1.
int DivideRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (!n->first) return 0;
  ENode* product = make_call(core().times, {take(n->first)});
  while (n->first)
    product->append_child(make_call(core().pow, {take(n->first), make_int(-1)}));
  return replace_slot(slot, product);
}

int UMinusRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (!n->first) return 0;
  return replace_slot(slot, make_call(core().times, {make_int(-1), take(n->first)}));
}

int UPlusRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (!n->first) return 0;
  ENode* a = n->first;
  // dissolve moves a into the place of n and frees n unless it is held, so a has to be read
  // beforehand.
  n->dissolve();
  *slot = a;
  return 1;
}

int PlusRule::apply(ENode** slot) { return fold_constants(slot, false); }
int TimesRule::apply(ENode** slot) { return fold_constants(slot, true); }

// Gathers the coefficients of adjacent like terms in a sum C: 2*x + x + 3*x becomes (2 + 1 + 3)*x.
// Adding them up is left to PlusRule.
int PlusRule2::apply(ENode** slot) {
  ENode* n = *slot;
  bool merged = false;
  for (ENode* A = n->first; A; A = A->next) {
    ENode* coef;
    std::vector<ENode*> chain = term_chain(A, &coef);
    ENode* end = A->next;
    while (end && like_term(A, chain, end)) end = end->next;
    if (end == A->next) continue;
    ENode* C = make_call(core().plus, {});
    if (is_product(A)) {
      if (coef) {
        A->insert_before(C, coef);
        C->append_child(take(coef));
      } else {
        A->prepend_child(C);
        C->append_child(make_int(1));
      }
      // The term has new contents, so it must not pass as simplified any longer.
      A->marks &= ~MK_SIMPLIFIED;
    } else {
      ENode* t = make_call(core().times, {});
      // Swapping first gives t the place of A in the sum and makes A a root, as append_child
      // needs.
      A->swap_places(t);
      t->append_child(C);
      t->append_child(A);
      C->append_child(make_int(1));
      A = t;
    }
    // end is the first term past the run and stays linked; nx is read before m is freed.
    for (ENode* m = A->next; m != end;) {
      ENode* nx = m->next;
      ENode* mc;
      term_chain(m, &mc);
      C->append_child(mc ? take(mc) : make_int(1));
      m->dispose();
      m = nx;
    }
    merged = true;
  }
  return merged;
}

// Adjacent factors with the same base become one power with a summed exponent: x * x^2 * x^3 turns
// into x^(1 + 2 + 3), a bare factor counting as exponent 1.
int TimesRule2::apply(ENode** slot) {
  ENode* n = *slot;
  bool merged = false;
  for (ENode* F = n->first; F; F = F->next) {
    ENode* base = base_of(F);
    ENode* end = F->next;
    while (end && base_of(end)->structural_equal(base)) end = end->next;
    if (end == F->next) continue;
    ENode* E = make_call(core().plus, {});
    if (base == F) {
      ENode* p = make_call(core().pow, {});
      F->swap_places(p);
      p->append_child(F);
      p->append_child(E);
      E->append_child(make_int(1));
      F = p;
    } else {
      ENode* old = F->last;
      F->insert_before(E, old);
      E->append_child(take(old));
      F->marks &= ~MK_SIMPLIFIED;
    }
    for (ENode* m = F->next; m != end;) {
      ENode* nx = m->next;
      if (base_of(m) != m) E->append_child(take(m->last));
      else E->append_child(make_int(1));
      m->dispose();
      m = nx;
    }
    merged = true;
  }
  return merged;
}

// -1 * (a + b) becomes -1*a + -1*b; with another coefficient the product stays factored.
int TimesRule3::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2 || !is_int_node(n->first, -1) || !n->last->is_call(core().plus)) return 0;
  *slot = n->last->distribute_parent();
  return 1;
}

// For symbols and function calls just the integer exponents 0 and 1 are resolved, so x^1.0 stays
// as it is; other bases go to power_result.
int PowerRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count == 0) return replace_slot(slot, make_int(1));
  if (n->count != 2) return 0;
  ENode* base = n->first;
  ENode* ex = n->last;
  if (base->is(NT_SYMBOL | NT_FUNCTION)) {
    if (is_int_node(ex, 0)) return replace_slot(slot, make_int(1));
    if (is_int_node(ex, 1)) return replace_slot(slot, take(base));
    return 0;
  }
  ENode* r = power_result(base, ex);
  if (!r) return 0;
  return replace_slot(slot, r);
}

// (a^b)^c becomes a^(b*c), from the outermost power inward: ((a^2)^3)^4 gives (a^2)^(3*4), then
// a^(2*(3*4)). Dissolving the inner power lets its base slide into its place.
int PowerRule2::apply(ENode** slot) {
  ENode* n = *slot;
  bool changed = false;
  while (n->count == 2 && n->first->is_call(core().pow) && n->first->count == 2) {
    ENode* inner = n->first;
    ENode* b = take(inner->last);
    ENode* c = take(n->last);
    n->append_child(make_call(core().times, {b, c}));
    inner->dissolve();
    changed = true;
  }
  if (changed) n->marks &= ~MK_SIMPLIFIED;
  return changed;
}

// (x*y)^3 becomes x^3 * y^3. Exponents that are not integer nodes are left alone.
int PowerRule3::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2 || !n->first->is_call(core().times) || n->last->type() != NT_INT) return 0;
  *slot = n->first->distribute_parent();
  return 1;
}

int AndRule::apply(ENode** slot) { return logical(slot, true); }
int OrRule::apply(ENode** slot) { return logical(slot, false); }

// A derivative node of log or exp (orders set) is not the function itself and is left to the
// derivative patterns.
int LogRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 1 || static_cast<FunctionENode*>(n)->orders) return 0;
  // log(1) has an exact value and a real argument is computed, while log(2) stays symbolic instead
  // of becoming a rounded double.
  if (is_int_node(n->first, 1)) return replace_slot(slot, make_int(0));
  if (n->first->type() == NT_REAL)
    return replace_slot(slot, new RealENode(std::log(n->first->double_value())));
  return 0;
}

int ExpRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 1 || static_cast<FunctionENode*>(n)->orders) return 0;
  if (is_int_node(n->first, 0)) return replace_slot(slot, make_int(1));
  if (n->first->type() == NT_REAL)
    return replace_slot(slot, new RealENode(std::exp(n->first->double_value())));
  return 0;
}

}  // namespace tabrix::cas
