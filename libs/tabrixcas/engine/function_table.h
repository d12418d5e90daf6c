#pragma once
// The process-wide table of built-in functions and operators: how each name parses and prints,
// how the rewrite engine treats its calls, and the rules tried on them.
#include <cstdint>
#include <string>
#include <vector>

namespace tabrix::cas {

class Rule;
struct FunctionEntry;

// Operator kinds.
inline constexpr int32_t FK_FUNCTION = 0;
inline constexpr int32_t FK_INFIX = 1;
inline constexpr int32_t FK_PREFIX = 2;
inline constexpr int32_t FK_POSTFIX = 3;
inline constexpr int32_t FK_BRACKET = 4;

// Entry flags.
inline constexpr uint32_t FF_SORT_ARGS = 0x1;
inline constexpr uint32_t FF_FLATTEN = 0x2;
inline constexpr uint32_t FF_UNWRAP_SINGLE = 0x4;
inline constexpr uint32_t FF_ORDER_FROM_LAST = 0x10;
inline constexpr uint32_t FF_ORDER_BY_OPERAND = 0x20;
inline constexpr uint32_t FF_OBS_DEPENDENT = 0x40;
inline constexpr uint32_t FF_RANDOM = 0x80;
inline constexpr uint32_t FF_TIME_SERIES = 0x100;
inline constexpr uint32_t FF_AGGREGATE = 0x200;

// Rule sets.
inline constexpr uint32_t RS_SIMPLIFY = 0x1;
inline constexpr uint32_t RS_CANONICAL = 0x2;
inline constexpr uint32_t RS_DISPLAY = 0x4;
inline constexpr uint32_t RS_NUMERIC = 0x10000;
inline constexpr uint32_t RS_EXPAND = 0x20000;
inline constexpr uint32_t RS_FACTOR = 0x40000;
inline constexpr uint32_t RS_LAGS = 0x80000;

// Numeric callback of the stack evaluation: combines n values starting at slot in place and
// returns how far the stack top moves relative to that slot.
using NumericCallback = int (*)(double* slot, int n, const FunctionEntry* entry);

struct FunctionSignature {
  uint64_t opcode;
  std::string types;
};

struct FunctionEntry {
  FunctionEntry* chain = nullptr;
  std::string name;
  uint32_t hash = 0;
  FunctionEntry* alias_of = nullptr;
  uint32_t flags = 0;
  uint32_t arg_rules = 0;
  int32_t kind = FK_FUNCTION;
  int32_t token = 0;
  int32_t close_token = 0;
  int32_t priority = 999;
  int32_t right_assoc = 0;
  Rule* rules = nullptr;
  std::vector<FunctionSignature> signatures;
  NumericCallback callback = nullptr;

  ~FunctionEntry();
  void add_rule(Rule* rule);
  void add_signature(const char* types, uint64_t opcode);
  // Opcode of the signature whose count digit and argument letters match; 0 when none.
  uint64_t find_signature(const char* types) const;
};

class FunctionTable {
 public:
  static constexpr int kOperatorTokens = 44;
  FunctionTable();
  ~FunctionTable();
  FunctionTable(const FunctionTable&) = delete;
  FunctionTable& operator=(const FunctionTable&) = delete;

  FunctionEntry* add(const char* name, uint32_t flags = 0, uint32_t arg_rules = 0,
                     int32_t kind = FK_FUNCTION, int32_t token = 0, int32_t close_token = 0,
                     int32_t priority = 999, int32_t right_assoc = 0);
  FunctionEntry* add_alias(const char* name, FunctionEntry* target);
  // The entry of a name (caseless), following an alias once; null when absent.
  FunctionEntry* find(const char* name) const;
  FunctionEntry* find_exact(const char* name) const;  // without following aliases
  FunctionEntry* operator_at(int32_t kind, int32_t token) const;

  int32_t count() const { return count_; }
  int32_t alias_count() const;

 private:
  FunctionEntry* insert(const char* name, bool* inserted);
  FunctionEntry** buckets_;
  int32_t bucket_count_;
  int32_t count_ = 0;
  FunctionEntry* operators_[4][kOperatorTokens] = {};
};

// Fills a table with the built-in names, flags and operator forms (no rules).
void populate_function_table(FunctionTable& table);

}  // namespace tabrix::cas
