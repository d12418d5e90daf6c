/*
 * Turns scanner tokens and parsed node trees into short one-line texts, so that a test can compare
 * a whole statement with one string. Both entry points load the text into the fixture's shared
 * scanner and reset it before reading, so one call does not continue the previous one. One path
 * then pulls tokens until the end or a fatal token; the other hands the scanner to the parser and
 * walks the tree recursively.
 */
#include "lang/command/tests/language_fixture.h"

#include <cmath>
#include <cstdio>

#include "platform/tabrixcommon/na.h"

namespace {

// NA is tested before formatting, so it prints as a fixed word. Fifteen significant digits hide
// binary rounding: 0.1 prints as 0.1, not 0.1000000000000000055.
std::string number_text(double v) {
  if (IsNA(v)) return "NA";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

// Literals are quoted so that the text "x" and the name x render differently.
std::string symbol_text(const SymbolRecord* s) {
  if (!s) return "<null>";
  if (s->symbolClass == kSymStringLiteral) return "\"" + s->LiteralText().str() + "\"";
  return s->name.str();
}

}  // namespace

std::string token_text(int token, const TokenValue& v) {
  switch (token) {
    case kTokEnd: return "END";
    case kTokNumber: return "NUM(" + number_text(v.number) + ")";
    case kTokString: return "STR(" + (v.symbol ? v.symbol->LiteralText().str() : "<null>") + ")";
    case kTokName: return "NAME(" + symbol_text(v.symbol) + ")";
    case kTokSMember: return "SMEMBER(" + symbol_text(v.symbol) + ")";
    case kTokMMember: return "MMEMBER(" + symbol_text(v.symbol) + ")";
    case kTokFMember: return "FMEMBER(" + symbol_text(v.symbol) + ")";
    case kTokDeclType: return "DECL(" + std::to_string(v.integer) + ")";
    case kTokMatProc: return "PROC(" + std::to_string(v.integer) + ")";
    case kTokBlockWord: return "BLOCK(" + std::to_string(v.integer) + ")";
    case kTokFunc: return "FUNC(" + std::to_string(v.integer) + ")";
    case kTokFunc0: return "FUNC0(" + std::to_string(v.integer) + ")";
    case kTokScanError: return "ERR(" + std::to_string(v.integer) + ")";
    case kTokEol: return "EOL";
    case kTokDisplay: return "DISPLAY";
    case kTokGE: return "GE";
    case kTokLE: return "LE";
    case kTokEqEq: return "EQEQ";
    case kTokNE: return "NE";
    case kTokGT: return "GT";
    case kTokLT: return "LT";
    case kTokOr: return "OR";
    case kTokAnd: return "AND";
    case kTokNot: return "NOT";
    case kTokCall: return "CALL";
    case kTokFor: return "FOR";
    case kTokIf: return "IF";
    case kTokStep: return "STEP";
    case kTokThen: return "THEN";
    case kTokTo: return "TO";
    case kTokWhile: return "WHILE";
    case kLexFatal: return "FATAL";
    default:
      // Codes from 1 to 127 are plain characters, so the token '=' prints as "=". Larger codes
      // without a case print as TOKEN and the number.
      if (token > 0 && token < 128) return std::string(1, static_cast<char>(token));
      return "TOKEN" + std::to_string(token);
  }
}

std::string node_text(const Node& n) {
  std::string head;
  switch (n.kind) {
    case kNodeNumber:
      return number_text(n.number);
    case kNodeString:
      return symbol_text(n.symbol);
    case kNodeName:
      head = symbol_text(n.symbol);
      // A star marks a set create flag. A declared type is added after a colon only when it
      // differs from kNodeName, so an ordinary name stays short.
      if (n.create_flag) head += "*";
      if (n.declared_type != kNodeName) head += ":" + std::to_string(n.declared_type);
      // A name without children is written bare, as in X, while a name with children goes on to
      // the bracketed form below.
      if (!n.ChildCount()) return head;
      break;
    case kNodeScalarMember:
    case kNodeMatrixMember:
    case kNodeFunctionMember:
    case kNodeCall:
      head = std::to_string(n.kind) + " " + symbol_text(n.symbol);
      break;
    default:
      head = std::to_string(n.kind);
  }
  std::string out = "(" + head;
  // A null child is written out rather than skipped, so the later children keep their visible
  // positions.
  for (int i = 0; i < n.ChildCount(); ++i) out += " " + (n.Child(i) ? node_text(*n.Child(i)) : "<null>");
  return out + ")";
}

std::string LanguageTest::Tokens(const std::string& text, bool prepare) {
  scanner.SetLine(vstring(text), prepare);
  scanner.Reset();
  std::string out;
  // The limit of 100 tokens ends the loop even if the scanner never reports an end.
  for (int i = 0; i < 100; ++i) {
    const int token = scanner.NextToken();
    out += (out.empty() ? "" : " ") + token_text(token, scanner.Value());
    // The closing token is appended before the loop stops, so END or FATAL is part of the expected
    // text.
    if (token == kTokEnd || token == kLexFatal) break;
  }
  return out;
}

std::string LanguageTest::Tree(const std::string& text, bool prepare) {
  scanner.SetLine(vstring(text), prepare);
  scanner.Reset();
  if (parser.Parse(&scanner) != 0) return "FAIL";
  std::unique_ptr<Node> root = parser.TakeResult();
  return root ? node_text(*root) : "<none>";
}
