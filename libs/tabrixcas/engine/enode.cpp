/*
 * Implements the expression tree, whose nodes are linked to a parent and to siblings and go away
 * with the parent unless a reference holds them. The link operations keep child count, first and
 * last in step; replacing, flattening and distributing rest on them. Value kinds supply
 * same_value, compare_value, hash and text, from which structural equality and canonical order
 * follow. The first two cast their argument unchecked, so types are compared beforehand, and
 * values that are equal must hash alike.
 */
#include "libs/tabrixcas/engine/enode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "libs/common/hash/hash.h"

namespace tabrix::cas {

using common::hash_int;

namespace {

// k has to lie between 1 and 31; for 0 the right shift by 32 would be undefined.
uint32_t rotl(uint32_t v, int k) { return (v << k) | (v >> (32 - k)); }

// Unordered values come out as 0, which is why real nodes sort out NaN before calling it.
template <typename T>
int cmp3(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Moves `b` (unlinked) into the position of `a`, leaving `a` unlinked.
void take_position(ENode* a, ENode* b) {
  // The child count of the parent is left alone, so a swap that fills the position again needs no
  // correction.
  b->parent = a->parent;
  b->prev = a->prev;
  b->next = a->next;
  if (a->parent) {
    if (a->prev) a->prev->next = b; else a->parent->first = b;
    if (a->next) a->next->prev = b; else a->parent->last = b;
  }
  a->parent = a->prev = a->next = nullptr;
}

}  // namespace

double rational_pair_to_double(RationalPair p) {
  // A zero denominator encodes the special values: positive over 0 is infinity, negative over 0 is
  // minus infinity and 0/0 is NA.
  if (p.den == 0) {
    if (p.num > 0) return std::numeric_limits<double>::infinity();
    if (p.num < 0) return -std::numeric_limits<double>::infinity();
    return na_value();
  }
  return static_cast<double>(p.num) / static_cast<double>(p.den);
}

// ---- base operations ----

ENode::~ENode() {
  // Children are unlinked, not deleted; freeing a subtree is the job of dispose. Clearing their
  // links keeps them from pointing at a dead parent.
  for (ENode* c = first; c;) {
    ENode* n = c->next;
    c->parent = c->prev = c->next = nullptr;
    c = n;
  }
  first = last = nullptr;
  detach();
}

double ENode::stack_value(const double*, const double*) const { return double_value(); }
double ENode::double_value() const { return na_value(); }

void ENode::release() {
  --refs;
  // A node that still has a parent stays, because the tree owns it; only a root goes with its last
  // reference.
  if (refs <= 0 && !parent) dispose();
}

// The child must be unlinked. Its old links are overwritten, so a former parent would keep a stale
// pointer and count.
void ENode::append_child(ENode* child) {
  child->parent = this;
  child->prev = last;
  child->next = nullptr;
  if (last) last->next = child; else first = child;
  last = child;
  ++count;
}

void ENode::prepend_child(ENode* child) {
  child->parent = this;
  child->prev = nullptr;
  child->next = first;
  if (first) first->prev = child; else last = child;
  first = child;
  ++count;
}

// before has to be a child of this node; null means append.
void ENode::insert_before(ENode* child, ENode* before) {
  if (!before) {
    append_child(child);
    return;
  }
  child->parent = this;
  child->next = before;
  child->prev = before->prev;
  if (before->prev) before->prev->next = child; else first = child;
  before->prev = child;
  ++count;
}

void ENode::detach() {
  if (parent) {
    if (prev) prev->next = next; else parent->first = next;
    if (next) next->prev = prev; else parent->last = prev;
    --parent->count;
  } else {
    // Roots can still be chained as siblings, as dissolving a root leaves its children, so
    // neighbours are repaired here too.
    if (prev) prev->next = next;
    if (next) next->prev = prev;
  }
  parent = prev = next = nullptr;
}

void ENode::dispose() {
  // A held node is merely cut out of the tree and keeps its children; the final release frees it.
  if (refs > 0) {
    detach();
    return;
  }
  for (ENode* c = first; c;) {
    // The successor is read first, since disposing the child clears its links or frees it.
    ENode* n = c->next;
    c->dispose();
    c = n;
  }
  detach();
  delete this;
}

// Works for roots as well: swapping a linked node with a root makes the linked one a root. Neither
// node may lie inside the other, or it would end up below itself; that is why rules take a part
// out before putting it in place of its ancestor.
void ENode::swap_places(ENode* other) {
  if (other == this) return;
  // Placeholders hold both positions. With a direct exchange, adjacent siblings would end up
  // linked to themselves.
  VoidENode h1, h2;
  take_position(this, &h1);
  take_position(other, &h2);
  take_position(&h1, other);
  take_position(&h2, this);
}

ENode* ENode::replace_with(ENode* replacement) {
  swap_places(replacement);
  dispose();
  return replacement;
}

// Removes this node and lifts its children into its place, in order. Returns the first child, or
// the next sibling if there were none, so a loop can go on from there.
ENode* ENode::dissolve() {
  ENode* result;
  if (!first) {
    result = next;
    detach();
  } else {
    result = first;
    ENode* p = parent;
    for (ENode* c = first; c; c = c->next) c->parent = p;
    if (p) {
      first->prev = prev;
      if (prev) prev->next = first; else p->first = first;
      last->next = next;
      if (next) next->prev = last; else p->last = last;
      // The parent loses one child and gains count: plus(plus(a, b), c) goes from 2 to 2 + 2 - 1 =
      // 3.
      p->count += count - 1;
    } else {
      first->prev = nullptr;
      last->next = nullptr;
    }
    first = last = nullptr;
    count = 0;
    parent = prev = next = nullptr;
  }
  // A held node survives as an empty, unlinked shell for its holder.
  if (refs <= 0) delete this;
  return result;
}

// Deep copy, with wildcards replaced by their bindings if given. Numbers outside 0 to 9, unbound
// wildcards and frozen ones are copied as they are.
ENode* ENode::copy(ENode* const* bindings) const {
  const ENode* cur = this;
  if (bindings) {
    // Bounded: a binding chain of wildcards is followed a few steps at most.
    for (int guard = 0; guard < 16 && cur->type() == NT_WILDCARD && !(cur->marks & MK_FROZEN);
         ++guard) {
      int32_t n = static_cast<const WildcardENode*>(cur)->number;
      ENode* bound = (n >= 0 && n < 10) ? bindings[n] : nullptr;
      if (!bound || bound == cur) break;
      // A bound root is handed over itself, not copied. Once the caller has appended it, it has a
      // parent, so a second occurrence of the same wildcard gets a copy.
      if (!bound->parent) return bound;
      cur = bound;
    }
  }
  ENode* c = cur->clone();
  for (const ENode* a = cur->first; a; a = a->next) c->append_child(a->copy(bindings));
  return c;
}

// Copy with k added to the first index of shiftable symbols: with k = -1, x(-1) becomes x(-2). The
// whole content of an aggregate call is copied unshifted.
ENode* ENode::shifted_copy(int32_t k) const {
  if (const FunctionENode* f = as_call(this); f && (f->entry->flags & FF_AGGREGATE)) return copy();
  ENode* c = clone();
  if (auto* s = as_symbol(c); s && (s->entry->class_bits() & SC_SHIFTABLE))
    s->set_first_index(s->first_index + k);
  for (const ENode* a = first; a; a = a->next) c->append_child(a->shifted_copy(k));
  return c;
}

void ENode::shift_lags(int32_t k) {
  if (const FunctionENode* f = as_call(this); f && (f->entry->flags & FF_AGGREGATE)) return;
  if (auto* s = as_symbol(this); s && (s->entry->class_bits() & SC_SHIFTABLE))
    s->set_first_index(s->first_index + k);
  for (ENode* a = first; a; a = a->next) a->shift_lags(k);
}

bool ENode::structural_equal(const ENode* o) const {
  // Types are checked before same_value, which casts. Equal counts let the loop below walk both
  // lists without testing b.
  if (count != o->count || type() != o->type() || !same_value(*o)) return false;
  for (const ENode *a = first, *b = o->first; a; a = a->next, b = b->next)
    if (!a->structural_equal(b)) return false;
  return true;
}

// Canonical order: negative puts this node first. A call flagged to sort by its operand is
// compared through that operand instead of its own type, so it lands where the operand would; on a
// tie the bare operand comes first.
int ENode::order(const ENode* b) const {
  const ENode* a = this;
  const FunctionENode* fa = as_call(a);
  const FunctionENode* fb = as_call(b);
  auto operand = [](const FunctionENode* f) -> const ENode* {
    return (f->entry->flags & FF_ORDER_FROM_LAST) ? f->last : f->first;
  };
  bool A = fa && (fa->entry->flags & FF_ORDER_BY_OPERAND) && fa->first;
  bool B = fb && (fb->entry->flags & FF_ORDER_BY_OPERAND) && fb->first;
  if (A && B && fa->entry != fb->entry) {
    // With two different flagged calls, the one with the higher priority stays whole and the other
    // is opened. If they tie, the higher priority goes first.
    if (fa->entry->priority >= fb->entry->priority) {
      int r = a->order(operand(fb));
      return r == 0 ? -1 : r;
    }
    int r = operand(fa)->order(b);
    return r == 0 ? 1 : r;
  }
  if (A && !B) {
    int r = operand(fa)->order(b);
    return r == 0 ? 1 : r;
  }
  if (B && !A) {
    int r = a->order(operand(fb));
    return r == 0 ? -1 : r;
  }
  if (a->type() != b->type()) return a->type() < b->type() ? -1 : 1;
  int c = a->compare_value(*b);
  if (c) return c;
  if (!a->first && !b->first) return 0;
  bool from_last = fa && (fa->entry->flags & FF_ORDER_FROM_LAST);
  // Arguments are compared in pairs from the end the entry asks for; if one list runs out first,
  // the shorter one comes first.
  const ENode* x = from_last ? a->last : a->first;
  const ENode* y = from_last ? b->last : b->first;
  while (x && y) {
    int r = x->order(y);
    if (r) return r;
    x = from_last ? x->prev : x->next;
    y = from_last ? y->prev : y->next;
  }
  if (x) return 1;
  if (y) return -1;
  return 0;
}

// Stable bottom-up merge sort by the canonical order. Written out rather than left to the
// standard algorithms: the order of unusual mixes of operators need not be a strict weak order,
// and a plain merge stays well defined for any comparison results.
void sort_nodes(std::vector<ENode*>& nodes) {
  std::vector<ENode*> buffer(nodes.size());
  size_t n = nodes.size();
  // Runs of length width are sorted at the start of a pass; five nodes take passes of width 1, 2
  // and 4. The right run wins only when strictly smaller, which keeps equal nodes in their order.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buffer[k++] = nodes[j]->order(nodes[i]) < 0 ? nodes[j++] : nodes[i++];
      while (i < mid) buffer[k++] = nodes[i++];
      while (j < hi) buffer[k++] = nodes[j++];
    }
    nodes.swap(buffer);
  }
}

bool ENode::sort_arguments() {
  if (count < 2) return false;
  std::vector<ENode*> v;
  v.reserve(count);
  for (ENode* a = first; a; a = a->next) v.push_back(a);
  std::vector<ENode*> sorted = v;
  sort_nodes(sorted);
  // Reporting false for an unchanged order lets a caller tell whether the sort did anything.
  if (sorted == v) return false;
  first = sorted.front();
  last = sorted.back();
  for (size_t i = 0; i < sorted.size(); ++i) {
    sorted[i]->prev = i ? sorted[i - 1] : nullptr;
    sorted[i]->next = i + 1 < sorted.size() ? sorted[i + 1] : nullptr;
  }
  return true;
}

// Lifts nested calls of the same kind, one level per round, because the successor is read before
// dissolving. plus(plus(plus(a, b), c), d) needs two rounds to become plus(a, b, c, d).
bool ENode::flatten_same(int rounds) {
  bool any = false;
  for (int r = 0; r < rounds; ++r) {
    bool changed = false;
    for (ENode* c = first; c;) {
      ENode* n = c->next;
      if (c->type() == type() && c->same_value(*this)) {
        c->dissolve();
        changed = true;
      }
      c = n;
    }
    if (!changed) break;
    any = true;
  }
  return any;
}

// Continues with the node that dissolve returns, so lifted children are checked too and one pass
// reaches all nested levels.
bool ENode::flatten_same_once() {
  bool any = false;
  for (ENode* c = first; c;) {
    if (c->type() == type() && c->same_value(*this)) {
      c = c->dissolve();
      any = true;
    } else {
      c = c->next;
    }
  }
  return any;
}

// vars is a symbol or a call whose direct arguments are the symbols. Indexes count, so x(-1) does
// not depend on x. A wildcard can stand for anything and always counts as dependent.
bool ENode::depends_on(const ENode* vars) const {
  if (type() == NT_WILDCARD) return true;
  if (type() == NT_SYMBOL) {
    if (structural_equal(vars)) return true;
    for (const ENode* v = vars->first; v; v = v->next)
      if (structural_equal(v)) return true;
    return false;
  }
  for (const ENode* a = first; a; a = a->next)
    if (a->depends_on(vars)) return true;
  return false;
}

// Depth first, left to right; one common class bit is enough for a match.
SymbolENode* ENode::find_symbol(uint32_t class_mask) {
  if (auto* s = as_symbol(this); s && (s->entry->class_bits() & class_mask)) return s;
  for (ENode* a = first; a; a = a->next)
    if (SymbolENode* s = a->find_symbol(class_mask)) return s;
  return nullptr;
}

// inside tells whether node types must lie within the mask or outside it. For calls, all set means
// no flag beyond function_mask is allowed; otherwise none of the flags in the mask may occur.
bool ENode::all_of_types(int32_t type_mask, bool inside, uint32_t function_mask, bool all) const {
  bool in = (type() & type_mask) != 0;
  if (in != inside) return false;
  if (const FunctionENode* f = as_call(this)) {
    uint32_t fl = f->entry->flags;
    if (all ? (fl & ~function_mask) != 0 : (fl & function_mask) != 0) return false;
  }
  for (const ENode* a = first; a; a = a->next)
    if (!a->all_of_types(type_mask, inside, function_mask, all)) return false;
  return true;
}

// Leaves have height 0 and a call is one higher than its highest argument; the last slot also
// takes greater heights. For x + f(y) the counts are 2, 1, 1. size must be at least 1.
int32_t ENode::height_histogram(int32_t* counts, int32_t size, bool reset) {
  if (reset) std::fill(counts, counts + size, 0);
  int32_t h = 0;
  if (type() == NT_FUNCTION) {
    h = 1;
    for (ENode* a = first; a; a = a->next) h = std::max(h, 1 + a->height_histogram(counts, size, false));
  }
  ++counts[std::min(h, size - 1)];
  return h;
}

// bits needs n / 32 words, rounded up. Distinct symbols can share a bit, so a set bit means
// possibly present and a clear one means absent.
void ENode::symbol_bits(uint32_t* bits, uint32_t n, bool reset) const {
  if (reset) std::fill(bits, bits + (n + 31) / 32, 0u);
  if (type() == NT_SYMBOL) {
    uint32_t b = hash() % n;
    bits[b / 32] |= 1u << (b % 32);
  }
  for (const ENode* a = first; a; a = a->next) a->symbol_bits(bits, n, false);
}

// A slot holds the wildcard if it occurs once and marker if it occurs more often. Slots have to be
// null at the start.
void ENode::collect_wildcards(ENode** slots, int32_t n, ENode* marker, char cls) {
  if (type() == NT_WILDCARD && !first) {
    auto* w = static_cast<WildcardENode*>(this);
    if (w->cls == cls && w->number >= 0 && w->number < n)
      slots[w->number] = slots[w->number] ? marker : this;
  }
  for (ENode* a = first; a; a = a->next) a->collect_wildcards(slots, n, marker, cls);
}

void ENode::clear_marks(int32_t type_mask, uint32_t bits) {
  if (type() & type_mask) marks &= ~bits;
  for (ENode* a = first; a; a = a->next) a->clear_marks(type_mask, bits);
}

void ENode::set_marks(int32_t type_mask, uint32_t bits) {
  if (type() & type_mask) marks |= bits;
  for (ENode* a = first; a; a = a->next) a->set_marks(type_mask, bits);
}

// Spreads the parent call over the arguments of this node: deriv(a + b, x) becomes deriv(a, x) +
// deriv(b, x). Returns the new outer node, which stands where the parent stood, or null for a
// root. This node is deleted unless held, so callers go on with the result.
ENode* ENode::distribute_parent() {
  ENode* P = parent;
  if (!P) return nullptr;
  std::vector<ENode*> terms;
  while (first) {
    ENode* b = first;
    b->detach();
    terms.push_back(b);
  }
  ENode* result = clone();
  result->marks &= ~MK_SIMPLIFIED;
  VoidENode* hole = new VoidENode;
  // The hole marks the argument position inside P; terms are put there one after another.
  swap_places(hole);  // this is now a root without arguments
  P->marks &= ~MK_SIMPLIFIED;
  std::vector<ENode*> parts;
  for (size_t i = 0; i < terms.size(); ++i) {
    ENode* b = terms[i];
    b->marks &= ~MK_SIMPLIFIED;
    hole->swap_places(b);
    // Copies of P are made for the terms before the last. The last term stays in P, which becomes
    // the final summand itself and saves a copy.
    if (i + 1 < terms.size()) {
      ENode* Pi = P->copy();
      Pi->marks &= ~MK_SIMPLIFIED;
      parts.push_back(Pi);
      b->swap_places(hole);
      b->dispose();
    }
  }
  bool used_p = !terms.empty();
  // The result takes the tree position first, which makes P a root that can be appended below it.
  P->swap_places(result);
  for (ENode* Pi : parts) result->append_child(Pi);
  if (used_p) {
    result->append_child(P);
    hole->dispose();  // the last term took its place
  } else {
    P->dispose();  // the hole goes with P
  }
  marks &= ~MK_SIMPLIFIED;
  if (refs <= 0) delete this;
  return result;
}

bool ENode::is_call(const FunctionEntry* e) const {
  const FunctionENode* f = as_call(this);
  return f && f->entry == e;
}

ENode* ENode::arg(int i) const {
  // An index past the end gives null.
  ENode* a = first;
  while (a && i-- > 0) a = a->next;
  return a;
}

void ENode::collect_attributes(Attributes& out) const {
  // Adds to what out already holds, so the caller starts with a cleared record. The top bit of
  // function_flags tells that some call carries derivative orders.
  ++out.node_count;
  out.marks |= marks;
  out.types |= static_cast<uint32_t>(type());
  if (const FunctionENode* f = as_call(this)) {
    out.function_flags |= f->entry->flags;
    if (f->orders) out.function_flags |= 0x80000000u;
  } else if (const SymbolENode* s = as_symbol(this)) {
    out.symbol_attributes |= s->entry->attributes;
  }
  for (const ENode* a = first; a; a = a->next) a->collect_attributes(out);
}

int32_t ENode::node_count() const {
  int32_t n = 1;
  for (const ENode* a = first; a; a = a->next) n += a->node_count();
  return n;
}

// ---- kinds ----

bool BoolENode::same_value(const ENode& o) const {
  return value == static_cast<const BoolENode&>(o).value;
}
int BoolENode::compare_value(const ENode& o) const {
  return cmp3(value, static_cast<const BoolENode&>(o).value);
}

uint32_t IntENode::hash() const { return hash_int(static_cast<uint32_t>(value)); }
bool IntENode::same_value(const ENode& o) const {
  return value == static_cast<const IntENode&>(o).value;
}
int IntENode::compare_value(const ENode& o) const {
  return cmp3(value, static_cast<const IntENode&>(o).value);
}

double RationalENode::double_value() const { return rational_pair_to_double(value); }
uint32_t RationalENode::hash() const {
  // The rotation makes 2/3 and 3/2 hash differently; a plain exclusive or would be symmetric.
  return rotl(hash_int(static_cast<uint32_t>(value.num)), 16) ^
         hash_int(static_cast<uint32_t>(value.den));
}
std::string RationalENode::text() const {
  if (value.den == 0) return value.num == 1 ? "@Inf" : value.num == -1 ? "-@Inf" : "NA";
  return "(" + std::to_string(value.num) + "/" + std::to_string(value.den) + ")";
}
bool RationalENode::same_value(const ENode& o) const {
  return value == static_cast<const RationalENode&>(o).value;
}
int RationalENode::compare_value(const ENode& o) const {
  const RationalPair& w = static_cast<const RationalENode&>(o).value;
  if (value == w) return 0;
  return rational_pair_to_double(value) < rational_pair_to_double(w) ? -1 : 1;
}

uint32_t RealENode::hash() const {
  // 0.0 and -0.0 are equal, and so are two NaNs whatever their bits, so each group is reduced to
  // one pattern before hashing.
  double v = value == 0.0 ? 0.0 : value;
  uint64_t bits = std::isnan(v) ? 0xFFF8000000000000ull : std::bit_cast<uint64_t>(v);
  return hash_int(static_cast<uint32_t>(bits >> 32)) + hash_int(static_cast<uint32_t>(bits));
}
std::string RealENode::text() const {
  if (std::isnan(value)) return "NA";
  if (std::isinf(value)) return value > 0 ? "@Inf" : "-@Inf";
  // With 17 significant digits a double can be read back unchanged.
  return common::work_string_format_real(value, 17).str();
}
bool RealENode::same_value(const ENode& o) const {
  double w = static_cast<const RealENode&>(o).value;
  if (std::isnan(value) || std::isnan(w)) return std::isnan(value) && std::isnan(w);
  return value == w;
}
int RealENode::compare_value(const ENode& o) const {
  double w = static_cast<const RealENode&>(o).value;
  bool a = std::isnan(value), b = std::isnan(w);
  // NaN sorts before the numbers and ties with itself, which keeps the order usable.
  if (a || b) return a && b ? 0 : (a ? -1 : 1);
  return cmp3(value, w);
}

uint32_t StringENode::hash() const { return common::hash_bytes(value.data(), value.count(), 0); }
std::string StringENode::text() const {
  std::string out = "\"";
  for (char c : value.view()) {
    // Quotes inside the text are doubled: a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}
bool StringENode::same_value(const ENode& o) const {
  return value.equals(static_cast<const StringENode&>(o).value);
}
int StringENode::compare_value(const ENode& o) const {
  return value.compare(static_cast<const StringENode&>(o).value);
}

uint32_t DateENode::hash() const {
  // Different rotations keep equal period and subperiod values from cancelling each other out.
  return hash_int(static_cast<uint32_t>(value.year)) ^
         rotl(hash_int(static_cast<uint32_t>(value.period)), 8) ^
         rotl(hash_int(static_cast<uint32_t>(value.subperiod)), 16);
}
std::string DateENode::text() const {
  std::string out = std::to_string(value.year) + value.marker + std::to_string(value.period);
  // A subperiod of -1 means none: year 2020, marker Q and period 1 read 2020Q1.
  if (value.subperiod != -1) out += value.marker + std::to_string(value.subperiod);
  return out;
}
bool DateENode::same_value(const ENode& o) const {
  return value == static_cast<const DateENode&>(o).value;
}
int DateENode::compare_value(const ENode& o) const {
  const DateValue& w = static_cast<const DateENode&>(o).value;
  if (int c = cmp3(value.year, w.year)) return c;
  if (int c = cmp3(value.period, w.period)) return c;
  if (int c = cmp3(value.subperiod, w.subperiod)) return c;
  return cmp3(static_cast<signed char>(value.marker), static_cast<signed char>(w.marker));
}

SymbolENode::SymbolENode(SymbolEntry* e, int32_t first_idx, int32_t second_idx)
    : entry(e), first_index(first_idx), second_index(second_idx),
      cached_hash(reference_hash(e, first_idx, second_idx)) {}

uint32_t SymbolENode::reference_hash(const SymbolEntry* e, int32_t first_idx, int32_t second_idx) {
  return e->hash ^ hash_int(static_cast<uint32_t>(first_idx)) ^
         rotl(hash_int(static_cast<uint32_t>(second_idx)), 16);
}

// The hash covers the indexes, so it is renewed with the index. Writing first_index directly would
// leave it stale, and same_value, which compares hashes too, would miss equal symbols.
void SymbolENode::set_first_index(int32_t k) {
  first_index = k;
  cached_hash = reference_hash(entry, first_index, second_index);
}

std::string SymbolENode::text() const {
  std::string out = entry->name;
  // A second index of -1 means none and a first index of 0 is left out, so the forms are x, x(-1)
  // and x(2,3).
  if (second_index != -1)
    out += "(" + std::to_string(first_index) + "," + std::to_string(second_index) + ")";
  else if (first_index != 0)
    out += "(" + std::to_string(first_index) + ")";
  return out;
}
bool SymbolENode::same_value(const ENode& o) const {
  const auto& s = static_cast<const SymbolENode&>(o);
  return cached_hash == s.cached_hash && entry == s.entry && first_index == s.first_index &&
         second_index == s.second_index;
}
int SymbolENode::compare_value(const ENode& o) const {
  const auto& s = static_cast<const SymbolENode&>(o);
  if (entry != s.entry) return compare_names_nocase(entry->name, s.entry->name);
  // Reversed on purpose of order: for a series the higher index comes first, so x stands before
  // x(-1).
  if (entry->class_bits() & SC_SERIES) return cmp3(s.first_index, first_index);
  if (int c = cmp3(second_index, s.second_index)) return c;
  return cmp3(first_index, s.first_index);
}

// Covers the entry and the derivative orders but not the arguments, so f(x) and f(y) hash alike.
uint32_t FunctionENode::hash() const { return hash_int(orders) ^ entry->hash; }
std::string FunctionENode::text() const {
  std::string out = entry->name;
  if (orders && count > 0) {
    out += "[";
    for (int i = 0; i < count; ++i) {
      if (i) out += ",";
      out += std::to_string(order_of(i));
    }
    out += "]";
  }
  return out;
}
bool FunctionENode::same_value(const ENode& o) const {
  const auto& f = static_cast<const FunctionENode&>(o);
  return entry == f.entry && orders == f.orders;
}
int FunctionENode::compare_value(const ENode& o) const {
  const auto& f = static_cast<const FunctionENode&>(o);
  if (entry != f.entry) return compare_names_nocase(entry->name.c_str(), f.entry->name.c_str());
  return cmp3(orders, f.orders);
}
bool FunctionENode::raise_order(int i) {
  // Orders are packed in 4 bits per argument, which leaves room for 8 arguments up to order 15.
  // Going further would carry into the neighbouring argument or be shifted out. Raising argument 1
  // from zero adds 16.
  if (i >= 8 || order_of(i) >= 15) return false;
  orders += 1u << (4 * i);
  return true;
}

double WildcardENode::stack_value(const double* stack, const double* symbols) const {
  // The class letter picks the array and number the element, so the arrays must reach that far;
  // other classes give NA.
  if (cls == 'T') return stack[number];
  if (cls == 'S') return symbols[number];
  return na_value();
}
// The class is left out, so wildcards with the same number collide and same_value tells them
// apart.
uint32_t WildcardENode::hash() const { return hash_int(static_cast<uint32_t>(number)) ^ 0xBEEFBEEFu; }
std::string WildcardENode::text() const {
  std::string out = "#";
  if (cls) out += cls;
  return out + std::to_string(number);
}
bool WildcardENode::same_value(const ENode& o) const {
  const auto& w = static_cast<const WildcardENode&>(o);
  return number == w.number && cls == w.cls;
}
int WildcardENode::compare_value(const ENode& o) const {
  const auto& w = static_cast<const WildcardENode&>(o);
  if (int c = cmp3(static_cast<signed char>(cls), static_cast<signed char>(w.cls))) return c;
  return cmp3(number, w.number);
}

uint32_t ErrorENode::hash() const {
  // The mask gives an error a different hash from a string node with the same text.
  return common::hash_bytes(value.data(), value.count(), 0) ^ 0xAAAAAAAAu;
}
std::string ErrorENode::text() const { return "<\"" + value.str() + "\">"; }
bool ErrorENode::same_value(const ENode& o) const {
  return value.equals(static_cast<const ErrorENode&>(o).value);
}
int ErrorENode::compare_value(const ENode& o) const {
  return value.compare(static_cast<const ErrorENode&>(o).value);
}

}  // namespace tabrix::cas
