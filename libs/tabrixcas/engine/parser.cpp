/*
 * Text becomes a tree by recursive descent over a single lookahead token, token_, which each parse
 * function finds on its first token and leaves just past its last. parse_expression handles
 * operators by priority and calls parse_primary for operands, which in turn goes back to
 * parse_expression for anything in brackets. Errors are thrown by raise from any depth and turned
 * into an error node in parse. The lookahead, lexer, symbol table and nesting count are members
 * reset by parse, so one parser object can run one parse at a time.
 */
#include "libs/tabrixcas/engine/parser.h"

#include <algorithm>
#include <memory>
#include <string>

namespace tabrix::cas {

namespace {

struct parse_exception {
  common::work_string message;
};

// Being noreturn, it can end a branch of a value-returning function without a return statement, as
// parse_primary does.
[[noreturn]] void raise(const std::string& message) {
  throw parse_exception{common::work_string(message)};
}

// Owns a partial tree while parsing: disposed unless released.
struct NodeDisposer {
  void operator()(ENode* n) const {
    if (n) n->dispose();
  }
};
using Owned = std::unique_ptr<ENode, NodeDisposer>;

// Two levels per bracket: about a thousand nested brackets.
constexpr int32_t kNestingLimit = 2200;

// Limits the recursion of the parser itself. If the constructor throws, the destructor doesn't run
// and the count stays one too high, but the parse is over by then and parse starts the next one
// from 0.
struct NestingGuard {
  explicit NestingGuard(int32_t& n) : level(n) {
    if (++level > kNestingLimit) raise("expression is nested too deeply");
  }
  ~NestingGuard() { --level; }
  int32_t& level;
};

// Tree height needs its own check because the operator loops add levels without recursion:
// a+b+c+... grows one level per operator while the nesting count stays flat.
void check_height(int32_t h) {
  if (h > kParseHeightLimit) raise("expression is nested too deeply");
}

}  // namespace

void ExprParser::advance() { token_ = lexer_->next_token(); }

ENode* ExprParser::parse_text(const common::work_string& text, mathsymtable* table) {
  string_lexer_.set_text(text);
  return parse(table, &string_lexer_);
}

ENode* ExprParser::parse(mathsymtable* table, Lexer* lexer) {
  symbol_table_ = table;
  lexer_ = lexer;
  nesting_ = 0;
  try {
    // Loads the first lookahead token, which parse_expression expects to be there.
    advance();
    Owned result(parse_expression(0, 0).node);
    // A complete expression followed by anything else, as in "a b", ends up here, and result
    // disposes of the tree already built.
    if (token_.kind != TK_END) raise("missing operator between parts of expression");
    advance();
    return result.release();
  } catch (parse_exception& e) {
    return new ErrorENode(common::work_string_concat_cs("syntax error: ", e.message));
  }
}

// Reads an operand with its prefix or postfix operators, then climbs through infix operators as
// long as they bind at min_priority. A context of 1 marks the right operand of an infix operator;
// the other values make no difference here.
ExprParser::Parsed ExprParser::parse_expression(int context, int32_t min_priority) {
  NestingGuard guard(nesting_);
  Owned left;
  int32_t height = 0;
  const FunctionEntry* prefix =
      token_.kind == TK_OPERATOR ? function_table_->operator_at(FK_PREFIX, token_.int_value)
                                 : nullptr;
  // Right after an infix operator a prefix operator is accepted whatever its priority. Otherwise a
  // minus following a stronger operator, as in a^-b, would fail in parse_primary.
  if (prefix && (context == 1 || binds(prefix, min_priority))) {
    advance();
    Parsed operand = parse_expression(2, prefix->priority);
    left.reset(new FunctionENode(const_cast<FunctionEntry*>(prefix)));
    left->append_child(operand.node);
    height = operand.height + 1;
  } else {
    Parsed p = parse_primary();
    left.reset(p.node);
    height = p.height;
  }
  check_height(height);
  while (token_.kind == TK_OPERATOR) {
    const FunctionEntry* post = function_table_->operator_at(FK_POSTFIX, token_.int_value);
    if (!post || !binds(post, min_priority)) break;
    advance();
    Owned call(new FunctionENode(const_cast<FunctionEntry*>(post)));
    call->append_child(left.release());
    if (post->close_token) {
      // Postfix operators with a closing token hold a second operand, which becomes the second
      // child. With heights 2 on the left and 3 inside, the maximum 3 is raised to 4 for the new
      // call.
      Parsed inner = parse_expression(3, post->priority);
      call->append_child(inner.node);
      height = std::max(height, inner.height);
      if (!is_operator(post->close_token))
        raise(std::string("unable to find '") + operator_text(post->close_token) +
              "' to end '" + operator_text(post->token) + "'");
      advance();
    }
    left = std::move(call);
    check_height(++height);
  }
  while (token_.kind == TK_OPERATOR) {
    const FunctionEntry* infix = function_table_->operator_at(FK_INFIX, token_.int_value);
    if (!infix || !binds(infix, min_priority)) break;
    advance();
    // Passing the operator's own priority decides the grouping. In a-b-c the right operand of the
    // first minus stops at the second, which has equal priority and isn't right associative, so
    // the loop builds (a-b)-c. A right-associative operator would be taken into the right operand
    // instead.
    Parsed right = parse_expression(1, infix->priority);
    Owned call(new FunctionENode(const_cast<FunctionEntry*>(infix)));
    // left is handed over after the right operand has been parsed, so that an error there still
    // frees it.
    call->append_child(left.release());
    call->append_child(right.node);
    left = std::move(call);
    height = std::max(height, right.height) + 1;
    check_height(height);
  }
  return {left.release(), height};
}

// Expects the opening token to be consumed already. The caller keeps ownership of call throughout,
// so on an error the arguments attached so far are freed along with it. An empty list is accepted
// and gives height 1.
ExprParser::Parsed ExprParser::parse_arguments(ENode* call, int32_t close_code,
                                               const char* message) {
  int32_t height = 0;
  if (!is_operator(close_code)) {
    for (;;) {
      Parsed a = parse_expression(0, 0);
      call->append_child(a.node);
      height = std::max(height, a.height);
      if (token_.kind != TK_OPERATOR) raise(message);
      if (token_.int_value == OP_COMMA) {
        advance();
        continue;
      }
      if (token_.int_value != close_code) raise(message);
      break;
    }
  }
  advance();
  return {call, height + 1};
}

ExprParser::Parsed ExprParser::parse_primary() {
  NestingGuard guard(nesting_);
  switch (token_.kind) {
    case TK_BOOL: {
      ENode* n = new BoolENode(token_.int_value);
      advance();
      return {n, 0};
    }
    case TK_INT: {
      // The value has to be read before advance, which overwrites token_.
      ENode* n = new IntENode(token_.int_value);
      advance();
      return {n, 0};
    }
    case TK_REAL: {
      ENode* n = new RealENode(token_.real_value);
      advance();
      return {n, 0};
    }
    case TK_STRING: {
      ENode* n = new StringENode(token_.text);
      advance();
      return {n, 0};
    }
    case TK_DATE: {
      ENode* n = new DateENode(token_.date);
      advance();
      return {n, 0};
    }
    case TK_WILDCARD_CLASS: {
      // A wildcard spans two tokens, so its class is saved before the number is fetched.
      char cls = token_.wildcard_class;
      advance();
      if (token_.kind != TK_INT) raise("bad wildcard");
      ENode* n = new WildcardENode(token_.int_value, cls);
      advance();
      return {n, 0};
    }
    case TK_NAME:
      return parse_name();
    case TK_OPERATOR: {
      if (token_.int_value == OP_LPAREN) {
        advance();
        Parsed inner = parse_expression(0, 0);
        Owned guard_inner(inner.node);
        if (!is_operator(OP_RPAREN)) raise("mismatched parentheses");
        advance();
        // Parentheses leave no node behind; they affect just the shape of the tree.
        return {guard_inner.release(), inner.height};
      }
      const FunctionEntry* bracket = function_table_->operator_at(FK_BRACKET, token_.int_value);
      if (bracket) {
        Owned call(new FunctionENode(const_cast<FunctionEntry*>(bracket)));
        advance();
        Parsed p = parse_arguments(call.get(), bracket->close_token, "missing punctuation");
        // p.node is the same node as call, so ownership passes to the caller at this point, once
        // nothing can throw any more.
        call.release();
        return p;
      }
      raise("unexpected character");
    }
    case TK_END:
      raise("expression ends unexpectedly");
    default:
      raise("unexpected character");
  }
}

// Any run of signs is allowed before the number: "--2" gives 2 and "-+1" gives -1.
int32_t ExprParser::read_index(const char* name) {
  bool negative = false;
  while (token_.kind == TK_OPERATOR &&
         (token_.int_value == OP_PLUS || token_.int_value == OP_MINUS)) {
    if (token_.int_value == OP_MINUS) negative = !negative;
    advance();
  }
  if (token_.kind != TK_INT)
    raise(std::string("unrecognized function '") + name + "' or non-integer index");
  int32_t v = token_.int_value;
  advance();
  // Negating in unsigned arithmetic avoids signed overflow for INT32_MIN.
  return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}

ExprParser::Parsed ExprParser::parse_name() {
  std::string name = token_.text.str();
  // Functions are looked up first, so a symbol with the same name as a function can't be reached
  // from text.
  if (FunctionEntry* fe = function_table_->find(name.c_str())) {
    Owned call(new FunctionENode(fe));
    advance();
    int orders_given = 0;
    uint32_t orders = 0;
    if (is_operator(OP_LBRACKET)) {
      advance();
      if (!is_operator(OP_RBRACKET)) {
        for (;;) {
          if (token_.kind != TK_INT) raise("non-integer derivative");
          // Orders live in 4-bit fields for the first eight arguments.
          int32_t order = token_.int_value;
          // An order up to 15 fits its 4-bit field; from the ninth argument on there is no field,
          // so just 0 is accepted. f[2,1](x,y) gives 2 | 1 << 4 = 18.
          if (order < 0 || order > 15 || (orders_given >= 8 && order != 0))
            raise("derivative order out of range");
          if (orders_given < 8) orders |= static_cast<uint32_t>(order) << (4 * orders_given);
          ++orders_given;
          advance();
          if (token_.kind != TK_OPERATOR) raise("']' not found at end of derivative");
          if (token_.int_value == OP_COMMA) {
            advance();
            if (token_.kind != TK_INT) raise("non-integer derivative");
            continue;
          }
          if (token_.int_value != OP_RBRACKET) raise("']' not found at end of derivative");
          break;
        }
      }
      advance();
    }
    static_cast<FunctionENode*>(call.get())->orders = orders;
    int32_t height = 0;
    if (is_operator(OP_LPAREN)) {
      advance();
      height = parse_arguments(call.get(), OP_RPAREN, "')' not found after function arguments")
                   .height;
    }
    // A single order is accepted with any number of arguments; two or more have to match the
    // argument count.
    if (orders_given >= 2 && orders_given != call->count)
      raise("function derivatives and arguments do not match");
    return {call.release(), height};
  }
  // Without a symbol table every name that isn't a function is an error.
  SymbolEntry* entry = symbol_table_ ? symtable_resolve(symbol_table_, name.c_str()) : nullptr;
  if (!entry) raise("unrecognized identifier '" + name + "'");
  int32_t code = entry->type_code;
  int min_idx = 0, max_idx = 0;
  bool positive = false;
  // The type code sets how many indices a symbol must and may carry, and whether they have to
  // start from 1.
  switch (code) {
    case 35: break;
    case 42: case 43: min_idx = max_idx = 1; positive = true; break;
    case 40: case 41: min_idx = max_idx = 2; positive = true; break;
    case 44: max_idx = 1; break;
    case 1: case 15: case 38: case kTypeUnknown: max_idx = 2; break;
    default:
      raise(std::string("object '") + entry->name + "' is of a type not allowed in expressions");
  }
  advance();
  int given = 0;
  // These defaults stand for a symbol without indices: x gives (0, -1), x(-1) gives (-1, -1) and
  // m(2,3) gives (2, 3).
  int32_t first_idx = 0, second_idx = -1;
  if (is_operator(OP_LPAREN)) {
    advance();
    first_idx = read_index(name.c_str());
    given = 1;
    if (is_operator(OP_COMMA)) {
      advance();
      second_idx = read_index(name.c_str());
      given = 2;
      // -1 is the marker for a missing second index, so a negative one can't be stored. Zero gets
      // past this check and is refused below for the types that need positive indices.
      if (second_idx < 0) raise("matrix index is non-positive");
    }
    if (!is_operator(OP_RPAREN)) raise("')' not found after index");
    advance();
  }
  bool ok = given >= min_idx && given <= max_idx;
  if (ok && positive) ok = first_idx > 0 && (given < 2 || second_idx > 0);
  if (!ok) raise("'" + name + "' has illegal indices for object type");
  return {new SymbolENode(entry, first_idx, second_idx), 0};
}

}  // namespace tabrix::cas
