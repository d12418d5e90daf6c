/*
 * rewrite simplifies a tree from the leaves up, repeating on a node until no rule changes it.
 * evaluate runs it in phases, keeps the caller's reference count right and turns an exceeded limit
 * into an error node. Pattern rules join in through apply: they match a node, bind its parts to
 * wildcards and put a filled-in copy of the replacement in its place. The limits are counted per
 * thread and shared by nested evaluations.
 */
#include "libs/tabrixcas/engine/rule.h"

#include "libs/tabrixcas/engine/parser.h"

namespace tabrix::cas {

namespace {

struct RewriteLimitExceeded {};

struct Budget {
  int64_t steps = 0;
  int32_t depth = 0;
  int32_t nesting = 0;
};

Budget& budget() {
  thread_local Budget b;
  return b;
}

struct DepthGuard {
  DepthGuard() {
    // A destructor doesn't run for an object whose constructor threw, so the count is taken back
    // here by hand.
    if (++budget().depth > kRewriteDepthLimit) {
      --budget().depth;
      throw RewriteLimitExceeded{};
    }
  }
  ~DepthGuard() { --budget().depth; }
};

}  // namespace

ENode* rewrite(ENode* n, uint32_t k) {
  DepthGuard guard;
  Budget& b = budget();
  for (;;) {
    if (++b.steps > kRewriteStepLimit) throw RewriteLimitExceeded{};
    FunctionENode* fc = as_call(n);
    if (n->first) {
      bool flat = fc && (fc->entry->flags & FF_FLATTEN);
      uint32_t sub = k | (fc ? fc->entry->arg_rules : 0);
      ENode* a = n->first;
      while (a) {
        // An error takes the place of its parent, and the same check one level up carries it on
        // towards the root.
        if (a->type() == NT_ERROR) {
          a->detach();
          n->replace_with(a);
          return a;
        }
        if ((k & 0x100001u) && flat && a->is_call(fc->entry)) {
          // Nested calls of one flattening function merge: (a+b)+c becomes a+b+c.
          a = a->dissolve();
          continue;
        }
        if (a->marks & (MK_SIMPLIFIED | MK_FROZEN)) {
          a = a->next;
          continue;
        }
        // The result isn't stepped over at once: the next turn checks whether it is an error or
        // can be flattened, and moves on when it is marked.
        a = rewrite(a, sub);
      }
    }
    if (n->type() == NT_RATIONAL) {
      if ((k & RS_SIMPLIFY) && (k & RS_NUMERIC)) {
        ENode* real = new RealENode(n->double_value());
        n->replace_with(real);
        n = real;
      }
      n->marks |= MK_SIMPLIFIED;
    } else if (fc) {
      FunctionEntry* e = fc->entry;
      if ((k & RS_SIMPLIFY) && (e->flags & FF_UNWRAP_SINGLE) && n->count == 1) {
        ENode* only = n->first;
        only->detach();
        n->replace_with(only);
        return only;
      }
      // Sorting comes before the rules, so they meet the arguments in a fixed order.
      if ((k & RS_SIMPLIFY) && (e->flags & FF_SORT_ARGS) && n->count >= 2) n->sort_arguments();
      bool applied = false;
      for (Rule* r = e->rules; r; r = r->next) {
        // A node's own marks can switch on further rule sets for that node alone.
        uint32_t active = k | (n->marks & MK_RULE_SETS);
        if (!(r->mask & active)) continue;
        ENode* slot = n;
        int changed = r->apply(&slot);
        bool replaced = slot != n;
        n = slot;
        if (changed) {
          applied = true;
          break;
        }
        // The rule list belongs to the old node, so the search ends once that node is replaced.
        if (replaced) break;
      }
      if (!applied) n->marks |= MK_SIMPLIFIED;
    } else {
      n->marks |= MK_SIMPLIFIED;
    }
    if (n->marks & MK_SIMPLIFIED) return n;
  }
}

void evaluate(ENode** slot, uint32_t m) {
  ENode* root = *slot;
  if (!m || !root) return;
  Budget& b = budget();
  // A nested call leaves the counters running, so the limits cover the outermost evaluation as a
  // whole.
  bool outer = b.nesting++ == 0;
  if (outer) {
    b.steps = 0;
    b.depth = 0;
  }
  VoidENode* holder = nullptr;
  ENode* parent = root->parent;
  if (!parent) {
    // A root gets a temporary parent, so that there is a place in which it can be replaced.
    holder = new VoidENode;
    holder->append_child(root);
    parent = holder;
  }
  ENode* before = root->prev;
  // The slot's reference is lifted here and given to the result at the end, which may be a
  // different node.
  --root->refs;
  ENode* result = nullptr;
  try {
    ENode* n = root;
    if (m & RS_CANONICAL) {
      n = rewrite(n, RS_CANONICAL);
      // The next phase would skip nodes still marked by this one.
      n->clear_marks(NT_RATIONAL | NT_FUNCTION | NT_WILDCARD, MK_SIMPLIFIED);
      m &= ~RS_CANONICAL;
    }
    if (m & ~RS_DISPLAY) n = rewrite(n, m & ~RS_DISPLAY);
    if (m & RS_DISPLAY) {
      n->clear_marks(NT_FUNCTION, MK_SIMPLIFIED);
      n = rewrite(n, RS_DISPLAY);
    }
    result = n;
  } catch (RewriteLimitExceeded&) {
    if (!outer) {
      --b.nesting;
      throw;
    }
    // The root may have been replaced by now, so the current node is found through its position.
    ENode* current = before ? before->next : parent->first;
    ENode* err = new ErrorENode(kTooComplexMessage);
    current->replace_with(err);
    result = err;
  }
  --b.nesting;
  if (holder) {
    result->detach();
    delete holder;
  }
  ++result->refs;
  *slot = result;
}

// Bound nodes are held, also when the match fails halfway, so release_bindings has to follow in
// either case.
bool match_pattern(ENode* x, const ENode* p, ENode** bindings) {
  if (p->type() == NT_WILDCARD) {
    int32_t w = static_cast<const WildcardENode*>(p)->number;
    if (w < 0 || w >= kBindingSlots) return false;
    // A repeated wildcard must meet equal trees: w*w matches a*a but not a*b.
    if (bindings[w]) return x->structural_equal(bindings[w]);
    x->hold();
    bindings[w] = x;
    return true;
  }
  if (p->count != x->count) return false;
  if (p->type() != x->type() || x->compare_value(*p) != 0) return false;
  for (const ENode *a = x->first, *q = p->first; a; a = a->next, q = q->next)
    if (!match_pattern(const_cast<ENode*>(a), q, bindings)) return false;
  return true;
}

ENode* substitute(ENode* x, const ENode* templ, ENode** bindings) {
  VoidENode* placeholder = new VoidENode;
  x->swap_places(placeholder);
  // Parts of x bound to wildcards survive this through the references taken while matching.
  x->dispose();
  ENode* c = templ->copy(bindings);
  placeholder->replace_with(c);
  return c;
}

void release_bindings(ENode** bindings) {
  for (int i = 0; i < kBindingSlots; ++i) {
    if (bindings[i]) bindings[i]->release();
    bindings[i] = nullptr;
  }
}

PatternRule::PatternRule(ExprParser& parser, const char* pattern, const char* replacement,
                         uint32_t rule_mask)
    : Rule(rule_mask) {
  pattern_ = parser.parse_text(common::work_string(pattern), nullptr);
  pattern_->hold();
  // Evaluating the pattern gives it the same form as the simplified trees it will be compared
  // with.
  if (!(rule_mask & RS_CANONICAL)) evaluate(&pattern_, 3);
  replacement_ = parser.parse_text(common::work_string(replacement), nullptr);
  replacement_->hold();
  if (!(rule_mask & RS_DISPLAY)) {
    // Frozen wildcards are skipped by rewrite. The marks are cleared afterwards so that inserted
    // copies get simplified in their new surroundings.
    replacement_->set_marks(NT_WILDCARD, MK_FROZEN);
    evaluate(&replacement_, 3);
    replacement_->clear_marks(NT_WILDCARD | NT_FUNCTION | NT_SYMBOL, MK_SIMPLIFIED | MK_FROZEN);
  }
}

PatternRule::~PatternRule() {
  pattern_->release();
  replacement_->release();
}

int PatternRule::apply(ENode** node) {
  ENode* bindings[kBindingSlots] = {};
  int changed = 0;
  if (match_pattern(*node, pattern_, bindings)) {
    *node = substitute(*node, replacement_, bindings);
    changed = 1;
  }
  release_bindings(bindings);
  return changed;
}

}  // namespace tabrix::cas
