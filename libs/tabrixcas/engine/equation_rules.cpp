/*
 * Rewrites calls that work on equations: it substitutes right sides for symbols or whole subtrees,
 * drops equations that do not depend on given variables, collects pattern matches and turns an
 * assignment into a difference. An apply method receives the slot holding the call, returns 0 on a
 * wrong argument count, and otherwise installs a result or an error node through replace_slot. The
 * helpers borrow equation pointers from the call's arguments, so they must finish before the slot
 * is replaced. Both replace rules first move the expression under a temporary parent, where even
 * its top node can be exchanged.
 */
#include "libs/tabrixcas/engine/equation_rules.h"

#include <vector>

#include "libs/tabrixcas/engine/core_entries.h"

namespace tabrix::cas {

namespace {

constexpr const char* kReplaceSyntax = "@replace() equation list syntax invalid";
constexpr const char* kReplaceCircular = "@replace() equation list has circular dependencies";
constexpr const char* kReplaceExSyntax = "@replaceEx() equation list syntax invalid";
constexpr const char* kEqKeepSyntax = "@eqkeep syntax invalid";
constexpr const char* kFindBoolean = "@find() third parameter must be Boolean";

// Treats anything but a list call as a list of one, so a single equation needs no wrapping; an
// empty list gives an empty vector. The nodes stay in their tree and are only borrowed.
std::vector<ENode*> elements(ENode* list) {
  std::vector<ENode*> v;
  if (list->is_call(core().list)) {
    for (ENode* a = list->first; a; a = a->next) v.push_back(a);
  } else {
    v.push_back(list);
  }
  return v;
}

bool is_equation(const ENode* e) { return e->is_call(core().eq) && e->count == 2; }

bool symbol_matches(const SymbolENode* occurrence, const SymbolENode* s) {
  if (occurrence->entry != s->entry) return false;
  // A shiftable symbol matches whatever its indices are, because run() carries the first index
  // over to the right side. Other symbols need both indices equal.
  if (s->entry->class_bits() & SC_SHIFTABLE) return true;
  return occurrence->first_index == s->first_index && occurrence->second_index == s->second_index;
}

// The two vectors run in parallel: in_use must be sized to equations before run() starts, and each
// left side must already be known to be a symbol.
struct Substitution {
  std::vector<ENode*> equations;
  std::vector<bool> in_use;

  int find(const SymbolENode* s) const {
    // The first match wins, so a later equation for the same symbol has no effect.
    for (size_t i = 0; i < equations.size(); ++i)
      if (symbol_matches(s, as_symbol(equations[i]->first))) return static_cast<int>(i);
    return -1;
  }

  // Substitutes inside n; returns the node now in n's place. Calls above a substitution lose
  // their simplified mark, however deep it happened.
  ENode* run(ENode* n, bool* changed) {
    if (n->type() == NT_FUNCTION) {
      bool below = false;
      // The step to the next argument starts from the returned node, since a itself may have been
      // disposed by a substitution.
      for (ENode* a = n->first; a;) a = run(a, &below)->next;
      if (below) {
        n->marks &= ~MK_SIMPLIFIED;
        *changed = true;
      }
      return n;
    }
    SymbolENode* s = as_symbol(n);
    if (!s) return n;
    int i = find(s);
    if (i < 0) return n;
    *changed = true;
    // The equation is already being expanded further up. With x = y + 1 and y = 2 * x, x leads to
    // y and y back to x, where the error node is put instead of recursing forever.
    if (in_use[i]) return n->replace_with(new ErrorENode(kReplaceCircular));
    ENode* rhs = equations[i]->last;
    // Works on a copy, so the equation can serve further occurrences. An occurrence with first
    // index -2 shifts the right side by -2.
    ENode* inserted = rhs->shifted_copy(s->first_index);
    n->replace_with(inserted);
    // A right side that is just a symbol is not expanded again. This lets x = y, y = x swap the
    // two names, turning x + y into y + x, rather than count as circular.
    if (inserted->type() != NT_SYMBOL) {
      in_use[i] = true;
      bool inner = false;
      inserted = run(inserted, &inner);
      in_use[i] = false;
    }
    return inserted;
  }
};

// A left side matches a node in the canonical order; an equation matches either orientation.
bool eq_left_matches(const ENode* lhs, const ENode* node) {
  if (is_equation(lhs) && is_equation(node)) {
    return (lhs->first->order(node->first) == 0 && lhs->last->order(node->last) == 0) ||
           (lhs->first->order(node->last) == 0 && lhs->last->order(node->first) == 0);
  }
  return lhs->order(node) == 0;
}

// Works from the leaves up, so a call is compared after its arguments were rewritten: with a = b
// and f(b) = c, f(a) ends as c. An inserted copy is not searched again, so a = b, b = c turns a
// into b only.
ENode* replace_ex(ENode* n, const std::vector<ENode*>& eqs, bool* any) {
  bool below = false;
  for (ENode* a = n->first; a;) a = replace_ex(a, eqs, &below)->next;
  if (below) {
    n->marks &= ~MK_SIMPLIFIED;
    *any = true;
  }
  for (ENode* e : eqs) {
    if (eq_left_matches(e->first, n)) {
      *any = true;
      return n->replace_with(e->last->copy());
    }
  }
  return n;
}

// InProgress ends the recursion when equations refer to each other: needed() does not evaluate
// such an equation again and answers false for it.
enum class Need { Unknown, Needed, NotNeeded, InProgress };

struct Keeper {
  std::vector<ENode*> equations;
  std::vector<ENode*> vars;
  std::vector<Need> state;

  bool needed(size_t j) {
    if (state[j] == Need::Unknown) {
      state[j] = Need::InProgress;
      state[j] = depends(equations[j]->last) ? Need::Needed : Need::NotNeeded;
    }
    return state[j] == Need::Needed;
  }

  bool depends(const ENode* n) {
    if (n->type() == NT_FUNCTION) {
      for (const ENode* a = n->first; a; a = a->next)
        if (depends(a)) return true;
      return false;
    }
    const SymbolENode* s = as_symbol(n);
    if (!s) return false;
    // Variables are checked before equations, so a symbol that is both counts at once, without
    // following its equation.
    for (ENode* v : vars)
      if (symbol_matches(s, as_symbol(v))) return true;
    for (size_t i = 0; i < equations.size(); ++i)
      if (symbol_matches(s, as_symbol(equations[i]->first))) return needed(i);
    return false;
  }
};

// Pattern match for @find: bindings are plain pointers (no references), @eq matches crosswise.
bool find_match(const ENode* x, const ENode* p, const ENode** b) {
  // Bound wildcards continue with their binding; the chain is short unless the searched
  // expression itself holds wildcards, so it is cut after a few steps.
  for (int guard = 0; p->type() == NT_WILDCARD; ++guard) {
    int32_t w = static_cast<const WildcardENode*>(p)->number;
    if (w < 0 || w >= kBindingSlots) return false;
    if (!b[w]) {
      // An unbound wildcard takes the whole subtree, whatever its type. A repeated one must then
      // agree: a pattern f(w, w) binds w to a in f(a, b) and fails on b.
      b[w] = x;
      return true;
    }
    if (b[w] == p || guard >= kBindingSlots) return x->structural_equal(b[w]);
    p = b[w];
  }
  if (x->type() != p->type() || !x->same_value(*p) || x->count != p->count) return false;
  if (x->is_call(core().eq) && x->count == 2) {
    if (find_match(x->first, p->first, b) && find_match(x->last, p->last, b)) return true;
    return find_match(x->first, p->last, b) && find_match(x->last, p->first, b);
  }
  // Only x is tested for the end, which is enough because the argument counts were found equal
  // above.
  for (const ENode *a = x->first, *q = p->first; a; a = a->next, q = q->next)
    if (!find_match(a, q, b)) return false;
  return true;
}

void find_all(const ENode* n, const ENode* pattern, bool bindings_only, ENode* out) {
  // Arguments are searched first, so inner matches precede the ones that enclose them in the
  // output.
  for (const ENode* a = n->first; a; a = a->next) find_all(a, pattern, bindings_only, out);
  // Bindings start empty at every node, so a match in one place does not restrict the next.
  const ENode* b[kBindingSlots] = {};
  if (!find_match(n, pattern, b)) return;
  if (!bindings_only) {
    out->append_child(n->copy());
    return;
  }
  // Bindings are gathered in slot order, not in the order they were met. One is returned bare,
  // several as a nested list, and a pattern without wildcards gives the matched node.
  std::vector<const ENode*> bound;
  for (const ENode* x : b)
    if (x) bound.push_back(x);
  if (bound.empty()) {
    out->append_child(n->copy());
  } else if (bound.size() == 1) {
    out->append_child(bound[0]->copy());
  } else {
    ENode* group = make_call(core().list, {});
    for (const ENode* x : bound) group->append_child(x->copy());
    out->append_child(group);
  }
}

}  // namespace

int ReplaceRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2) return 0;
  Substitution sub;
  for (ENode* e : elements(n->last)) {
    if (!is_equation(e) || e->first->type() != NT_SYMBOL)
      return replace_slot(slot, new ErrorENode(kReplaceSyntax));
    sub.equations.push_back(e);
  }
  sub.in_use.assign(sub.equations.size(), false);
  // Taken out only after all equations passed the check, so the error path still finds the call
  // complete. The equations stay behind in the call and remain valid.
  ENode* e = take(n->first);
  VoidENode* holder = new VoidENode;
  holder->append_child(e);
  bool changed = false;
  e = sub.run(e, &changed);
  // Detaching comes first because disposing the holder would free the result along with it.
  e->detach();
  holder->dispose();
  return replace_slot(slot, e);
}

int ReplaceRuleEx::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2) return 0;
  std::vector<ENode*> eqs = elements(n->last);
  for (ENode* e : eqs)
    if (!is_equation(e)) return replace_slot(slot, new ErrorENode(kReplaceExSyntax));
  ENode* e = take(n->first);
  VoidENode* holder = new VoidENode;
  holder->append_child(e);
  bool any = false;
  e = replace_ex(e, eqs, &any);
  e->detach();
  holder->dispose();
  // The slot receives the expression even when nothing matched; the return value tells only
  // whether a left side was found.
  replace_slot(slot, e);
  return any ? 1 : 0;
}

int EqKeepRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2) return 0;
  ENode* list = n->first;
  Keeper k;
  for (ENode* e : elements(list)) {
    const SymbolENode* left = is_equation(e) ? as_symbol(e->first) : nullptr;
    if (!left || left->second_index != -1) return replace_slot(slot, new ErrorENode(kEqKeepSyntax));
    k.equations.push_back(e);
  }
  for (ENode* v : elements(n->last)) {
    if (v->type() != NT_SYMBOL) return replace_slot(slot, new ErrorENode(kEqKeepSyntax));
    k.vars.push_back(v);
  }
  k.state.assign(k.equations.size(), Need::Unknown);
  std::vector<bool> keep(k.equations.size());
  // All decisions are made before any equation is disposed, since needed() reads the other right
  // sides. With y = x, z = y, w = 3 and variable x, y and z are kept and w is dropped.
  for (size_t j = 0; j < k.equations.size(); ++j) keep[j] = k.needed(j);
  if (!list->is_call(core().list)) {
    // A single equation: kept as it is, or an empty list when it is not needed.
    ENode* result = keep[0] ? take(list) : make_call(core().list, {});
    return replace_slot(slot, result);
  }
  for (size_t j = 0; j < k.equations.size(); ++j)
    if (!keep[j]) k.equations[j]->dispose();
  list->marks &= ~MK_SIMPLIFIED;
  return replace_slot(slot, take(list));
}

int FindRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 3) return 0;
  ENode* flag = n->last;
  if (flag->type() != NT_BOOL) return replace_slot(slot, new ErrorENode(kFindBoolean));
  ENode* out = make_call(core().list, {});
  // Reads the arguments and stores copies, so it has to run before replace_slot gives up the call.
  // A true flag asks for the bindings instead of the matches.
  find_all(n->first, n->arg(1), static_cast<BoolENode*>(flag)->value != 0, out);
  return replace_slot(slot, out);
}

int ImplicitRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 1) return 0;
  ENode* e = take(n->first);
  if (e->is_call(core().assign) && e->count == 2) {
    ENode* a = take(e->first);
    // Takes the first argument again: once the left side is out, the right side has moved up.
    ENode* b = take(e->first);
    e->dispose();
    // Turns y := 2 * x into y + (-1) * (2 * x). Any other argument is passed on unwrapped.
    e = make_call(core().plus, {a, make_call(core().times, {make_int(-1), b})});
  }
  return replace_slot(slot, e);
}

}  // namespace tabrix::cas
