/*
 * Rewrites sums, products and powers in an expression tree: some rules multiply them out, some
 * pull common factors in front, and some introduce minus, divide and unary minus. Each apply
 * receives the slot that holds the node and stores any replacement back there, so callers must go
 * on from the slot and not from an old node pointer. Nodes are moved with take, detach and
 * swap_places, and copied only where one operand ends up in several terms. A node whose children
 * change loses its MK_SIMPLIFIED mark. The display rules build on each other: reciprocals made by
 * PowerRule6 are gathered by TimesRule5, and signs made by TimesRule6 are turned into subtractions
 * by PlusRule5.
 */
#include "libs/tabrixcas/engine/expand_rules.h"

#include <vector>

#include "libs/tabrixcas/engine/core_entries.h"
#include "libs/tabrixcas/engine/exact_arith.h"

namespace tabrix::cas {

namespace {

// Holds 0! to 12!; 13! no longer fits in int32_t, which is why PowerRule5 stops at exponent 12.
constexpr int32_t kFactorials[13] = {1,      1,       2,        6,         24,
                                     120,    720,     5040,     40320,     362880,
                                     3628800, 39916800, 479001600};

// Takes a snapshot of the child pointers, so a loop over it keeps working while children are
// detached or replaced.
std::vector<ENode*> args_of(ENode* n) {
  std::vector<ENode*> v;
  for (ENode* a = n->first; a; a = a->next) v.push_back(a);
  return v;
}

// Finds a number only when it is the whole term or the first factor of a product, and returns the
// node itself so that it can be edited in place. Null means no explicit coefficient, as for x.
ENode* coefficient_of(ENode* term) {
  if (term->is_number()) return term;
  if (term->is_call(core().times) && term->first && term->first->is_number()) return term->first;
  return nullptr;
}

// Divides a term's coefficient by q; a coefficient equal to q leaves the term or the product.
void divide_coefficient(ENode* term, ENode* coef, RationalPair q) {
  RationalPair c = coef->rational_value();
  if (c == q) {
    // A term that is just the number must leave a 1 behind, or the sum would lose it: 6 + 6*x
    // divided by 6 becomes 1 + x, with x still wrapped in a one-factor product.
    if (coef == term) coef->replace_with(make_int(1));
    else {
      term->marks &= ~MK_SIMPLIFIED;
      coef->dispose();
    }
    return;
  }
  RationalResult r = rational_div(c, q);
  ENode* fresh = r.value.den == 1 ? make_int(r.value.num) : new RationalENode(r.value);
  if (coef != term) term->marks &= ~MK_SIMPLIFIED;
  coef->replace_with(fresh);
}

ENode* factor_out(ENode** slot, ENode* factor) {
  ENode* sum = *slot;
  ENode* f = make_call(core().times, {});
  // The product takes the sum's place in the tree first; only then can the sum become its child.
  sum->swap_places(f);
  f->append_child(factor);
  f->append_child(sum);
  sum->marks &= ~MK_SIMPLIFIED;
  *slot = f;
  return f;
}

}  // namespace

// Multiplies out a product by choosing one term from each sum in every possible way. (a+b)*c*(d+e)
// gives a*c*d, a*c*e, b*c*d and b*c*e.
int TimesRule4::apply(ENode** slot) {
  ENode* n = *slot;
  std::vector<ENode*> factors = args_of(n);
  int64_t combos = 1;
  int64_t width = 0;
  bool any_sum = false;
  for (ENode* f : factors) {
    if (f->is_call(core().plus)) {
      if (!f->first) return 0;
      any_sum = true;
      combos *= f->count;
    }
    width += f->node_count();
    // The estimate is high, since width counts all terms of each sum. Testing it after each factor
    // stops the work before any copying and keeps combos small ahead of the next multiplication.
    if (combos * width > kExpansionNodeLimit) return replace_slot(slot, new ErrorENode(kTooLargeMessage));
  }
  if (!any_sum) return 0;
  std::vector<ENode*> cursor(factors.size());
  for (size_t i = 0; i < factors.size(); ++i)
    cursor[i] = factors[i]->is_call(core().plus) ? factors[i]->first : factors[i];
  ENode* R = make_call(core().plus, {});
  for (;;) {
    ENode* t = make_call(core().times, {});
    for (ENode* c : cursor) t->append_child(c->copy());
    R->append_child(t);
    bool advanced = false;
    // Works like an odometer: the rightmost sum advances first, and a sum that runs out goes back
    // to its first term and carries to the left. Factors that are not sums stay fixed. When no sum
    // can advance, every combination has been emitted.
    for (size_t i = factors.size(); i-- > 0;) {
      if (!factors[i]->is_call(core().plus)) continue;
      if (cursor[i]->next) {
        cursor[i] = cursor[i]->next;
        advanced = true;
        break;
      }
      cursor[i] = factors[i]->first;
    }
    if (!advanced) break;
  }
  return replace_slot(slot, R);
}

// Expands (t1+...+tm)^e by the multinomial theorem, with one term for each way of splitting e into
// the exponents k.
int PowerRule5::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2 || !n->first->is_call(core().plus) || n->last->type() != NT_INT) return 0;
  int32_t e = static_cast<IntENode*>(n->last)->value;
  if (e < 2 || e > 12) return 0;
  std::vector<ENode*> terms = args_of(n->first);
  size_t m = terms.size();
  if (m == 0) return 0;
  // Number of terms C(m+e-1, e), times the size of each.
  double count = 1;
  // Computed in double so that a large count cannot overflow. For m = 3, e = 2 it runs 3, then
  // 3*4/2 = 6.
  for (int32_t j = 1; j <= e; ++j) count = count * static_cast<double>(m - 1 + j) / j;
  if (count * static_cast<double>(e) * static_cast<double>(n->first->node_count()) / m >
      static_cast<double>(kExpansionNodeLimit))
    return replace_slot(slot, new ErrorENode(kTooLargeMessage));
  std::vector<int32_t> k(m, 0);
  k[0] = e;
  ENode* R = make_call(core().plus, {});
  for (;;) {
    // e! divided by each k[j]!, with no remainder at any step: for e = 3 and k = (2,1) it is 6/2 =
    // 3.
    int32_t coefficient = kFactorials[e];
    for (int32_t kj : k)
      if (kj > 0) coefficient /= kFactorials[kj];
    ENode* t = make_call(core().times, {});
    if (coefficient != 1) t->append_child(make_int(coefficient));
    for (size_t j = 0; j < m; ++j) {
      if (k[j] == 1) t->append_child(terms[j]->copy());
      else if (k[j] > 1) t->append_child(make_call(core().pow, {terms[j]->copy(), make_int(k[j])}));
    }
    R->append_child(t);
    // Steps to the next split of e. For m = 3, e = 2 the order is (2,0,0), (1,1,0), (0,2,0),
    // (1,0,1), (0,1,1), (0,0,2); it ends when all of e sits in the last place. k[0] must be set
    // before k[i] is cleared.
    size_t i = 0;
    while (k[i] == 0) ++i;
    if (i == m - 1) break;
    if (i == 0) {
      --k[0];
      ++k[1];
    } else {
      k[0] = k[i] - 1;
      k[i] = 0;
      ++k[i + 1];
    }
  }
  return replace_slot(slot, R);
}

// Pulls a common numeric coefficient out of a sum: 6*x + 4*y becomes 2*(3*x + 2*y). A term without
// an explicit coefficient ends the rule with no change.
int PlusRule4::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count < 2) return 0;
  std::vector<ENode*> terms = args_of(n);
  std::vector<ENode*> coefs(terms.size());
  for (size_t i = 0; i < terms.size(); ++i) coefs[i] = coefficient_of(terms[i]);
  size_t i = 0;
  int32_t g = 0;
  for (; i < terms.size(); ++i) {
    if (!coefs[i] || coefs[i]->type() != NT_INT) break;
    int32_t v = static_cast<IntENode*>(coefs[i])->value;
    g = i == 0 ? v : int_gcd(g < 0 ? -g : g, v < 0 ? -v : v);
    if (i > 0 && (g == 1 || g == -1)) return 0;
  }
  if (i == terms.size()) {
    if (g == 1 || g == -1 || g == 0) return 0;
    for (size_t j = 0; j < terms.size(); ++j) divide_coefficient(terms[j], coefs[j], {g, 1});
    factor_out(slot, make_int(g));
    return 1;
  }
  // Reached when a coefficient is not an integer. The pair 0/0 means no value yet; otherwise the
  // gcd of the leading integers carries over. 2/3*x + 4/3*y gives q = 2/3 and the sum x + 2*y.
  RationalPair q = i == 0 ? RationalPair{0, 0} : RationalPair{g, 1};
  for (size_t j = i; j < terms.size(); ++j) {
    if (!coefs[j] || !coefs[j]->is(NT_INT | NT_RATIONAL)) return 0;
    RationalPair c = coefs[j]->rational_value();
    if (c.den == 0) return 0;
    q = (q.num == 0 && q.den == 0) ? c : pair_gcd(q, c);
    if (q.num == 1 && q.den == 1) return 0;
  }
  if (q.num == 0 || q.den <= 0) return 0;
  for (size_t j = 0; j < terms.size(); ++j) {
    if (!coefs[j] || !coefs[j]->is(NT_INT | NT_RATIONAL)) return 0;
  }
  // Editing starts only after every coefficient has passed, so a return of 0 leaves the tree
  // untouched.
  for (size_t j = 0; j < terms.size(); ++j) divide_coefficient(terms[j], coefs[j], q);
  factor_out(slot, q.den == 1 ? make_int(q.num) : new RationalENode(q));
  return 1;
}

// Pulls out factors that occur in every term, compared by structure: a*x + x*b becomes x*(a + b).
// Powers are not split, so x^2 and x share nothing. Integers are left to PlusRule4.
int PlusRule3::apply(ENode** slot) {
  ENode* n = *slot;
  std::vector<ENode*> terms = args_of(n);
  if (terms.size() < 2) return 0;
  int non_products = 0;
  std::vector<std::vector<ENode*>> factors(terms.size());
  for (size_t i = 0; i < terms.size(); ++i) {
    if (terms[i]->is_call(core().times)) factors[i] = args_of(terms[i]);
    else {
      factors[i] = {terms[i]};
      ++non_products;
    }
  }
  if (non_products > 1) return 0;
  std::vector<std::vector<bool>> used(terms.size());
  for (size_t i = 0; i < terms.size(); ++i) used[i].assign(factors[i].size(), false);
  std::vector<std::vector<size_t>> taken(terms.size());
  for (size_t a = 0; a < factors[0].size(); ++a) {
    ENode* candidate = factors[0][a];
    if (candidate->type() == NT_INT) continue;
    std::vector<size_t> hit(terms.size());
    bool everywhere = true;
    for (size_t t = 1; t < terms.size() && everywhere; ++t) {
      everywhere = false;
      for (size_t b = 0; b < factors[t].size(); ++b) {
        // The used flags make each factor count once, so x*x*y + x*z shares a single x. They are
        // set only after all terms have matched, so a failed candidate uses up nothing.
        if (!used[t][b] && factors[t][b]->structural_equal(candidate)) {
          hit[t] = b;
          everywhere = true;
          break;
        }
      }
    }
    if (!everywhere) continue;
    used[0][a] = true;
    taken[0].push_back(a);
    for (size_t t = 1; t < terms.size(); ++t) {
      used[t][hit[t]] = true;
      taken[t].push_back(hit[t]);
    }
  }
  if (taken[0].empty()) return 0;
  ENode* common = make_call(core().times, {});
  for (size_t t = 0; t < terms.size(); ++t) {
    ENode* term = terms[t];
    for (size_t idx : taken[t]) {
      ENode* f = factors[t][idx];
      // The term is itself the common factor, so a 1 takes its place: x + x*y becomes x*(1 + y).
      // The first term's factors move into common, and the matches in other terms are disposed.
      if (f == term) {
        ENode* one = make_int(1);
        term->swap_places(one);
        if (t == 0) common->append_child(term);
        else term->dispose();
        term = one;
        continue;
      }
      f->detach();
      if (t == 0) common->append_child(f);
      else f->dispose();
    }
    if (term->is_call(core().times)) {
      term->marks &= ~MK_SIMPLIFIED;
      if (term->count == 0) term->replace_with(make_int(1));
      else if (term->count == 1) {
        ENode* only = take(term->first);
        term->replace_with(only);
      }
    }
  }
  ENode* factor = common->count == 1 ? take(common->first) : common;
  if (factor != common) common->dispose();
  factor_out(slot, factor);
  return 1;
}

// Rebuilds the sum from left to right and turns terms with a leading negative sign into
// subtractions. a + b + -2*c + d becomes ((a + b) - 2*c) + d. The first term keeps its sign.
int PlusRule5::apply(ENode** slot) {
  ENode* n = *slot;
  if (!n->first) return 0;
  ENode* R = take(n->first);
  bool minus_chosen = false;
  while (n->first) {
    ENode* T = take(n->first);
    FunctionEntry* op = core().plus;
    if (T->is_call(core().times) || T->is_call(core().divide)) {
      ENode* target = T->first;
      // For a quotient the sign is looked for in the numerator, and one level deeper if that is a
      // product.
      if (target && target->is_call(core().times)) target = target->first;
      if (target && target->is_number() && target->is_negative()) {
        target->negate();
        op = core().minus;
      } else if (target && target->is_call(core().uminus) && target->first) {
        ENode* inner = take(target->first);
        target->replace_with(inner);
        op = core().minus;
      }
    }
    if (T->is_call(core().uminus) && T->first) {
      ENode* inner = take(T->first);
      T->dispose();
      T = inner;
      op = core().minus;
    }
    if (op == core().minus) minus_chosen = true;
    if (!R->is_call(op)) R = make_call(op, {R});
    R->append_child(T);
  }
  // The slot is replaced either way; the return value reports only whether a subtraction was made,
  // so the old node must not be used after a 0.
  replace_slot(slot, R);
  return minus_chosen ? 1 : 0;
}

// Gathers negative powers and reciprocals into one denominator: x * y^-1 * z^-2 becomes x / (y *
// z^2).
int TimesRule5::apply(ENode** slot) {
  ENode* n = *slot;
  ENode* D = make_call(core().times, {});
  for (ENode* f = n->first; f;) {
    // Read the successor before f is moved into another list.
    ENode* nx = f->next;
    if (f->is_call(core().pow) && f->count == 2 && f->last->is_number() &&
        f->last->is_negative()) {
      f->detach();
      if (is_int_node(f->last, -1)) {
        ENode* base = take(f->first);
        f->dispose();
        D->append_child(base);
      } else {
        f->last->negate();
        f->marks &= ~MK_SIMPLIFIED;
        D->append_child(f);
      }
    } else if (f->is_call(core().divide) && f->count == 2 && is_int_node(f->first, 1)) {
      f->detach();
      ENode* denominator = take(f->last);
      f->dispose();
      D->append_child(denominator);
    }
    f = nx;
  }
  if (!D->first) {
    D->dispose();
    return 0;
  }
  ENode* division = make_call(core().divide, {});
  n->swap_places(division);
  ENode* numerator = n;
  // If every factor moved below the line, the numerator becomes 1.
  if (numerator->count == 0) {
    numerator->dispose();
    numerator = make_int(1);
  } else if (numerator->count == 1) {
    ENode* only = take(numerator->first);
    numerator->dispose();
    numerator = only;
  }
  ENode* denominator = D;
  if (D->count == 1) {
    denominator = take(D->first);
    D->dispose();
  }
  division->append_child(numerator);
  division->append_child(denominator);
  *slot = division;
  return 1;
}

// Replaces a leading -1 by a unary minus on the next factor, so -1*x*y becomes (-x)*y. For a lone
// quotient the sign goes on its numerator, giving (-x)/y. Both are places where PlusRule5 looks
// for a sign.
int TimesRule6::apply(ENode** slot) {
  ENode* n = *slot;
  if (!is_int_node(n->first, -1)) return 0;
  n->first->dispose();
  if (n->count > 1) {
    ENode* f = n->first;
    ENode* neg = make_call(core().uminus, {});
    f->swap_places(neg);
    neg->append_child(f);
    n->marks &= ~MK_SIMPLIFIED;
    return 1;
  }
  if (n->count == 0) return replace_slot(slot, make_int(-1));
  ENode* only = take(n->first);
  if (only->is_call(core().divide) && only->first) {
    ENode* num = only->first;
    ENode* neg = make_call(core().uminus, {});
    num->swap_places(neg);
    neg->append_child(num);
    only->marks &= ~MK_SIMPLIFIED;
    return replace_slot(slot, only);
  }
  return replace_slot(slot, make_call(core().uminus, {only}));
}

int PowerRule6::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2 || !is_int_node(n->last, -1)) return 0;
  // Take the base out first, so that it belongs to the new quotient and not to the power being
  // replaced.
  ENode* base = take(n->first);
  return replace_slot(slot, make_call(core().divide, {make_int(1), base}));
}

}  // namespace tabrix::cas
