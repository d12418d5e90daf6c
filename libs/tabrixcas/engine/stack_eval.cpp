/*
 * Prepares an expression for fast numeric evaluation and computes it on a stack of doubles.
 * SubexprRule moves repeated calls into a @list of temporaries, puts that list ahead of the main
 * expression in a @sublist, and turns symbols into numbered slots. stack_evaluate then walks the
 * tree depth first and left to right, and each call passes its arguments to the callback of its
 * entry. Temporary k is taken to be stack slot k, so the list must be evaluated first, from an
 * empty stack, and in order.
 */
#include "libs/tabrixcas/engine/stack_eval.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/tabrixcas/engine/core_entries.h"
#include "libs/tabrixcas/engine/symbol_refset.h"

namespace tabrix::cas {

namespace {

// top is the index of the last value in use, -1 for an empty stack. The caller provides enough
// room for the deepest point of the walk. A node without children, even a call, is read through
// stack_value and never reaches a callback.
void evaluate_node(const ENode* n, double* stack, const double* symbols, int32_t& top) {
  if (!n->first) {
    const auto* w = n->type() == NT_WILDCARD ? static_cast<const WildcardENode*>(n) : nullptr;
    // A temporary can only be read once it has been computed.
    if (w && w->cls == 'T' && (w->number < 0 || w->number > top)) stack[++top] = na_value();
    else stack[++top] = n->stack_value(stack, symbols);
    return;
  }
  for (const ENode* a = n->first; a; a = a->next) evaluate_node(a, stack, symbols, top);
  int32_t argc = n->count;
  // First argument of this call. With two temporaries below, x*y leaves top at 3, so slot is 3 - 1
  // = 2 and the product ends up there.
  int32_t slot = top - (argc - 1);
  const FunctionENode* f = as_call(n);
  if (f && f->entry->callback) {
    // The callback returns how far the new top lies above slot: 0 for a single result, argc - 1
    // when all arguments stay.
    top = slot + f->entry->callback(stack + slot, argc, f->entry);
  } else {
    // No numeric meaning here: the call yields NA.
    stack[slot] = na_value();
    top = slot;
  }
}

// Files each call under its height: leaves are 0 and not stored, f(x) is 1, f(g(x)) is 2. Equal
// subtrees have equal height, so duplicates always meet in the same group.
void collect_calls(ENode* n, std::vector<std::vector<ENode*>>& groups, int32_t& height) {
  height = 0;
  if (n->type() != NT_FUNCTION) return;
  int32_t h = 0;
  for (ENode* a = n->first; a; a = a->next) {
    int32_t ha;
    collect_calls(a, groups, ha);
    h = std::max(h, ha);
  }
  height = h + 1;
  if (groups.size() <= static_cast<size_t>(height)) groups.resize(height + 1);
  groups[height].push_back(n);
}

// Numbers outside the map stay as they are.
void renumber_wildcards(ENode* n, char cls, const std::vector<int32_t>& map) {
  if (n->type() == NT_WILDCARD) {
    auto* w = static_cast<WildcardENode*>(n);
    if (w->cls == cls && w->number >= 0 && static_cast<size_t>(w->number) < map.size())
      w->number = map[w->number];
  }
  for (ENode* a = n->first; a; a = a->next) renumber_wildcards(a, cls, map);
}

// Collects first and replaces later, because replacing a node during the walk would lose its link
// to the next sibling.
void gather_symbols(ENode* n, std::vector<SymbolENode*>& out) {
  if (auto* s = as_symbol(n)) out.push_back(s);
  for (ENode* a = n->first; a; a = a->next) gather_symbols(a, out);
}

}  // namespace

// With two temporaries and a single-valued main expression this returns 3, and the result is
// stack[2].
int32_t stack_evaluate(const ENode* root, double* stack, const double* symbols) {
  int32_t top = -1;
  evaluate_node(root, stack, symbols, top);
  return top + 1;
}

// Starting from slot[0] instead of adding it to 0 preserves a lone -0.0.
int stack_sum(double* slot, int n, const FunctionEntry*) {
  double s = 0;
  for (int i = 0; i < n; ++i) s = i ? s + slot[i] : slot[0];
  slot[0] = n ? s : 0.0;
  return 0;
}

int stack_product(double* slot, int n, const FunctionEntry*) {
  double p = 1;
  for (int i = 0; i < n; ++i) p = i ? p * slot[i] : slot[0];
  slot[0] = n ? p : 1.0;
  return 0;
}

// Common exponents avoid std::pow: b = 2 and a = -3 give 1 / 8 = 0.125. An exponent of 0 falls
// through to std::pow, which returns 1.
int stack_power(double* slot, int n, const FunctionEntry*) {
  if (n < 2) {
    slot[0] = na_value();
    return 0;
  }
  double b = slot[0], a = slot[1];
  double r;
  if (a == 2) r = b * b;
  else if (a == 3) r = b * b * b;
  else if (a == -1) r = 1 / b;
  else if (a == -2) r = 1 / (b * b);
  else if (a == -3) r = 1 / (b * b * b);
  else if (a == 4) r = (b * b) * (b * b);
  else if (a == -4) r = 1 / ((b * b) * (b * b));
  else if (a == 0.5) r = std::sqrt(b);
  else if (a == -0.5) r = 1 / std::sqrt(b);
  else r = std::pow(b, a);
  slot[0] = r;
  return 0;
}

int stack_log(double* slot, int, const FunctionEntry*) {
  slot[0] = std::log(slot[0]);
  return 0;
}

int stack_exp(double* slot, int, const FunctionEntry*) {
  slot[0] = std::exp(slot[0]);
  return 0;
}

// Leaves the n values untouched and reports the last of them as the new top.
int stack_pass(double*, int n, const FunctionEntry*) { return n - 1; }

// For log(x+y) * (x+y) the result is @sublist(@list(S0+S1), log(T0) * T0), with x and y of one
// class. Without repeats there is no @sublist, only the expression with its symbols numbered.
int SubexprRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 1) return 0;
  ENode* e = n->first;
  std::vector<std::vector<ENode*>> groups;
  int32_t height;
  collect_calls(e, groups, height);
  ENode* temps = make_call(core().list, {});
  int32_t k = 0;
  // Lower groups go first. Repeated children are then already the same T wildcard, so their
  // parents still compare equal, and each temporary refers only to lower numbers.
  for (auto& group : groups) {
    // Sorting brings equal calls together, so one scan for runs finds all duplicates.
    sort_nodes(group);
    for (size_t i = 0; i < group.size();) {
      size_t j = i + 1;
      while (j < group.size() && group[i]->order(group[j]) == 0) ++j;
      if (j - i >= 2) {
        ENode* keep = group[i];
        keep->swap_places(new WildcardENode(k, 'T'));
        // Appended in numbering order, so temporary k is child k of the list.
        temps->append_child(keep);
        for (size_t r = i + 1; r < j; ++r) group[r]->replace_with(new WildcardENode(k, 'T'));
        ++k;
      }
      i = j;
    }
  }
  // e may itself have become a temporary's wildcard only if it was duplicated, which a root
  // cannot be; n->first is still the main expression.
  e = n->first;
  // Dropping duplicates can leave a temporary with one use. If log(x+y) occurs twice, T0 = x+y and
  // T1 = log(T0), and T0 is used only inside T1. It is put back there, and T1 becomes T0.
  if (k > 0) {
    std::vector<ENode*> uses(static_cast<size_t>(k), nullptr);
    VoidENode marker;
    e->collect_wildcards(uses.data(), k, &marker, 'T');
    for (ENode* t = temps->first; t; t = t->next) t->collect_wildcards(uses.data(), k, &marker, 'T');
    // Saved up front, since detaching a temporary shifts the positions of those behind it.
    std::vector<ENode*> temp_nodes;
    for (ENode* t = temps->first; t; t = t->next) temp_nodes.push_back(t);
    std::vector<int32_t> map(static_cast<size_t>(k), -1);
    int32_t next_id = 0;
    for (int32_t id = 0; id < k; ++id) {
      ENode* t = temp_nodes[id];
      if (uses[id] && uses[id] != &marker) {
        t->detach();
        uses[id]->replace_with(t);
        if (uses[id] == e) e = t;
      } else {
        map[id] = next_id++;
      }
    }
    renumber_wildcards(n->first, 'T', map);
    for (ENode* t = temps->first; t; t = t->next) renumber_wildcards(t, 'T', map);
    e = n->first;
  }
  ENode* result = take(e);
  if (temps->count > 0) result = make_call(core().sublist, {temps, result});
  else temps->dispose();
  // Gives the result a parent, so that a result which is itself a symbol can be replaced like any
  // other.
  VoidENode* holder = new VoidENode;
  holder->append_child(result);
  std::vector<SymbolENode*> symbols;
  gather_symbols(result, symbols);
  SymbolRefSet refs;
  // Yields 256 slots, enough for 128 distinct references without a rebuild.
  refs.rebuild_index(128);
  std::vector<WildcardENode*> slots;
  for (SymbolENode* s : symbols) {
    int32_t id = refs.index_of({s->entry, s->first_index, s->second_index, s->cached_hash});
    auto* w = new WildcardENode(id, 'S');
    s->replace_with(w);
    slots.push_back(w);
  }
  std::vector<int32_t> order;
  refs.sort_and_renumber(order);
  // The first numbers follow the walk; the final ones are known only after all references have
  // been sorted.
  for (WildcardENode* w : slots) w->number = order[w->number];
  result = holder->first;
  result->detach();
  delete holder;
  return replace_slot(slot, result);
}

}  // namespace tabrix::cas
