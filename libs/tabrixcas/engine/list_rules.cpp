/*
 * Each rule takes a call through its slot, builds a result from the call's own arguments and puts
 * it in the call's place with replace_slot. The set rules share one scheme: gather the arguments
 * into a list, sort it so that equal elements become neighbours, then keep or drop whole runs. The
 * symbol and range rules instead walk the first argument recursively and collect from it. Where a
 * rule can't use the given argument count, it returns 0 and leaves the call as it is.
 */
#include "libs/tabrixcas/engine/list_rules.h"

#include <algorithm>
#include <climits>

#include "libs/tabrixcas/engine/core_entries.h"

namespace tabrix::cas {

namespace {

ENode* new_list() { return make_call(core().list, {}); }

// Moves every argument of n into a new list and splices nested lists one level.
ENode* joined_arguments(ENode* n) {
  ENode* list = new_list();
  while (n->first) list->append_child(take(n->first));
  list->flatten_same(1);
  return list;
}

// Keeps the first of every run of duplicates in a sorted list.
void drop_duplicates(ENode* list) {
  // The cursor stays put after a removal, so a run of any length shrinks to its first element: 1,
  // 1, 1, 2 becomes 1, 2.
  for (ENode* a = list->first; a && a->next;) {
    if (a->order(a->next) == 0) a->next->dispose();
    else a = a->next;
  }
}

void collect_symbols(const ENode* n, uint32_t mask, ENode* list) {
  if (const SymbolENode* s = as_symbol(n)) {
    // The symbol is cloned because the original still belongs to the tree being walked.
    if (s->entry->class_bits() & mask) list->append_child(s->clone());
  }
  for (const ENode* a = n->first; a; a = a->next) collect_symbols(a, mask, list);
}

// Whether a symbol takes part in a range: the same entry as v, or as one of the symbols of the
// list v; when v is neither a symbol nor a list, every symbol counts.
bool counts(const SymbolENode* s, const ENode* v) {
  if (const SymbolENode* w = as_symbol(v)) return w->entry == s->entry;
  if (v->is_call(core().list)) {
    for (const ENode* e = v->first; e; e = e->next)
      if (const SymbolENode* w = as_symbol(e); w && w->entry == s->entry) return true;
    return false;
  }
  return true;
}

// The inverted start values let the first counted index set both ends. If no symbol counts, they
// stay and go into the result list as they are.
struct Range {
  int32_t min1 = INT32_MAX, max1 = INT32_MIN, min2 = INT32_MAX, max2 = INT32_MIN;
};

void walk_ranges(const ENode* n, const ENode* v, bool two_d, Range& r) {
  if (const SymbolENode* s = as_symbol(n)) {
    // A second index of -1 means that none was given. So x(-1) and x(-3) count in the one-index
    // walk, giving min1 = -3 and max1 = -1, and are passed over in the two-index walk.
    bool has_second = s->second_index != -1;
    if (has_second == two_d && counts(s, v)) {
      r.min1 = std::min(r.min1, s->first_index);
      r.max1 = std::max(r.max1, s->first_index);
      if (two_d) {
        r.min2 = std::min(r.min2, s->second_index);
        r.max2 = std::max(r.max2, s->second_index);
      }
    }
  }
  for (const ENode* a = n->first; a; a = a->next) walk_ranges(a, v, two_d, r);
}

}  // namespace

int SortRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 1) return 0;
  ENode* a = take(n->first);
  if (a->is_call(core().list)) {
    a->sort_arguments();
    // rewrite passes over marked nodes, so the reordered list must lose its mark to be visited
    // again.
    a->marks &= ~MK_SIMPLIFIED;
  }
  return replace_slot(slot, a);
}

int JoinRule::apply(ENode** slot) { return replace_slot(slot, joined_arguments(*slot)); }

int UnionRule::apply(ENode** slot) {
  ENode* list = joined_arguments(*slot);
  list->sort_arguments();
  drop_duplicates(list);
  return replace_slot(slot, list);
}

int IntersectRule::apply(ENode** slot) {
  ENode* n = *slot;
  // Read before the loop, since taking the arguments out empties n.
  int32_t argc = n->count;
  ENode* list = new_list();
  while (n->first) {
    ENode* a = take(n->first);
    a->sort_arguments();
    drop_duplicates(a);
    list->append_child(a);
  }
  list->flatten_same(1);
  list->sort_arguments();
  for (ENode* a = list->first; a;) {
    // Duplicates within an argument are already gone, so the run length tells how many arguments
    // hold the element. For {1,1,2} and {2,3} the sorted list is 1, 2, 2, 3, and just the 2
    // reaches argc = 2 and stays.
    int32_t run = 1;
    while (a->next && a->order(a->next) == 0) {
      a->next->dispose();
      ++run;
    }
    ENode* nx = a->next;
    if (run < argc) a->dispose();
    a = nx;
  }
  return replace_slot(slot, list);
}

int ComplementRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (!n->first) return replace_slot(slot, new_list());
  ENode* a = take(n->first);
  // The first argument has been taken out, so what is left in n are the elements to remove.
  ENode* removals = joined_arguments(n);
  removals->sort_arguments();
  ENode* base = a;
  if (a->is_call(core().list)) a->sort_arguments();
  else base = make_call(core().list, {a});
  ENode* r = removals->first;
  // Both lists are sorted, so one forward pass over each is enough. {3,1,1,2} without {2} gives
  // {1,3}: repeats in the base collapse too.
  for (ENode* e = base->first; e;) {
    while (r && r->order(e) < 0) r = r->next;
    ENode* nx = e->next;
    bool removed = r && r->order(e) == 0;
    // Repeats of e are dropped before e itself, which is still needed for the comparison.
    while (nx && nx->order(e) == 0) {
      ENode* after = nx->next;
      nx->dispose();
      nx = after;
    }
    if (removed) e->dispose();
    e = nx;
  }
  removals->dispose();
  base->marks &= ~MK_SIMPLIFIED;
  return replace_slot(slot, base);
}

int SymlistRule::apply(ENode** slot) {
  ENode* n = *slot;
  uint32_t mask = SC_ALL;
  if (n->count == 2 && n->last->type() == NT_INT)
    mask = static_cast<uint32_t>(static_cast<IntENode*>(n->last)->value);
  else if (n->count != 1)
    return 0;
  ENode* list = new_list();
  collect_symbols(n->first, mask, list);
  list->sort_arguments();
  drop_duplicates(list);
  return replace_slot(slot, list);
}

int IRange1DRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2) return 0;
  Range r;
  walk_ranges(n->first, n->last, false, r);
  return replace_slot(slot, make_call(core().list, {make_int(r.min1), make_int(r.max1)}));
}

int IRange2DRule::apply(ENode** slot) {
  ENode* n = *slot;
  if (n->count != 2) return 0;
  Range r;
  walk_ranges(n->first, n->last, true, r);
  return replace_slot(slot, make_call(core().list, {make_int(r.min1), make_int(r.max1),
                                                    make_int(r.min2), make_int(r.max2)}));
}

int FlattenRule::apply(ENode** slot) {
  ENode* n = *slot;
  ENode* e = n->first;
  if (!e) return 0;
  if (n->count == 2 && n->last->type() == NT_INT) {
    e->flatten_same(static_cast<IntENode*>(n->last)->value);
  } else if (n->count == 1) {
    e->flatten_same_once();
  } else {
    return 0;
  }
  replace_slot(slot, take(e));
  // Given 0 together with a changed slot, rewrite adopts the new node, tries no further rule and
  // marks it simplified.
  return 0;
}

}  // namespace tabrix::cas
