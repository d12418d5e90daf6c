/*
 * Builds the node tree of one statement by recursive descent over a single token of lookahead,
 * while depth_ imitates the state stack of an LR parser. Peek fetches a token when one is needed,
 * Shift consumes it and adds a symbol to the depth, and a grammar rule closes with Reduce over the
 * number of symbols it matched, so that it counts as one symbol for its caller. Changing a rule
 * therefore means changing its Reduce count too. Failures travel up as a Stop exception, which
 * Parse catches, and the unique_ptr locals free the partial tree on the way.
 */
#include "lang/command/statement_parser.h"

#include <new>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/name_environment.h"
#include "lang/command/scanner.h"
#include "lang/command/symbol_table.h"

namespace {


// Binding level of a binary operator token, 0 for any other token.
int binary_level(int token) {
  switch (token) {
    case kTokOr: return 1;
    case kTokAnd: return 2;
    // "=" can be a comparison here because ParseAssignment consumes the assignment sign itself: x
    // = y = 3 stores the result of comparing y with 3.
    case kTokEquals: case kTokEqEq: case kTokNE: case kTokLT: case kTokLE: case kTokGT: case kTokGE: return 3;
    case kTokPlus: case kTokMinus: return 4;
    case kTokStar: case kTokSlash: return 5;
    case kTokCaret: return 6;
    default: return 0;
  }
}

}  // namespace

int StatementParser::Parse(MyScan* scanner) {
  result_.reset();
  if (!scanner) {
    SetError(kErrInternal);
    return 1;
  }
  scanner_ = scanner;
  lookahead_ = -1;
  depth_ = 0;
  errorCount_ = 0;
  try {
    Push();  // the start state
    std::unique_ptr<Node> statement = ParseStatement();
    Expect(kTokEol);
    // The depth is 3 here (start state, statement, end of line) and drops to 2.
    Reduce(2);
    if (Peek() != kTokEnd) SyntaxError();
    result_ = std::move(statement);
    return 0;
  } catch (const Stop&) {
    return 1;
  } catch (const std::bad_alloc&) {
    SetError(kErrOutOfMemory);
    scanner_->Error();
    return 1;
  }
}

int StatementParser::Peek() {
  if (lookahead_ < 0) {
    const int token = scanner_->NextToken();
    if (token == kLexFatal) throw Stop{};
    // Negative tokens must be mapped, because a negative lookahead_ means that no token has been
    // fetched.
    lookahead_ = token < 0 ? kTokEnd : token;
    lookaheadValue_ = scanner_->Value();
  }
  return lookahead_;
}

// The value is returned by copy, so it survives the next Peek, which overwrites lookaheadValue_.
// The following token is not scanned yet.
TokenValue StatementParser::Shift() {
  Peek();
  lookahead_ = -1;
  Push();
  return lookaheadValue_;
}

TokenValue StatementParser::Expect(int token) {
  if (Peek() != token) SyntaxError();
  return Shift();
}

void StatementParser::Push() {
  // With the default 150, a display of 146 nested parentheses reaches 1 + 1 + 146 + 1 = 149 with
  // its innermost expression, and the first ")" makes 150. One more parenthesis needs 151 and
  // stops. Nested constructs keep their symbols counted, so this limit also bounds the recursion
  // of the parse methods.
  if (++depth_ > stackSize_) {
    scanner_->Error();  // "Parser stack overflow"
    throw Stop{};
  }
}

// The matched symbols are replaced by one. An empty rule, Reduce(0), thus deepens the stack and
// can itself hit the limit.
void StatementParser::Reduce(int symbols) {
  depth_ -= symbols;
  Push();
}

void StatementParser::SyntaxError() {
  ++errorCount_;
  scanner_->Error();
  throw Stop{};
}

std::unique_ptr<Node> StatementParser::ParseStatement() {
  switch (Peek()) {
    // The end of line is only peeked at, since Parse consumes it after every statement.
    case kTokEol:
      Reduce(0);
      return make_node(kNodeEmpty);
    case kTokCall: {
      const TokenValue call = Shift();
      const TokenValue name = Expect(kTokName);
      if (Peek() != kTokLParen) {
        Reduce(2);
        return make_leaf(call.integer, name.symbol, 0, 0);
      }
      Shift();
      std::unique_ptr<Node> args = ParseArguments();
      Expect(kTokRParen);
      Reduce(5);
      std::unique_ptr<Node> node = make_leaf(call.integer, name.symbol, 0, 0);
      attach_arguments(*node, std::move(args));
      return node;
    }
    case kTokWhile: {
      const TokenValue word = Shift();
      std::unique_ptr<Node> condition = ParseBinary(1);
      Reduce(2);
      return make_node(word.integer, std::move(condition));
    }
    case kTokIf: {
      const TokenValue word = Shift();
      std::unique_ptr<Node> condition = ParseBinary(1);
      Expect(kTokThen);
      Reduce(3);
      return make_node(word.integer, std::move(condition));
    }
    case kTokFor: {
      const TokenValue word = Shift();
      if (Peek() == kTokString) {
        const TokenValue vars = Shift();
        const TokenValue values = Expect(kTokString);
        Reduce(3);
        return make_node(word.integer, make_leaf(kNodeString, vars.symbol, 0, 0),
                         make_leaf(kNodeString, values.symbol, 0, 0));
      }
      const TokenValue var = Expect(kTokName);
      Reduce(1);
      // Shift reads nothing ahead, so the counter is marked as having a value before "=" and the
      // loop bounds are scanned.
      if (var.symbol) var.symbol->flags |= kSymbolHasValue;
      std::unique_ptr<Node> loopVar = make_leaf(kNodeName, var.symbol, 0, 0);
      Expect(kTokEquals);
      std::unique_ptr<Node> start = ParseBinary(1);
      Expect(kTokTo);
      std::unique_ptr<Node> end = ParseBinary(1);
      std::unique_ptr<Node> step;
      if (Peek() == kTokStep) {
        Shift();
        step = ParseBinary(1);
        Reduce(2);
      } else {
        // An absent STEP still counts as one symbol, which lets the Reduce(7) below serve both
        // forms: FOR, variable, "=", start, TO, end, step. The step child stays null.
        Reduce(0);
      }
      Reduce(7);
      return make_node(word.integer, std::move(loopVar), std::move(start), std::move(end), std::move(step));
    }
    case kTokBlockWord: {
      const TokenValue word = Shift();
      Reduce(1);
      return make_node(word.integer);
    }
    case kTokDisplay: {
      const TokenValue word = Shift();
      std::unique_ptr<Node> value = ParseBinary(1);
      Reduce(2);
      return make_node(word.integer, std::move(value));
    }
    case kTokMatProc:
      return ParseCall();
    case kTokDeclType:
    case kTokName:
      return ParseAssignment();
    default:
      SyntaxError();
  }
}

std::unique_ptr<Node> StatementParser::ParseAssignment() {
  std::unique_ptr<Node> target;
  if (Peek() == kTokDeclType) {
    const TokenValue type = Shift();
    if (Peek() == kTokLParen) {
      std::unique_ptr<Node> rows, columns;
      ParseOneOrTwo(rows, columns);
      const TokenValue name = Expect(kTokName);
      // DECLTYPE ( rows , columns ) NAME is 7 symbols; without the comma and columns it is 5.
      Reduce(columns ? 7 : 5);
      target = make_node(kNodeSizing, make_leaf(kNodeName, name.symbol, 1, type.integer), std::move(rows),
                         std::move(columns));
    } else {
      const TokenValue name = Expect(kTokName);
      Reduce(2);
      target = make_leaf(kNodeName, name.symbol, 1, type.integer);
    }
  } else {
    const TokenValue name = Expect(kTokName);
    Reduce(1);
    target = make_leaf(kNodeName, name.symbol, 1, 0);
  }

  if (Peek() == kTokEquals) {
    Shift();
    std::unique_ptr<Node> value = ParseBinary(1);
    Reduce(3);
    return make_node(kNodeAssign, std::move(target), std::move(value));
  }
  // Indices after a target must be followed by "=", so x(1) alone is a syntax error although x
  // alone is accepted.
  if (Peek() == kTokLParen) {
    std::unique_ptr<Node> first, second;
    ParseOneOrTwo(first, second);
    Expect(kTokEquals);
    std::unique_ptr<Node> value = ParseBinary(1);
    Reduce(second ? 8 : 6);
    // The value comes before the indices.
    return make_node(kNodeAssign, std::move(target), std::move(value), std::move(first), std::move(second));
  }
  // Without a value no assign node is made: the statement is the bare target, a name leaf or a
  // sizing node.
  Reduce(1);
  return target;
}

// The caller must have peeked "(", because the first Shift takes whatever token is next. No Reduce
// is done here: 3 or 5 symbols stay on the stack, and the caller includes them in its own count.
void StatementParser::ParseOneOrTwo(std::unique_ptr<Node>& first, std::unique_ptr<Node>& second) {
  Shift();
  first = ParseBinary(1);
  if (Peek() == kTokComma) {
    Shift();
    second = ParseBinary(1);
  }
  Expect(kTokRParen);
}

std::unique_ptr<Node> StatementParser::ParseCall() {
  const TokenValue word = Shift();
  Expect(kTokLParen);
  std::unique_ptr<Node> args = ParseArguments();
  Expect(kTokRParen);
  Reduce(4);
  std::unique_ptr<Node> node = make_node(word.integer);
  attach_arguments(*node, std::move(args));
  return node;
}

// At least one argument is required. A single one is returned bare, and more are linked to the
// left: a, b, c becomes link(link(a, b), c).
std::unique_ptr<Node> StatementParser::ParseArguments() {
  std::unique_ptr<Node> list = ParseBinary(1);
  Reduce(1);
  while (Peek() == kTokComma) {
    Shift();
    std::unique_ptr<Node> next = ParseBinary(1);
    Reduce(3);
    list = make_node(kNodeArgumentLink, std::move(list), std::move(next));
  }
  return list;
}

// Precedence climbing: operators below minLevel are left for the caller. Asking for level + 1 on
// the right gives left grouping: in 8 - 3 - 2 the right side of the first minus stops at the
// second, giving (8 - 3) - 2. In 1 + 2 * 3 the star has level 5, so the right side of the plus
// takes it.
std::unique_ptr<Node> StatementParser::ParseBinary(int minLevel) {
  std::unique_ptr<Node> left = ParsePrefix();
  for (;;) {
    const int token = Peek();
    const int level = binary_level(token);
    if (!level || level < minLevel) return left;
    const TokenValue op = Shift();
    std::unique_ptr<Node> right = ParseBinary(level + 1);
    Reduce(3);
    const int32_t kind = token == kTokEquals ? kNodeEQ : op.integer;
    left = make_node(kind, std::move(left), std::move(right));
  }
}

// The operand is another prefix expression, never a binary one, so NOT a = b compares NOT a with
// b. A unary plus leaves no node.
std::unique_ptr<Node> StatementParser::ParsePrefix() {
  const int token = Peek();
  if (token != kTokNot && token != kTokPlus && token != kTokMinus) return ParsePostfix();
  Shift();
  std::unique_ptr<Node> operand = ParsePrefix();
  Reduce(2);
  if (token == kTokPlus) return operand;
  return make_node(token == kTokNot ? kNodeNot : kNodeNegate, std::move(operand));
}

std::unique_ptr<Node> StatementParser::ParsePostfix() {
  std::unique_ptr<Node> expr = ParsePrimary();
  // Repeated parentheses nest: x(1)(2) is an element of the element x(1).
  while (Peek() == kTokLParen) {
    std::unique_ptr<Node> first, second;
    ParseOneOrTwo(first, second);
    Reduce(second ? 6 : 4);
    expr = make_node(kNodeElementRef, std::move(expr), std::move(first), std::move(second));
  }
  return expr;
}

std::unique_ptr<Node> StatementParser::ParsePrimary() {
  switch (Peek()) {
    case kTokNumber: {
      const TokenValue v = Shift();
      Reduce(1);
      return make_number_node(v.number);
    }
    case kTokString:
    case kTokSMember:
    case kTokMMember: {
      // The token number doubles as the node kind, and is saved because Shift clears the
      // lookahead.
      const int token = Peek();
      const TokenValue v = Shift();
      Reduce(1);
      return make_leaf(token, v.symbol, 0, 0);
    }
    case kTokName: {
      const TokenValue v = Shift();
      if (Peek() == kTokDot) {
        Shift();
        return ParseMember(v.symbol);
      }
      Reduce(1);
      return make_leaf(kNodeName, v.symbol, 0, 0);
    }
    case kTokLParen: {
      Shift();
      std::unique_ptr<Node> inner = ParseBinary(1);
      Expect(kTokRParen);
      Reduce(3);
      return inner;
    }
    case kTokFunc0: {
      const TokenValue v = Shift();
      Reduce(1);
      return make_node(v.integer);
    }
    case kTokFunc:
      return ParseCall();
    default:
      SyntaxError();
  }
}

// After "NAME ." (two symbols on the stack).
std::unique_ptr<Node> StatementParser::ParseMember(SymbolRecord* object) {
  switch (Peek()) {
    case kTokFMember: {
      const TokenValue member = Shift();
      Expect(kTokLParen);
      std::unique_ptr<Node> a = ParseBinary(1);
      Expect(kTokComma);
      std::unique_ptr<Node> b = ParseBinary(1);
      Expect(kTokRParen);
      Reduce(8);
      return make_member_node(kNodeFunctionMember, member.symbol, make_leaf(kNodeName, object, 0, 0), std::move(a),
                              std::move(b));
    }
    // A "(" after a matrix member is left to ParsePostfix, which wraps the member in an element
    // reference.
    case kTokMMember: {
      const TokenValue member = Shift();
      Reduce(3);
      return make_member_node(kNodeMatrixMember, member.symbol, make_leaf(kNodeName, object, 0, 0));
    }
    case kTokName: {
      const TokenValue member = Shift();
      Expect(kTokLParen);
      std::unique_ptr<Node> index = ParseBinary(1);
      Expect(kTokRParen);
      Reduce(6);
      return make_member_node(kNodeScalarMember, member.symbol, make_leaf(kNodeName, object, 0, 0),
                              std::move(index));
    }
    // Here a "(" belongs to the member as its index. With or without it the index part counts as
    // one symbol, hence Reduce(4) for both.
    case kTokSMember: {
      const TokenValue member = Shift();
      std::unique_ptr<Node> index;
      if (Peek() == kTokLParen) {
        Shift();
        index = ParseBinary(1);
        Expect(kTokRParen);
        Reduce(3);
      } else {
        Reduce(0);
      }
      Reduce(4);
      return make_member_node(kNodeScalarMember, member.symbol, make_leaf(kNodeName, object, 0, 0),
                              std::move(index));
    }
    default:
      SyntaxError();
  }
}
