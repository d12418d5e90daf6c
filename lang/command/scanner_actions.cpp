/*
 * Decides what a scanned word or literal is and leaves its value in the scanner. Names are
 * upper-cased, tried against keyword tables and otherwise turned into a symbol; a first word with
 * no "=" behind it is tried as a statement keyword before it takes that path. Literals become
 * symbols too, named by their text. The functions read the scanner's before-equals flag, member
 * object and unread text, so they belong inside a scanner action, after the token has been
 * consumed.
 */
#include "lang/command/scanner_actions.h"

#include <string>
#include <string_view>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/keyword_lookup.h"
#include "lang/command/keyword_tables.h"
#include "lang/command/program_symbols.h"
#include "lang/command/scanner.h"

namespace {

vstring trimmed_upper(const vstring& name) {
  vstring n = name;
  n.trim().upr();
  return n;
}

int scan_error(MyScan& scanner) {
  scanner.SetValue(TokenValue::OfInteger(ErrorCode()));
  return kTokScanError;
}

bool has_variable_marks(const vstring& name) {
  return name.str().find_first_of("{!%") != std::string::npos;
}

// The member class of a word after "name.".
int member_class(MyScan& scanner, const vstring& member) {
  NameEnvironment& env = scanner.Symbols().Environment();
  int cls = 0;
  if (const SymbolRecord* object = scanner.MemberObject()) {
    vstring objectName = object->name;
    if (has_variable_marks(objectName)) {
      env.SubstituteBraces(objectName);
      if (!ErrorCode()) env.SubstituteProgramVariables(objectName);
      objectName.uprnq();
    }
    if (!ErrorCode()) cls = env.MemberClass(objectName, member);
    if (ErrorCode()) {
      // A failed lookup only means that the class is unknown: the error is dropped and the member
      // table, then the plain name class, decides.
      ClearError();
      cls = 0;
    }
  }
  if (!cls) cls = find_keyword(kEquationMembers, member);
  return cls ? cls : kTokName;
}

bool keyword_is_assignment_target(int keywordToken, std::string_view rest) {
  rest = rest.substr(0, 254);
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  };
  skip_blanks();
  if ((keywordToken == kTokDeclType || keywordToken == kTokMatProc) && i < rest.size() && rest[i] == '(') {
    // For the rest "(2) = x" the loop stops at the matching parenthesis, the blank is passed and
    // "=" is found, so the word is a target; with "(2) == x" it is not. A group that does not
    // close within the cut text gives false.
    int depth = 0;
    for (; i < rest.size(); ++i) {
      if (rest[i] == '(') ++depth;
      else if (rest[i] == ')' && --depth == 0) break;
    }
    if (i >= rest.size()) return false;
    ++i;
    skip_blanks();
  }
  return i < rest.size() && rest[i] == '=' && (i + 1 >= rest.size() || rest[i + 1] != '=');
}

}  // namespace

int classify_name(MyScan& scanner, const vstring& name, int defaultClass) {
  const vstring word = trimmed_upper(name);
  int cls;
  if (defaultClass == kTokMemberLookup) {
    if (!scanner.Symbols().Environment().HasWorkfile()) {
      SetError(kErrNoWorkfile);
      return scan_error(scanner);
    }
    cls = member_class(scanner, word);
  } else {
    TokenValue value;
    // A function word gets no symbol. The member branch skips this table, so a member may share
    // its name with a function.
    if (const int token = find_keyword_token(kFunctionWords, word, value)) {
      scanner.SetValue(value);
      return token;
    }
    cls = find_keyword(kEquationMembers, word);
    if (!cls) cls = defaultClass;
  }
  SymbolRecord* symbol = scanner.Symbols().FindOrCreateSymbol(word, cls, scanner.BeforeEquals());
  if (ErrorCode() || !symbol) return scan_error(scanner);
  scanner.SetValue(TokenValue::OfSymbol(symbol));
  // The token follows the class recorded in the symbol, not the class that was asked for.
  const int symbolClass = symbol->symbolClass;
  return (symbolClass >= kTokSMember && symbolClass <= kTokFMember) ? symbolClass : kTokName;
}

int classify_statement_word(MyScan& scanner, const vstring& name, char nextChar) {
  const vstring word = trimmed_upper(name);
  int token;
  if (nextChar == '=') {
    // With "=" behind it the word is not looked up among the statement keywords; it has to be a
    // name that can be assigned.
    token = classify_name(scanner, word, 0);
    const TokenValue& v = scanner.Value();
    if (token == kTokName && v.kind == TokenValue::kSymbol) {
      const SymbolRecord* s = v.symbol;
      if (s->symbolClass == kSymUndefined ||
          (s->symbolClass == kSymComputedName && s->referencedClass == kSymUndefined)) {
        SetErrorText(kErrUndefinedCommand, word, "");
        return scan_error(scanner);
      }
    }
  } else {
    TokenValue value;
    token = find_keyword_token(kStatementKeywords, word, value);
    if (token) {
      scanner.SetValue(value);
      if (keyword_is_assignment_target(token, scanner.Rest())) token = classify_name(scanner, word, 0);
    } else {
      token = classify_name(scanner, word, 0);
    }
  }
  if (ErrorCode()) return scan_error(scanner);
  return token;
}

int make_string_literal(MyScan& scanner, const vstring& data, bool trim, bool doubleQuotes) {
  vstring text = data;
  if (trim) text.trim();
  std::string name = kStringLiteralPrefix;
  for (char c : text.str()) {
    if (c == kEscapedQuote) name += doubleQuotes ? "\"\"" : "\"";
    else name += c;
  }
  // The star is added for empty text as well, and it cannot occur in a scanned name.
  name += '*';
  SymbolRecord* symbol = scanner.Symbols().FindOrCreateSymbol(vstring(std::move(name)), kSymStringLiteral,
                                                              scanner.BeforeEquals());
  if (ErrorCode() || !symbol) return scan_error(scanner);
  scanner.SetValue(TokenValue::OfSymbol(symbol));
  return symbol->symbolClass;
}

int close_string_literal(MyScan& scanner, const vstring& data) {
  const int token = make_string_literal(scanner, data, false, false);
  const TokenValue value = scanner.Value();
  const int c = scanner.Input();
  if (c == '\n' || c < 0) {
    // Set before CheckParens, so that an unclosed string inside an open parenthesis is reported as
    // missing its quote. The newline then goes back so that the statement still gets its end
    // token.
    if (!ErrorCode()) SetError(kErrUnmatchedQuotes);
    scanner.CheckParens();
    if (c == '\n') scanner.Unput();
  }
  scanner.SetValue(value);
  return token;
}
