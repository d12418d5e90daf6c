#pragma once
// StatementParser: reads the tokens of one statement from a MyScan and builds its node tree.
//
// Grammar (a line is one statement followed by the end of the statement and of the input):
//   stmt       : (empty) | CALL NAME | CALL NAME ( args ) | WHILE expr | IF expr THEN
//              | FOR NAME = expr TO expr [STEP expr] | FOR STRING STRING | ELSE | ENDIF | NEXT
//              | DISPLAY expr | MATPROC ( args ) | assignment
//   assignment : target [= expr | ( expr ) = expr | ( expr , expr ) = expr]
//   target     : NAME | DECLTYPE NAME | DECLTYPE ( expr ) NAME | DECLTYPE ( expr , expr ) NAME
//   expr       : expr op expr | NOT expr | + expr | - expr | expr ( expr [, expr] ) | ( expr )
//              | NAME | NUMBER | STRING | SMEMBER | MMEMBER | FUNC0 | FUNC ( args )
//              | NAME . MMEMBER | NAME . SMEMBER [( expr )] | NAME . NAME ( expr )
//              | NAME . FMEMBER ( expr , expr )
// From tightest to loosest: an element reference "(" after an expression; the prefix NOT, +
// and -, which take only the next operand with its element references (-x^2 is (-x)^2); ^;
// * and /; + and -; the comparisons; AND; OR. Every binary operator groups from the left.
//
// The parse keeps the depth that a table-driven LR parser's state stack would reach and fails,
// as that parser does, when it would pass stackSize states (146 parentheses nested in a display
// statement parse; 147 do not).
#include <cstdint>
#include <memory>

#include "lang/command/node.h"
#include "lang/command/token_types.h"

class MyScan;

class StatementParser {
public:
  static constexpr int kDefaultStackSize = 150;

  explicit StatementParser(int stackSize = kDefaultStackSize) : stackSize_(stackSize) {}

  // 0 when the statement was accepted (its tree is then ready for TakeResult), 1 when not: a
  // syntax error or a too deep statement (error 14 through the scanner unless an error is
  // pending), out of memory (error 4) or no scanner (error 500). An error raised while
  // scanning leaves the tree incomplete even when the statement is accepted: callers test the
  // pending error first.
  int Parse(MyScan* scanner);
  std::unique_ptr<Node> TakeResult() { return std::move(result_); }
  // Syntax errors reported by the last parse.
  int ErrorCount() const { return errorCount_; }

private:
  struct Stop {};

  int Peek();
  TokenValue Shift();
  TokenValue Expect(int token);
  void Push();
  void Reduce(int symbols);
  [[noreturn]] void SyntaxError();

  std::unique_ptr<Node> ParseStatement();
  std::unique_ptr<Node> ParseAssignment();
  std::unique_ptr<Node> ParseArguments();
  // word ( arguments ): a node of the word's code with the arguments attached.
  std::unique_ptr<Node> ParseCall();
  // "(" one expression, or two separated by a comma, ")"; second stays empty for one.
  void ParseOneOrTwo(std::unique_ptr<Node>& first, std::unique_ptr<Node>& second);
  std::unique_ptr<Node> ParseBinary(int minLevel);
  std::unique_ptr<Node> ParsePrefix();
  std::unique_ptr<Node> ParsePostfix();
  std::unique_ptr<Node> ParsePrimary();
  std::unique_ptr<Node> ParseMember(SymbolRecord* object);

  int stackSize_;
  int depth_ = 0;
  MyScan* scanner_ = nullptr;
  int lookahead_ = -1;
  TokenValue lookaheadValue_;
  int errorCount_ = 0;
  std::unique_ptr<Node> result_;
};
