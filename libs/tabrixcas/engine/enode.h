/*
 * Declares the node classes that expression trees are built from, with the constants that classify
 * and mark them. ENode carries the links, the holder count, the mark bits and the tree operations;
 * the final subclasses add a payload, if they have one, and answer the virtual questions about
 * type, hash, text and comparison. Code walking a tree tests type() or goes through as_call and
 * as_symbol before it touches a payload. A new node starts as a root without arguments or holders.
 * An edit such as replace_with disposes the old node, so callers continue from the pointer it
 * returns.
 */
#pragma once
// Expression nodes: reference-counted trees linked both ways (parent, siblings, first and last
// argument). A node with a parent belongs to its parent's tree; a root is freed when its last
// holder lets go. Disposing a tree frees every node nobody else holds; held nodes live on as
// roots of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "libs/common/workstring/work_string.h"
#include "libs/tabrixcas/engine/function_table.h"
#include "libs/tabrixcas/engine/lexer.h"
#include "libs/tabrixcas/engine/symbol_table.h"

namespace tabrix::cas {

// Type codes.
inline constexpr int32_t NT_VOID = 1;
// Every code is a single bit, so several can be ORed into one mask and tested by a single is()
// call.
inline constexpr int32_t NT_BOOL = 2;
inline constexpr int32_t NT_INT = 4;
inline constexpr int32_t NT_RATIONAL = 8;
inline constexpr int32_t NT_REAL = 16;
inline constexpr int32_t NT_STRING = 32;
inline constexpr int32_t NT_DATE = 64;
inline constexpr int32_t NT_SYMBOL = 128;
inline constexpr int32_t NT_FUNCTION = 256;
inline constexpr int32_t NT_WILDCARD = 4096;
inline constexpr int32_t NT_ERROR = 8192;
// Booleans are included, so is_number() is true for TRUE and FALSE, while strings and dates stay
// outside.
inline constexpr int32_t NT_NUMBER = NT_BOOL | NT_INT | NT_RATIONAL | NT_REAL;

// Mark bits.
inline constexpr uint32_t MK_SIMPLIFIED = 0x1;
inline constexpr uint32_t MK_FROZEN = 0x2;
// The upper sixteen bits do not overlap the two low flags, so one group can be cleared by mask
// without touching the other.
inline constexpr uint32_t MK_RULE_SETS = 0xFFFF0000u;

// Equality compares the two fields as they stand, without reducing: {1, 2} and {2, 4} are unequal.
// A denominator of 0 is possible and has to be expected by readers.
struct RationalPair {
  int32_t num = 0;
  int32_t den = 0;
  bool operator==(const RationalPair&) const = default;
};

class ENode {
 public:
  ENode* parent = nullptr;
  ENode* prev = nullptr;
  ENode* next = nullptr;
  ENode* first = nullptr;
  ENode* last = nullptr;
  int32_t count = 0;
  // Starts at 0: creating a node does not make the creator a holder. A pointer that must survive
  // disposal of its tree needs hold(), matched later by release().
  int32_t refs = 0;
  uint32_t marks = 0;

  ENode() = default;
  // A memberwise copy would point at the same parent, siblings and arguments without being linked
  // from them, so duplication goes through clone() or copy().
  ENode(const ENode&) = delete;
  ENode& operator=(const ENode&) = delete;
  virtual ~ENode();

  virtual int32_t type() const = 0;
  // The defaults make both calls harmless on a node without a sign, but negate() then changes
  // nothing and does not say so. BoolENode keeps these defaults although it counts as a number.
  virtual bool is_negative() const { return false; }
  virtual void negate() {}
  // A pair of {0, 0} means that the node has no rational value. RealENode and BoolENode inherit
  // this answer, so is_number() alone does not promise a usable pair.
  virtual RationalPair rational_value() const { return {0, 0}; }
  virtual double stack_value(const double* stack, const double* symbols) const;
  virtual double double_value() const;
  virtual uint32_t hash() const = 0;
  // Copies this node alone. A cloned call has its entry and derivative orders but no arguments;
  // copy() is the one to use for a whole subtree.
  virtual ENode* clone() const = 0;
  virtual std::string text() const = 0;
  // Compares payloads, not arguments. VoidENode answers true for any node, so types must be
  // compared first, as find_match does.
  virtual bool same_value(const ENode& other) const = 0;
  virtual int compare_value(const ENode& other) const = 0;

  // True when at least one bit is shared, so a mask of several types asks for any of them.
  bool is(int32_t type_mask) const { return (type() & type_mask) != 0; }
  bool is_number() const { return is(NT_NUMBER); }

  void hold() { ++refs; }
  void release();
  void append_child(ENode* child);
  void prepend_child(ENode* child);
  void insert_before(ENode* child, ENode* before);  // before null appends
  void detach();
  void dispose();
  void swap_places(ENode* other);
  // Puts `replacement` (a root) in this node's place and disposes this node.
  ENode* replace_with(ENode* replacement);
  ENode* dissolve();
  ENode* copy(ENode* const* bindings = nullptr) const;
  ENode* shifted_copy(int32_t k) const;
  void shift_lags(int32_t k);
  bool structural_equal(const ENode* other) const;
  int order(const ENode* other) const;
  bool sort_arguments();
  bool flatten_same(int rounds);
  bool flatten_same_once();
  bool depends_on(const ENode* vars) const;
  class SymbolENode* find_symbol(uint32_t class_mask);
  bool all_of_types(int32_t type_mask, bool inside, uint32_t function_mask, bool all) const;
  int32_t height_histogram(int32_t* counts, int32_t size, bool reset);
  void symbol_bits(uint32_t* bits, uint32_t n, bool reset) const;
  void collect_wildcards(ENode** slots, int32_t n, ENode* marker, char cls);
  void clear_marks(int32_t type_mask, uint32_t bits);
  void set_marks(int32_t type_mask, uint32_t bits);
  // x = f(b1..bn) under P: puts f(P1..Pn) in P's place and returns it.
  ENode* distribute_parent();
  // Whether this node is a call of the given entry.
  bool is_call(const FunctionEntry* e) const;
  // Counts from zero: arg(1) is the middle one of three arguments.
  ENode* arg(int i) const;

  struct Attributes {
    int32_t node_count = 0;
    uint32_t marks = 0;
    uint32_t types = 0;
    uint32_t function_flags = 0;
    uint32_t symbol_attributes = 0;
  };
  void collect_attributes(Attributes& out) const;
  int32_t node_count() const;
};

// Has no payload. Besides being a value it can act as a temporary parent, which gives a root a
// place in which it can be replaced.
class VoidENode final : public ENode {
 public:
  VoidENode() = default;
  int32_t type() const override { return NT_VOID; }
  uint32_t hash() const override { return 0; }
  ENode* clone() const override { return new VoidENode; }
  std::string text() const override { return "(void)"; }
  bool same_value(const ENode&) const override { return true; }
  int compare_value(const ENode&) const override { return 0; }
};

class BoolENode final : public ENode {
 public:
  int32_t value;
  explicit BoolENode(int32_t v) : value(v) { marks = MK_SIMPLIFIED; }
  int32_t type() const override { return NT_BOOL; }
  double double_value() const override { return value ? 1.0 : 0.0; }
  // Tests for exactly 1, while double_value() and text() take any nonzero value as true. The value
  // therefore has to be 0 or 1 for equal truth values to hash alike.
  uint32_t hash() const override { return value == 1 ? 0xAAAAAAAAu : 0x55555555u; }
  ENode* clone() const override { return new BoolENode(value); }
  std::string text() const override { return value ? "TRUE" : "FALSE"; }
  bool same_value(const ENode& o) const override;
  int compare_value(const ENode& o) const override;
};

class IntENode final : public ENode {
 public:
  int32_t value;
  explicit IntENode(int32_t v) : value(v) { marks = MK_SIMPLIFIED; }
  int32_t type() const override { return NT_INT; }
  bool is_negative() const override { return value < 0; }
  // Negates in unsigned arithmetic because signed negation of the smallest integer would overflow.
  // 5 becomes -5 as usual, but -2147483648 stays itself and is still negative.
  void negate() override { value = static_cast<int32_t>(0u - static_cast<uint32_t>(value)); }
  RationalPair rational_value() const override { return {value, 1}; }
  double double_value() const override { return value; }
  uint32_t hash() const override;
  ENode* clone() const override { return new IntENode(value); }
  std::string text() const override { return std::to_string(value); }
  bool same_value(const ENode& o) const override;
  int compare_value(const ENode& o) const override;
};

class RationalENode final : public ENode {
 public:
  RationalPair value;
  // Leaves MK_SIMPLIFIED clear, unlike the integer, real and boolean constructors; clone() sets it
  // on the copy.
  explicit RationalENode(RationalPair v) : value(v) {}
  int32_t type() const override { return NT_RATIONAL; }
  // The sign is read from the numerator only and negate() flips only the numerator, so the
  // denominator must never be negative: {1, -2} would pass for positive.
  bool is_negative() const override { return value.num < 0; }
  void negate() override { value.num = static_cast<int32_t>(0u - static_cast<uint32_t>(value.num)); }
  RationalPair rational_value() const override { return value; }
  double double_value() const override;
  uint32_t hash() const override;
  ENode* clone() const override {
    auto* r = new RationalENode(value);
    r->marks = MK_SIMPLIFIED;
    return r;
  }
  std::string text() const override;
  bool same_value(const ENode& o) const override;
  int compare_value(const ENode& o) const override;
};

class RealENode final : public ENode {
 public:
  double value;
  explicit RealENode(double v) : value(v) { marks = MK_SIMPLIFIED; }
  int32_t type() const override { return NT_REAL; }
  // Negative zero and NaN both answer false, since neither compares less than 0.
  bool is_negative() const override { return value < 0; }
  void negate() override { value = -value; }
  double double_value() const override { return value; }
  uint32_t hash() const override;
  ENode* clone() const override { return new RealENode(value); }
  std::string text() const override;
  bool same_value(const ENode& o) const override;
  int compare_value(const ENode& o) const override;
};

class StringENode final : public ENode {
 public:
  common::work_string value;
  explicit StringENode(common::work_string v) : value(std::move(v)) { marks = MK_SIMPLIFIED; }
  int32_t type() const override { return NT_STRING; }
  uint32_t hash() const override;
  ENode* clone() const override { return new StringENode(value); }
  std::string text() const override;
  bool same_value(const ENode& o) const override;
  int compare_value(const ENode& o) const override;
};

class DateENode final : public ENode {
 public:
  DateValue value;
  explicit DateENode(DateValue v) : value(v) { marks = MK_SIMPLIFIED; }
  int32_t type() const override { return NT_DATE; }
  uint32_t hash() const override;
  ENode* clone() const override { return new DateENode(value); }
  std::string text() const override;
  bool same_value(const ENode& o) const override;
  int compare_value(const ENode& o) const override;
};

class SymbolENode final : public ENode {
 public:
  // Points into the symbol table without owning the entry; clones share it, so it must outlive the
  // nodes. Symbols are matched by this address, not by name.
  SymbolEntry* entry;
  int32_t first_index;
  // The default of -1 stands for no second index; EqKeepRule accepts only such symbols on a left
  // side.
  int32_t second_index;
  // hash() returns this value without recomputing it, so writing entry or an index directly would
  // leave it stale. Change the first index through set_first_index().
  uint32_t cached_hash;
  SymbolENode(SymbolEntry* e, int32_t first_idx = 0, int32_t second_idx = -1);
  int32_t type() const override { return NT_SYMBOL; }
  uint32_t hash() const override { return cached_hash; }
  ENode* clone() const override { return new SymbolENode(entry, first_index, second_index); }
  std::string text() const override;
  bool same_value(const ENode& o) const override;
  int compare_value(const ENode& o) const override;
  void set_first_index(int32_t k);
  static uint32_t reference_hash(const SymbolEntry* e, int32_t first_idx, int32_t second_idx);
};

class FunctionENode final : public ENode {
 public:
  FunctionEntry* entry;
  // Packs the derivative orders into four bits per argument, lowest bits first. That leaves room
  // for eight arguments with orders from 0 to 15.
  uint32_t orders;
  explicit FunctionENode(FunctionEntry* e, uint32_t derivative_orders = 0)
      : entry(e), orders(derivative_orders) {}
  int32_t type() const override { return NT_FUNCTION; }
  uint32_t hash() const override;
  // Copies the marks as well, MK_SIMPLIFIED included, though the arguments are left behind.
  // Whoever appends different arguments to the clone has to clear that mark.
  ENode* clone() const override {
    auto* f = new FunctionENode(entry, orders);
    f->marks = marks;
    return f;
  }
  std::string text() const override;
  bool same_value(const ENode& o) const override;
  int compare_value(const ENode& o) const override;
  // With orders 0x21, argument 0 has order 1, argument 1 has order 2 and the rest 0. Arguments
  // from the ninth on report 0, which also keeps the shift below the 32-bit width; i must not be
  // negative.
  int order_of(int i) const { return i < 8 ? static_cast<int>((orders >> (4 * i)) & 0xF) : 0; }
  // Raises the derivative order of argument i by one; false when it does not fit.
  bool raise_order(int i);
};

class WildcardENode final : public ENode {
 public:
  // Serves find_match as an index into its binding array, where a number outside the array makes
  // the match fail.
  int32_t number;
  char cls;
  WildcardENode(int32_t n, char c = 0) : number(n), cls(c) { marks = MK_SIMPLIFIED; }
  int32_t type() const override { return NT_WILDCARD; }
  double stack_value(const double* stack, const double* symbols) const override;
  uint32_t hash() const override;
  ENode* clone() const override { return new WildcardENode(number, cls); }
  std::string text() const override;
  bool same_value(const ENode& o) const override;
  int compare_value(const ENode& o) const override;
};

class ErrorENode final : public ENode {
 public:
  common::work_string value;
  explicit ErrorENode(common::work_string v) : value(std::move(v)) { marks = MK_SIMPLIFIED; }
  // Delegates to the other constructor, so the mark is set in one place.
  explicit ErrorENode(const char* message) : ErrorENode(common::work_string(message)) {}
  int32_t type() const override { return NT_ERROR; }
  uint32_t hash() const override;
  ENode* clone() const override { return new ErrorENode(value); }
  std::string text() const override;
  bool same_value(const ENode& o) const override;
  int compare_value(const ENode& o) const override;
};

// Accepts null and gives null for null or for another node type, so a caller can test the result
// once instead of checking both. The cast is valid because only FunctionENode reports NT_FUNCTION.
inline FunctionENode* as_call(ENode* n) {
  return n && n->type() == NT_FUNCTION ? static_cast<FunctionENode*>(n) : nullptr;
}
inline const FunctionENode* as_call(const ENode* n) {
  return n && n->type() == NT_FUNCTION ? static_cast<const FunctionENode*>(n) : nullptr;
}
inline SymbolENode* as_symbol(ENode* n) {
  return n && n->type() == NT_SYMBOL ? static_cast<SymbolENode*>(n) : nullptr;
}
inline const SymbolENode* as_symbol(const ENode* n) {
  return n && n->type() == NT_SYMBOL ? static_cast<const SymbolENode*>(n) : nullptr;
}

// Stable merge sort of nodes by the canonical order.
void sort_nodes(std::vector<ENode*>& nodes);

// Value of a rational pair as a double; denominator 0 gives +inf, -inf or NA by the sign.
double rational_pair_to_double(RationalPair p);

}  // namespace tabrix::cas
