/*
 * Tests whether an expression is constant, linear or polynomial in a variable, and takes linear
 * forms apart into a constant part and coefficients. The predicates only read the tree. The Lin
 * rules instead edit their first argument in place: expand_products multiplies out sums that
 * depend on the variables, collect_coefs then sorts the terms by variable, and the rule builds its
 * result from the pieces. A rule called with the wrong number of arguments returns 0 and leaves
 * its slot untouched.
 */
#include "libs/tabrixcas/engine/linear_rules.h"

#include <vector>

#include "libs/tabrixcas/engine/core_entries.h"

namespace tabrix::cas {

namespace {

bool is_plus(const ENode* n) { return n->is_call(core().plus); }
bool is_times(const ENode* n) { return n->is_call(core().times); }
bool is_pow(const ENode* n) { return n->is_call(core().pow); }

// Accepts a power only if its exponent is a non-negative integer node and its base is itself
// polynomial: (x+1)^2 passes, x^-1 and 2^x do not. It recurses with is_polynomial, and each round
// through a power descends to the base, so the recursion ends.
bool polynomial_factor(const ENode* f, const ENode* v) {
  if (!f->depends_on(v)) return true;
  if (is_pow(f)) {
    if (f->count != 2 || f->last->type() != NT_INT || f->last->is_negative()) return false;
    return is_polynomial(f->first, v);
  }
  return is_polynomial(f, v);
}

// An expression that is not a sum counts as a sum of one term, which lets callers handle a lone
// product in the same loop.
std::vector<const ENode*> terms_of(const ENode* e) {
  std::vector<const ENode*> terms;
  if (is_plus(e)) {
    for (const ENode* t = e->first; t; t = t->next) terms.push_back(t);
  } else {
    terms.push_back(e);
  }
  return terms;
}

// The pointers still belong to the argument tree, so they are valid only until the rule replaces
// its call.
std::vector<ENode*> variables(ENode* v) {
  std::vector<ENode*> vars;
  if (v->is_call(core().list)) {
    for (ENode* a = v->first; a; a = a->next) vars.push_back(a);
  } else {
    vars.push_back(v);
  }
  return vars;
}

// Multiplies out the products in e that hold a sum depending on V; returns e's node.
ENode* expand_products(ENode* e, const ENode* v) {
  if (!is_plus(e) && !is_times(e)) return e;
  ENode* top = is_plus(e) ? e : nullptr;
  ENode* result = e;
  std::vector<ENode*> pending;
  if (top) {
    for (ENode* t = top->first; t; t = t->next) pending.push_back(t);
  } else {
    pending.push_back(e);
  }
  // The index loop is deliberate: pending grows while it runs, which would invalidate iterators.
  for (size_t i = 0; i < pending.size(); ++i) {
    ENode* term = pending[i];
    if (!is_times(term)) continue;
    bool restart = true;
    while (restart) {
      restart = false;
      for (ENode* f = term->first; f;) {
        if (is_times(f)) {
          f = f->dissolve();
          term->marks &= ~MK_SIMPLIFIED;
          continue;
        }
        // Sums without the variable stay factored, so (a+b)*x is left as it is when expanding in
        // x.
        if (is_plus(f) && f->depends_on(v)) {
          // Must be read before the distribution, which puts a sum in the place of the term.
          bool was_top_term = top && term->parent == top;
          ENode* sum = f->distribute_parent();
          if (was_top_term) {
            std::vector<ENode*> parts;
            for (ENode* p = sum->first; p; p = p->next) parts.push_back(p);
            // Splicing the parts into top keeps the sum flat: a + b*(x+c) becomes a + b*x + b*c.
            // The first part is examined next and the others wait in pending, since they may hold
            // further sums.
            sum->dissolve();
            top->marks &= ~MK_SIMPLIFIED;
            for (size_t j = 1; j < parts.size(); ++j) pending.push_back(parts[j]);
            term = parts.empty() ? nullptr : parts[0];
          } else {
            // e itself was the product: the sum now stands for e.
            top = sum;
            result = sum;
            std::vector<ENode*> parts;
            for (ENode* p = sum->first; p; p = p->next) parts.push_back(p);
            for (size_t j = 1; j < parts.size(); ++j) pending.push_back(parts[j]);
            term = parts.empty() ? nullptr : parts[0];
          }
          restart = term && is_times(term);
          // The loop has to be left here because f belonged to the product that was just
          // distributed.
          break;
        }
        f = f->next;
      }
    }
  }
  return result;
}

// An entry of slots is the sum of one variable's coefficients, not yet attached to any tree, or
// null if no term had that variable. The constant part still sits in the original tree.
struct Collected {
  std::vector<ENode*> slots;
  ENode* constant;
};

// Moves the terms with a variable factor into per-variable sums; e keeps the constant part.
Collected collect_coefs(ENode* e, const std::vector<ENode*>& vars) {
  Collected c{std::vector<ENode*>(vars.size(), nullptr), e};
  // Terms, and below them factors, are listed before anything moves, because detaching a node
  // would break a walk along the next links.
  std::vector<ENode*> terms;
  if (is_plus(e)) {
    for (ENode* t = e->first; t; t = t->next) terms.push_back(t);
  } else {
    terms.push_back(e);
  }
  for (ENode* term : terms) {
    std::vector<ENode*> factors;
    if (is_times(term)) {
      for (ENode* f = term->first; f; f = f->next) factors.push_back(f);
    } else {
      factors.push_back(term);
    }
    bool done = false;
    for (ENode* f : factors) {
      for (size_t i = 0; i < vars.size() && !done; ++i) {
        // Only a factor equal to the whole variable counts, and the first match claims the term.
        // With x, the term 2*x leaves 2 as the coefficient and x*x leaves x, while x^2 stays in
        // the constant part.
        if (!f->structural_equal(vars[i])) continue;
        if (!c.slots[i]) c.slots[i] = make_call(core().plus, {});
        // Here the whole expression is the single term being moved, so a zero takes its place and
        // becomes the constant part.
        if (term == c.constant) {
          ENode* zero = make_int(0);
          term->swap_places(zero);
          c.constant = zero;
        } else {
          term->detach();
        }
        // The term is the bare variable, so nothing is left of it and its coefficient is 1.
        if (f == term) {
          term->dispose();
          c.slots[i]->append_child(make_int(1));
        } else {
          f->dispose();
          term->marks &= ~MK_SIMPLIFIED;
          c.slots[i]->append_child(term);
        }
        done = true;
      }
      if (done) break;
    }
  }
  if (is_plus(c.constant)) c.constant->marks &= ~MK_SIMPLIFIED;
  return c;
}

int boolean_result(ENode** slot, bool value) { return replace_slot(slot, new BoolENode(value ? 1 : 0)); }

}  // namespace

bool is_linear(const ENode* e, const ENode* v) {
  if (e->type() != NT_FUNCTION) return true;
  if (!is_plus(e) && !is_times(e)) return !e->depends_on(v);
  for (const ENode* t : terms_of(e)) {
    if (t->type() != NT_FUNCTION) continue;
    if (is_times(t)) {
      // A product is linear if at most one factor depends on v and that factor is linear too:
      // 3*(x+1) passes, x*(x+1) does not.
      int dependent = 0;
      for (const ENode* f = t->first; f; f = f->next) {
        if (!f->depends_on(v)) continue;
        if (++dependent > 1 || !is_linear(f, v)) return false;
      }
    } else if (t->depends_on(v)) {
      return false;
    }
  }
  return true;
}

bool is_polynomial(const ENode* e, const ENode* v) {
  if (e->type() != NT_FUNCTION) return true;
  if (is_pow(e)) return polynomial_factor(e, v);
  if (!is_plus(e) && !is_times(e)) return !e->depends_on(v);
  for (const ENode* t : terms_of(e)) {
    if (t->type() != NT_FUNCTION) continue;
    // Unlike in is_linear, several factors may depend on v, so x*(x+1)^2 passes.
    if (is_times(t)) {
      for (const ENode* f = t->first; f; f = f->next)
        if (!polynomial_factor(f, v)) return false;
    } else if (is_pow(t)) {
      if (!polynomial_factor(t, v)) return false;
    } else if (t->depends_on(v)) {
      return false;
    }
  }
  return true;
}

int IsNumericRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 1) return 0;
  return boolean_result(slot, n->first->all_of_types(286, true, FF_OBS_DEPENDENT | FF_RANDOM, false));
}

int IsConstantRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2) return 0;
  // Constant means independent of the second argument, not numeric: a*b is constant with respect
  // to x.
  return boolean_result(slot, !n->first->depends_on(n->last));
}

int IsLinearRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2) return 0;
  return boolean_result(slot, is_linear(n->first, n->last));
}

int IsPolynomialRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2) return 0;
  return boolean_result(slot, is_polynomial(n->first, n->last));
}

int LinExpandRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2) return 0;
  // The returned node must be used from here on, since expanding a product puts a new sum in place
  // of the first argument.
  ENode* e = expand_products(n->first, n->last);
  e->marks &= ~MK_SIMPLIFIED;
  return replace_slot(slot, take(e));
}

int LinCoefsRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2) return 0;
  ENode* e = expand_products(n->first, n->last);
  std::vector<ENode*> vars = variables(n->last);
  Collected c = collect_coefs(e, vars);
  ENode* list = make_call(core().list, {take(c.constant)});
  // A variable without terms still gets a 0, so positions match the variables: 2*x + 3 with the
  // list x, y gives a list worth 3, 2, 0.
  for (ENode* s : c.slots) list->append_child(s ? s : make_int(0));
  return replace_slot(slot, list);
}

int LinCollectRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2) return 0;
  ENode* e = expand_products(n->first, n->last);
  std::vector<ENode*> vars = variables(n->last);
  Collected c = collect_coefs(e, vars);
  ENode* R = take(c.constant);
  // The variable terms are appended to R, so a constant part that is not a sum is wrapped in one
  // first. For 2*x + a*x + 3 the result is 3 + (2+a)*x.
  if (!is_plus(R)) R = make_call(core().plus, {R});
  for (size_t i = 0; i < vars.size(); ++i)
    if (c.slots[i]) R->append_child(make_call(core().times, {c.slots[i], vars[i]->copy()}));
  R->marks &= ~MK_SIMPLIFIED;
  return replace_slot(slot, R);
}

}  // namespace tabrix::cas
