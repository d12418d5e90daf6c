#pragma once
// Table-driven precedence-climbing parser of expression text. Syntax problems never escape: the
// result is then an error node "syntax error: " + message.
#include <cstdint>

#include "libs/common/workstring/work_string.h"
#include "libs/tabrixcas/engine/enode.h"
#include "libs/tabrixcas/engine/function_table.h"
#include "libs/tabrixcas/engine/lexer.h"
#include "libs/tabrixcas/engine/symbol_table.h"

namespace tabrix::cas {

// Deepest tree the parser builds; deeper text gives a syntax error instead of exhausting the
// stack of the recursive tree operations.
inline constexpr int32_t kParseHeightLimit = 5000;

class ExprParser {
 public:
  explicit ExprParser(const FunctionTable* table) : function_table_(table) {}
  // Parses text against the table (may be null); the result is a root with no references.
  ENode* parse_text(const common::work_string& text, mathsymtable* table);
  ENode* parse(mathsymtable* table, Lexer* lexer);

 private:
  struct Parsed {
    ENode* node;
    int32_t height;
  };
  void advance();
  Parsed parse_expression(int context, int32_t min_priority);
  Parsed parse_primary();
  Parsed parse_name();
  Parsed parse_arguments(ENode* call, int32_t close_code, const char* message);
  int32_t read_index(const char* name);
  bool is_operator(int32_t code) const {
    return token_.kind == TK_OPERATOR && token_.int_value == code;
  }
  bool binds(const FunctionEntry* e, int32_t min_priority) const {
    return e->priority > min_priority || (e->priority == min_priority && e->right_assoc == 1);
  }

  const FunctionTable* function_table_;
  mathsymtable* symbol_table_ = nullptr;
  Lexer* lexer_ = nullptr;
  Token token_;
  StringLexer string_lexer_;
  int32_t nesting_ = 0;
};

}  // namespace tabrix::cas
