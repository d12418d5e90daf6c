/*
 * Differentiates by pushing deriv calls inward step by step until they reach the variable itself
 * or a part that does not depend on it. A rule handles one shape of call and leaves new deriv
 * calls on smaller parts for later applications. Parts that are moved are detached from the old
 * call first, and the variable is copied into new calls, because the original belongs to the old
 * call until replace_slot disposes it. The list and Taylor rules build their results from the same
 * calls.
 */
#include "libs/tabrixcas/engine/deriv_rules.h"

#include <vector>

#include "libs/tabrixcas/engine/core_entries.h"

namespace tabrix::cas {

namespace {

constexpr uint32_t kSymbolBits = 8192;

// f has to be a root, as it is moved into the call; x is copied and may be used again.
ENode* deriv_of(ENode* f, const ENode* x) { return make_call(core().deriv, {f, x->copy()}); }

// The derivative rules work on "@deriv"(f, x) with exactly two arguments unless said otherwise.
bool is_deriv2(const ENode* n) { return n->count == 2; }

// Stops at the first call that carries derivative orders. Nodes that are not calls end the
// descent.
bool has_orders_in_calls(const ENode* n) {
  const FunctionENode* f = as_call(n);
  if (!f) return false;
  if (f->orders) return true;
  for (const ENode* a = n->first; a; a = a->next)
    if (has_orders_in_calls(a)) return true;
  return false;
}

}  // namespace

// A list of functions turns into a list of derivatives, and so does a list of variables: deriv(f,
// list(x, y)) becomes list(deriv(f, x), deriv(f, y)).
int DerivRule7::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count < 2) return 0;
  ENode* f = n->first;
  if (f->is_call(core().list)) {
    *slot = f->distribute_parent();
    return 1;
  }
  if (n->count != 2 || !n->last->is_call(core().list)) return 0;
  // One bit per hash value for the symbols in f, 8192 bits in 256 words. A clear bit proves that
  // the symbol is absent, so its derivative is 0 without another walk through f. A set bit may be
  // a collision; that costs an extra deriv call, which still comes out as 0.
  std::vector<uint32_t> bits(kSymbolBits / 32);
  f->symbol_bits(bits.data(), kSymbolBits, true);
  // f stays in n and is read throughout the loop, so n is replaced last.
  ENode* V = take(n->last);
  for (ENode* v = V->first; v;) {
    ENode* nx = v->next;
    ENode* replacement;
    uint32_t b = v->hash() % kSymbolBits;
    if (v->type() == NT_SYMBOL && (bits[b / 32] & (1u << (b % 32)))) {
      ENode* body;
      // Copying just the terms that contain v keeps long sums from being duplicated for each
      // variable.
      if (f->is_call(core().plus)) {
        body = make_call(core().plus, {});
        for (ENode* t = f->first; t; t = t->next)
          if (t->depends_on(v)) body->append_child(t->copy());
      } else {
        body = f->copy();
      }
      replacement = deriv_of(body, v);
    } else {
      replacement = make_int(0);
    }
    v->replace_with(replacement);
    v = nx;
  }
  V->marks &= ~MK_SIMPLIFIED;
  return replace_slot(slot, V);
}

// Terms without x are dropped, then deriv is spread over the rest: deriv(a + x + x^2, x) becomes
// deriv(x, x) + deriv(x^2, x). If no term is left, the result is an empty sum, which folds to 0.
int DerivRule2::apply(ENode** slot) {
  ENode* n = *slot;
  if (!is_deriv2(n) || !n->first->is_call(core().plus)) return 0;
  ENode* f = n->first;
  const ENode* x = n->last;
  for (ENode* t = f->first; t;) {
    ENode* nx = t->next;
    if (!t->depends_on(x)) t->dispose();
    t = nx;
  }
  *slot = f->distribute_parent();
  return 1;
}

// Constant factors are pulled out first, so deriv(3*x, x) becomes 3 * deriv(x, x). Without such
// factors the product rule applies, and deriv(u*v, x) becomes deriv(u, x)*v + u*deriv(v, x).
int DerivRule3::apply(ENode** slot) {
  ENode* n = *slot;
  if (!is_deriv2(n) || !n->first->is_call(core().times)) return 0;
  ENode* f = n->first;
  const ENode* x = n->last;
  ENode* C = nullptr;
  for (ENode* g = f->first; g;) {
    ENode* nx = g->next;
    if (!g->depends_on(x)) {
      if (!C) C = make_call(core().times, {});
      C->append_child(take(g));
    }
    g = nx;
  }
  if (C) {
    // No factor depends on x, so the whole derivative is 0.
    if (f->count == 0) {
      C->dispose();
      return replace_slot(slot, make_int(0));
    }
    // A product with a single factor left is replaced by that factor, so the next rule sees its
    // real shape.
    if (f->count == 1) f->replace_with(take(f->first));
    ENode* result = make_call(core().times, {});
    // The new product takes the place of n, which then becomes its last factor and keeps the
    // reduced f.
    n->swap_places(result);
    while (C->first) result->append_child(take(C->first));
    C->dispose();
    result->append_child(n);
    n->marks &= ~MK_SIMPLIFIED;
    *slot = result;
    return 1;
  }
  if (f->count < 2) return 0;
  ENode* product = take(f);
  int32_t factors = product->count;
  ENode* sum = make_call(core().plus, {});
  for (int32_t k = 0; k < factors; ++k) {
    // The last summand uses the original product instead of a copy; it must come last, since its
    // factor k is moved into a deriv call.
    ENode* p = k + 1 < factors ? product->copy() : product;
    ENode* g = p->arg(k);
    ENode* d = make_call(core().deriv, {});
    g->swap_places(d);
    d->append_child(g);
    d->append_child(x->copy());
    p->marks &= ~MK_SIMPLIFIED;
    sum->append_child(p);
  }
  return replace_slot(slot, sum);
}

// Which of base B and exponent X depend on x selects the formula. If both do, the result is B^X *
// (X * B^-1 * B' + X' * log(B)). For the base alone, x^3 gives x^(-1 + 3) * 3 * deriv(x, x); for
// the exponent alone, the factor log(B) appears.
int DerivRule4::apply(ENode** slot) {
  ENode* n = *slot;
  if (!is_deriv2(n) || !n->first->is_call(core().pow) || n->first->count != 2) return 0;
  const ENode* B = n->first->first;
  const ENode* X = n->first->last;
  const ENode* x = n->last;
  bool a = B->depends_on(x), b = X->depends_on(x);
  const CoreEntries& c = core();
  ENode* result;
  if (a && b) {
    result = make_call(c.times,
                       {make_call(c.pow, {B->copy(), X->copy()}),
                        make_call(c.plus, {make_call(c.times, {X->copy(),
                                                               make_call(c.pow, {B->copy(), make_int(-1)}),
                                                               deriv_of(B->copy(), x)}),
                                           make_call(c.times, {deriv_of(X->copy(), x),
                                                               make_call(c.log, {B->copy()})})})});
  } else if (a) {
    result = make_call(c.times, {make_call(c.pow, {B->copy(), make_call(c.plus, {make_int(-1), X->copy()})}),
                                 X->copy(), deriv_of(B->copy(), x)});
  } else if (b) {
    result = make_call(c.times, {make_call(c.pow, {B->copy(), X->copy()}),
                                 make_call(c.log, {B->copy()}), deriv_of(X->copy(), x)});
  } else {
    result = make_int(0);
  }
  return replace_slot(slot, result);
}

int DerivRule8::apply(ENode** slot) {
  ENode* n = *slot;
  if (!is_deriv2(n) || !n->first->is_call(core().recode) || n->first->count != 3) return 0;
  ENode* f = n->first;
  const ENode* x = n->last;
  // Taking the first argument three times yields them in order. The condition is carried over and
  // not differentiated.
  ENode* cond = take(f->first);
  ENode* a = take(f->first);
  ENode* b = take(f->first);
  return replace_slot(slot, make_call(core().recode, {cond, deriv_of(a, x), deriv_of(b, x)}));
}

// Chain rule for a general call: g(x, x^2) becomes g[1,0]*deriv(x, x) + g[0,1]*deriv(x^2, x). It
// accepts sums, products and powers as well, so the rules for those need their turn first.
int DerivRule6::apply(ENode** slot) {
  ENode* n = *slot;
  if (!is_deriv2(n) || n->first->type() != NT_FUNCTION) return 0;
  auto* F = static_cast<FunctionENode*>(n->first);
  const ENode* x = n->last;
  int k0 = -1;
  int k = 0;
  ENode* later = nullptr;
  for (ENode* u = F->first; u; u = u->next, ++k) {
    if (!u->depends_on(x)) continue;
    // The first dependent argument is only noted. F itself is reused for it at the end, because
    // the copies for later arguments must start from the unraised orders.
    if (k0 < 0) {
      k0 = k;
      continue;
    }
    auto* Fk = static_cast<FunctionENode*>(F->copy());
    if (!Fk->raise_order(k)) {
      Fk->dispose();
      if (later) later->dispose();
      return replace_slot(slot, new ErrorENode(kDerivOrderMessage));
    }
    Fk->marks &= ~MK_SIMPLIFIED;
    if (!later) later = make_call(core().plus, {});
    later->append_child(make_call(core().times, {Fk, deriv_of(u->copy(), x)}));
  }
  if (k0 < 0) return replace_slot(slot, make_int(0));
  if (!F->raise_order(k0)) {
    if (later) later->dispose();
    return replace_slot(slot, new ErrorENode(kDerivOrderMessage));
  }
  F->marks &= ~MK_SIMPLIFIED;
  // The argument stays inside F, as the differentiated function is still evaluated there, so its
  // own derivative works on a copy.
  ENode* uk0 = F->arg(k0)->copy();
  ENode* product = make_call(core().times, {take(F), deriv_of(uk0, x)});
  if (later) {
    later->prepend_child(product);
    return replace_slot(slot, later);
  }
  return replace_slot(slot, product);
}

// deriv(x, x) is 1 and the derivative of something without x is 0. Other cases stay for the rules
// that look at the shape.
int DerivRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (!is_deriv2(n)) return 0;
  if (n->first->structural_equal(n->last)) return replace_slot(slot, make_int(1));
  if (!n->first->depends_on(n->last)) return replace_slot(slot, make_int(0));
  return 0;
}

int DerivRule5::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count <= 2) return 0;
  // deriv(f, x, y, z) becomes deriv(deriv(f, x, y), z). One round brings n down to two arguments;
  // the inner call is split when the rule reaches it.
  while (n->count > 2) {
    // deriv(f, x1..xk, y) becomes deriv(deriv(f, x1..xk), y).
    auto* inner = static_cast<FunctionENode*>(n->clone());
    inner->marks = 0;
    ENode* y = take(n->last);
    while (n->first) inner->append_child(take(n->first));
    n->append_child(inner);
    n->append_child(y);
  }
  n->marks &= ~MK_SIMPLIFIED;
  return 1;
}

int DerivxRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 3 || n->last->type() != NT_INT) return 0;
  int32_t order = static_cast<IntENode*>(n->last)->value;
  if (order > kDerivListLimit) return replace_slot(slot, new ErrorENode(kDerivOrderMessage));
  ENode* list = make_call(core().list, {});
  const ENode* f = n->first;
  const ENode* x = n->arg(1);
  // Order 2 gives list(f, deriv(f, x), deriv(f, x, x)), order 0 just list(f), and a negative order
  // an empty list.
  if (order >= 0) {
    list->append_child(f->copy());
    for (int32_t k = 1; k <= order; ++k) {
      ENode* d = make_call(core().deriv, {f->copy()});
      for (int32_t j = 0; j < k; ++j) d->append_child(x->copy());
      list->append_child(d);
    }
  }
  return replace_slot(slot, list);
}

int HasUnknownDerivsRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 1) return 0;
  return replace_slot(slot, new BoolENode(has_orders_in_calls(n->first) ? 1 : 0));
}

// Builds the polynomial of f in x around x0 up to the given order, as a sum of unevaluated terms.
int TaylorRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 4 || n->last->type() != NT_INT) return 0;
  int32_t order = static_cast<IntENode*>(n->last)->value;
  if (order > kDerivListLimit) return replace_slot(slot, new ErrorENode(kDerivOrderMessage));
  const ENode* f = n->first;
  const ENode* x = n->arg(1);
  const ENode* x0 = n->arg(2);
  ENode* D = make_call(core().derivx, {f->copy(), x->copy(), make_int(order)});
  D->hold();
  // The derivatives are computed right away, since the loop below has to see which of them are
  // zero.
  evaluate(&D, 3);
  if (D->type() == NT_ERROR) {
    ENode* err = D->copy();
    D->release();
    return replace_slot(slot, err);
  }
  const CoreEntries& c = core();
  ENode* S = make_call(c.plus, {});
  int32_t k = 0;
  for (const ENode* e = D->is_call(c.list) ? D->first : nullptr; e && k <= order; e = e->next, ++k) {
    // Once a derivative is identically zero, the higher ones are too. For x^2 the list runs x^2,
    // 2*x, 2, 0, so the sum stops after three terms.
    if (e->is_number() && e->double_value() == 0.0) break;
    // f^(k)(x0) * (x - x0)^k * fact(k)^-1, in the core operators.
    ENode* at_x0 = make_call(c.replace_expr, {e->copy(), make_call(c.eq, {x->copy(), x0->copy()})});
    ENode* shift = make_call(c.plus, {x->copy(), make_call(c.times, {make_int(-1), x0->copy()})});
    S->append_child(make_call(c.times, {at_x0, make_call(c.pow, {shift, make_int(k)}),
                                        make_call(c.pow, {make_call(c.fact, {make_int(k)}), make_int(-1)})}));
  }
  D->release();
  return replace_slot(slot, S);
}

}  // namespace tabrix::cas
