// The exported C interface: handles are boxes that hold one reference to a node.
#include <new>

#include "libs/tabrixcas/engine/core_entries.h"
#include "libs/tabrixcas/engine/library_state.h"
#include "libs/tabrixcas/engine/printer.h"
#include "libs/tabrixcas/engine/rule.h"
#include "libs/tabrixcas/engine/stack_eval.h"
#include "libs/tabrixcas/interface/tabrixcas.h"

using namespace tabrix::cas;

// Several boxes may point at the same node, each with its own reference. The pointer can change
// during the life of a handle, because evaluation may put a different root node in its place.
struct mathexpr_box {
  ENode* node;
};

namespace {

// Wraps a node and takes a reference to it. If the box can't be allocated, a node with no parent
// and no references would leak, so it is disposed of here; a node that sits in a tree or is held
// elsewhere is left alone. The caller then gets null.
mathexpr box(ENode* n) {
  auto* b = new (std::nothrow) mathexpr_box;
  if (!b) {
    if (!n->parent && n->refs <= 0) n->dispose();
    return nullptr;
  }
  n->hold();
  b->node = n;
  return b;
}

// The parser belongs to the thread, so the first expression created on a new thread sets the
// library up there without an explicit tabrixcas_init.
void ensure_thread() {
  if (!thread_parser()) library_init();
}

// The new node is held before the old one is released. With the opposite order, a node that is the
// old one, or lives inside it, could be freed before it is stored.
void point_at(mathexpr h, ENode* n) {
  n->hold();
  ENode* old = h->node;
  h->node = n;
  old->release();
}

// Builds entry(copies of the arguments, extra nodes), evaluates it with 3 and returns the box.
mathexpr transform(const char* entry, std::initializer_list<mathexpr> args,
                   std::initializer_list<ENode*> extra = {}) {
  FunctionEntry* e = library_function_table()->find(entry);
  auto* call = new FunctionENode(e);
  // The call gets copies because evaluation rewrites its tree, and the caller's handles must keep
  // their own expressions.
  for (mathexpr a : args) call->append_child(a->node->copy());
  // Extra nodes are freshly made by the callers and go in uncopied behind the handles, so
  // mathexpr_derivx(f, x, 2) evaluates @derivx(f, x, 2).
  for (ENode* x : extra) call->append_child(x);
  mathexpr h = box(call);
  // Boxing comes first so that evaluate can store a new root through the box's pointer while the
  // box holds the reference.
  if (h) evaluate(&h->node, 3);
  return h;
}

// Uses up the handle. A null handle, an error node or a call left unevaluated gives 0 just like
// FALSE, so callers can't tell failure from a negative answer.
int boolean_of(mathexpr h) {
  int r = 0;
  if (h && h->node->type() == NT_BOOL) r = static_cast<BoolENode*>(h->node)->value != 0;
  mathexpr_destroy(h);
  return r;
}

// Accepts only a list of exactly count integer nodes. A wrong element further on leaves the
// earlier entries of out written, which is why callers pass a local array and copy from it on
// success.
bool int_list(const ENode* n, int* out, int count) {
  if (!n->is_call(core().list) || n->count != count) return false;
  int i = 0;
  for (const ENode* a = n->first; a; a = a->next, ++i) {
    if (a->type() != NT_INT) return false;
    out[i] = static_cast<const IntENode*>(a)->value;
  }
  return true;
}

}  // namespace

extern "C" {

void tabrixcas_init(void) { library_init(); }
void tabrixcas_cleanup(void) { library_cleanup(); }

mathsymtable* mathsymtable_create(mathsymtable_resolver resolver, int auto_declare) {
  return symtable_create(resolver, auto_declare);
}

int mathsymtable_add(mathsymtable* table, const char* name, int type_code) {
  return symtable_declare(table, name, type_code);
}

int mathsymtable_add_ex(mathsymtable* table, const char* name, int type_code, int bits) {
  return symtable_declare_ex(table, name, type_code, static_cast<uint32_t>(bits));
}

void mathsymtable_destroy(mathsymtable* table) { symtable_destroy(table); }

mathexpr mathexpr_create(mathsymtable* table, const char* text) {
  ensure_thread();
  return box(thread_parser()->parse_text(tabrix::common::work_string(text), table));
}

mathexpr mathexpr_create_ex(mathsymtable* table, const char* text, int flags) {
  mathexpr h = mathexpr_create(table, text);
  if (h && (flags & 1)) {
    auto* f = as_call(h->node);
    // Only the root is looked at and only its entry is swapped, without evaluation; an "=" nested
    // deeper stays an equation.
    if (f && f->entry == core().eq && f->count == 2) f->entry = core().assign;
  }
  return h;
}

mathexpr mathexpr_create_void(void) {
  ensure_thread();
  return box(new VoidENode);
}

void mathexpr_as_text(mathexpr h, char* buffer, int capacity, int* length, int print_flags) {
  // The display pass rewrites what it is given, so it runs on a held copy. The text is taken from
  // the pointer after evaluate, which may have replaced the root.
  ENode* copy = h->node->copy();
  copy->hold();
  evaluate(&copy, RS_DISPLAY);
  tabrix::common::work_string text = print_expression(copy, print_flags);
  copy->release();
  text.copy_out(buffer, capacity, length);
}

double mathexpr_as_number(mathexpr h) { return h->node->double_value(); }
int mathexpr_is_number(mathexpr h) { return h->node->is_number() ? 1 : 0; }
int mathexpr_is_symbol(mathexpr h) { return h->node->type() == NT_SYMBOL ? 1 : 0; }
int mathexpr_is_void(mathexpr h) { return h->node->type() == NT_VOID ? 1 : 0; }
int mathexpr_is_error(mathexpr h) { return h->node->type() == NT_ERROR ? 1 : 0; }

int mathexpr_is_numeric(mathexpr h) {
  // Every node has to be a number or a function, and no function may depend on the observation or
  // be random. 2*@sqrt(3) + log(4) passes, while x and 2*@rnorm() fail.
  return h->node->all_of_types(NT_NUMBER | NT_FUNCTION, true, FF_OBS_DEPENDENT | FF_RANDOM, false)
             ? 1
             : 0;
}

int mathexpr_get_children(mathexpr h) {
  // Counts list elements only, so a + b gives 0 even though mathexpr_first_child can step into it.
  return h->node->is_call(core().list) ? h->node->count : 0;
}

mathexpr mathexpr_first_child(mathexpr h) {
  // The returned handle shares the child node itself; a void node stands for "no child".
  return box(h->node->first ? h->node->first : static_cast<ENode*>(new VoidENode));
}

unsigned char mathexpr_next_child(mathexpr* hp) {
  mathexpr old = *hp;
  // A void node marks the end, so further calls leave the handle as it is and keep returning 0.
  if (old->node->type() == NT_VOID) return 0;
  // The link is read and the sibling boxed before the old handle goes, because releasing the old
  // node may free it, and the tree around it, along with the link.
  ENode* next = old->node->next;
  mathexpr fresh = box(next ? next : static_cast<ENode*>(new VoidENode));
  mathexpr_destroy(old);
  *hp = fresh;
  return next ? 1 : 0;
}

int mathexpr_get_attributes(mathexpr h, int* node_count, int* function_flags,
                            int* symbol_attributes) {
  ENode::Attributes a;
  h->node->collect_attributes(a);
  if (node_count) *node_count = a.node_count;
  if (function_flags) *function_flags = static_cast<int>(a.function_flags);
  if (symbol_attributes) *symbol_attributes = static_cast<int>(a.symbol_attributes);
  return a.node_count;
}

// The order of the tests decides the class: @rnorm() + y is 1, not 4, because randomness is
// checked before series. Without errors, randomness or unknowns, the result is 2, plus 2 for
// dependence on the observation and plus 1 for a coefficient, so c(1)*y gives 5.
int mathexpr_get_priority(mathexpr h) {
  ENode::Attributes a;
  h->node->collect_attributes(a);
  if (a.types & NT_ERROR) return 0;
  if (a.function_flags & FF_RANDOM) return 1;
  if ((a.symbol_attributes & SC_UNKNOWN) || (a.function_flags & 0x80000000u)) return 0;
  bool coef = a.symbol_attributes & SC_COEF;
  // A function can make an expression depend on the observation without any series symbol:
  // @trend() + 1 gives 4.
  if ((a.symbol_attributes & (SC_SERIES | SC_SAMPLE)) || (a.function_flags & FF_OBS_DEPENDENT))
    return coef ? 5 : 4;
  return coef ? 3 : 2;
}

mathexpr mathexpr_deriv(mathexpr expr, mathexpr var) { return transform("@deriv", {expr, var}); }
mathexpr mathexpr_deriv2(mathexpr expr, mathexpr u, mathexpr v) {
  return transform("@deriv", {expr, u, v});
}
mathexpr mathexpr_derivx(mathexpr expr, mathexpr var, int n) {
  return transform("@derivx", {expr, var}, {new IntENode(n)});
}
mathexpr mathexpr_taylor(mathexpr expr, mathexpr var, mathexpr point, int order) {
  return transform("@taylor", {expr, var, point}, {new IntENode(order)});
}
mathexpr mathexpr_lincoefs(mathexpr expr, mathexpr vars) {
  return transform("@LinCoefs", {expr, vars});
}
mathexpr mathexpr_normalize(mathexpr equation, mathexpr symbol) {
  return transform("@normalize", {equation, symbol});
}

void mathexpr_make_implicit(mathexpr h) {
  ENode* call = new FunctionENode(library_function_table()->find("@implicit"));
  ENode* e = h->node;
  // Keeps the expression alive while point_at takes away the box's reference. The void node then
  // keeps the box valid until the result is ready, and the expression itself moves into the call
  // instead of a copy.
  e->hold();
  point_at(h, new VoidENode);
  call->append_child(e);
  e->release();
  call->hold();
  evaluate(&call, 3);
  // Read after evaluate, which may have replaced call. The box takes its own reference in
  // point_at, so the one held for the evaluation is then released.
  ENode* result = call;
  point_at(h, result);
  result->release();
}

mathexpr mathexpr_symlist(mathexpr expr, int class_mask) {
  return transform("@SymList", {expr}, {new IntENode(class_mask)});
}
mathexpr mathexpr_find(mathexpr expr, mathexpr pattern, int flag) {
  // Only the low byte of flag counts: 0x101 means true and 0x100 means false.
  return transform("@find", {expr, pattern}, {new BoolENode((flag & 0xFF) ? 1 : 0)});
}
mathexpr mathexpr_sort(mathexpr list) { return transform("@sort", {list}); }
// A union of one list with nothing else drops the duplicates: {b,a,b} becomes {a,b}.
mathexpr mathexpr_distinct(mathexpr list) { return transform("@union", {list}); }
mathexpr mathexpr_join(mathexpr a, mathexpr b) { return transform("@join", {a, b}); }
mathexpr mathexpr_union(mathexpr a, mathexpr b) { return transform("@union", {a, b}); }
mathexpr mathexpr_intersection(mathexpr a, mathexpr b) {
  return transform("@intersection", {a, b});
}
mathexpr mathexpr_complement(mathexpr a, mathexpr b) { return transform("@complement", {a, b}); }

int mathexpr_is_constant(mathexpr expr, mathexpr vars) {
  return boolean_of(transform("@IsConstant", {expr, vars}));
}
int mathexpr_is_linear(mathexpr expr, mathexpr vars) {
  return boolean_of(transform("@IsLinear", {expr, vars}));
}

int mathexpr_irange1d(mathexpr expr, mathexpr vars, int* first, int* last) {
  mathexpr r = transform("@IRange1D", {expr, vars});
  int v[2];
  int ok = 0;
  // The outputs are written whenever the result is a pair of integers, even for an empty range,
  // where first exceeds last and the return value is 0. With any other result they keep their old
  // values.
  if (r && int_list(r->node, v, 2)) {
    *first = v[0];
    *last = v[1];
    ok = v[1] >= v[0];
  }
  mathexpr_destroy(r);
  return ok;
}

int mathexpr_irange2d(mathexpr expr, mathexpr vars, int* a, int* b, int* c, int* d) {
  mathexpr r = transform("@IRange2D", {expr, vars});
  int v[4];
  int ok = 0;
  if (r && int_list(r->node, v, 4)) {
    *a = v[0];
    *b = v[1];
    *c = v[2];
    *d = v[3];
    ok = v[1] >= v[0];
  }
  mathexpr_destroy(r);
  return ok;
}

int mathexpr_evaluate(mathexpr h, int pass_mask) {
  // Works through the box, so the same handle sees the new root. The return value is 0 in every
  // case; a failure shows up as an error node.
  evaluate(&h->node, static_cast<uint32_t>(pass_mask));
  return 0;
}

int mathexpr_stackeval(mathexpr h, double* stack, double* second_values) {
  return stack_evaluate(h->node, stack, second_values);
}

// Costs one box and one reference, since the tree is shared and not copied.
mathexpr mathexpr_clone(mathexpr h) { return box(h->node); }

int mathexpr_assign(mathexpr target, mathexpr source) {
  point_at(target, source->node);
  return 0;
}

void mathexpr_destroy(mathexpr h) {
  // Accepting null lets callers pass on a failed transform result without a check of their own.
  if (!h) return;
  ENode* n = h->node;
  delete h;
  n->release();
}

}  // extern "C"
