#pragma once
// Tokenizer of expression text. Unusable characters become BadChar tokens and the end of the text
// an End token; the parser turns those into messages.
#include <cstdint>
#include <string>

#include "libs/common/workstring/work_string.h"

namespace tabrix::cas {

enum TokenKind : int32_t {
  TK_NONE = 0,
  TK_BOOL = 1,
  TK_INT = 2,
  TK_REAL = 3,
  TK_STRING = 4,
  TK_DATE = 5,
  TK_NAME = 6,
  TK_WILDCARD_CLASS = 7,
  TK_OPERATOR = 8,
  TK_BAD_CHAR = 9,
  TK_END = 10,
};

// Operator codes.
enum OperatorCode : int32_t {
  OP_LPAREN = 1, OP_RPAREN = 2, OP_LBRACE = 3, OP_RBRACE = 4, OP_LBRACKET = 5, OP_RBRACKET = 6,
  OP_SEMICOLON = 7, OP_COMMA = 8, OP_QUESTION = 9, OP_AT = 10, OP_HASH = 11, OP_PLUS = 12,
  OP_MINUS = 13, OP_TIMES = 14, OP_DIVIDE = 15, OP_BACKSLASH = 16, OP_PERCENT = 17,
  OP_QUOTE = 18, OP_BANG = 19, OP_POWER = 20, OP_COLON = 21, OP_TILDE = 22, OP_EQUAL = 23,
  OP_PLUS_EQ = 24, OP_MINUS_EQ = 25, OP_TIMES_EQ = 26, OP_DIVIDE_EQ = 27, OP_INCREMENT = 28,
  OP_DECREMENT = 29, OP_EQEQ = 30, OP_NOTEQ = 31, OP_LT = 32, OP_LE = 33, OP_GT = 34,
  OP_GE = 35, OP_NEQ = 36, OP_ASSIGN = 37, OP_AMP = 38, OP_AMPAMP = 39, OP_BAR = 40,
  OP_BARBAR = 41, OP_AND = 42, OP_OR = 43,
};

// The spelling of an operator code ("" for codes without one).
const char* operator_text(int32_t code);

struct DateValue {
  int32_t year = 0;
  int32_t period = 0;
  int32_t subperiod = -1;
  char marker = ':';
  bool operator==(const DateValue&) const = default;
};

struct Token {
  int32_t kind = TK_NONE;
  int32_t int_value = 0;  // Bool, Int, Operator
  double real_value = 0;  // Real
  char wildcard_class = 0;
  common::work_string text;  // String (shared), Name
  DateValue date;
};

double na_value();

class Lexer {
 public:
  virtual ~Lexer() = default;
  virtual int get_char() = 0;
  Token next_token();
  void restart() { started_ = 0; }

 private:
  void advance();
  Token scan_number();
  int started_ = 0;
  int current_ = 0;
  int lookahead_ = 0;
  std::string scratch_;
};

class StringLexer : public Lexer {
 public:
  StringLexer() = default;
  void set_text(const common::work_string& text) {
    text_ = text;
    position_ = 0;
    restart();
  }
  int get_char() override;

 private:
  common::work_string text_;
  int32_t position_ = 0;
};

// Copies at most 301 characters of a C text into a name buffer of 302 bytes.
void name_from_text(char* buffer, const char* text);

}  // namespace tabrix::cas
