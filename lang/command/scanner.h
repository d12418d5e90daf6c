#pragma once
// MyScan: the scanner of program statements. It cuts one statement text into the tokens of
// token_types.h by longest match over a fixed set of rules, chosen by the current start
// condition (and, in INITIAL, by whether the scan is at the start of the statement); between
// matches of equal length the earlier rule wins, and a rule's trailing context counts towards
// its length. Names and literals are classified by the symbol layer (scanner_actions.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lang/command/token_types.h"
#include "platform/tabrixcommon/vstring.h"

class ProgramSymbols;
struct SymbolRecord;

enum class ScanCondition { Initial = 0, Quoted = 1, ForVars = 2, Member = 3, ForValues = 4 };

// The character the scanner reads for a doubled double quote inside a string.
inline constexpr char kEscapedQuote = 5;

class MyScan {
public:
  // capacity: characters held without growing (32768 for an execution handler). When that
  // space cannot be had, error 4 is left pending and every token request fails (kLexFatal).
  MyScan(ProgramSymbols& symbols, size_t capacity);
  MyScan(const MyScan&) = delete;
  MyScan& operator=(const MyScan&) = delete;

  bool Usable() const { return usable_; }

  // Sets the statement to scan. With prepare, a line beginning with "@" becomes a display line,
  // a leading left single quotation mark (code page 1252 byte 145) becomes a comment mark,
  // braces are substituted, a leading minus of a power becomes a subtraction from zero, and the
  // last error of the program run (ErrorLog) is forgotten unless the text names LASTERR.
  // Returns 1 when the text held "{".
  int SetLine(const vstring& text, bool prepare);
  int SetLineText(const char* text) { return SetLine(vstring(text), false); }
  // Back to the start of a statement: parenthesis depth 0, before the first "=", INITIAL.
  void Reset();

  // The next token: a token number, 0 at the end of input, kLexFatal when out of memory.
  int NextToken();
  const TokenValue& Value() const { return tokenValue_; }

  // Ends the statement after an error: error 14 unless an error is pending, and the rest of
  // the statement is dropped so that the next token is the end of the statement.
  void Error();

  // State the symbol layer reads and sets while the statement is scanned.
  ProgramSymbols& Symbols() const { return symbols_; }
  int ParenDepth() const { return parenDepth_; }
  bool BeforeEquals() const { return beforeEquals_; }
  SymbolRecord* MemberObject() const { return memberObject_; }
  void SetValue(const TokenValue& v) { tokenValue_ = v; }
  const vstring& Line() const { return line_; }
  // The characters not yet read, up to the end of the statement.
  std::string_view Rest() const;
  // One character for an action (-1 at the end of input), and its push-back.
  int Input();
  void Unput();
  // The end-of-statement check: error 23 when parentheses are open and no error is pending.
  void CheckParens();

private:
  struct Match {
    int rule = -1;
    size_t length = 0;  // of the token
    size_t total = 0;   // with its trailing context
  };
  int Lex();
  Match LongestMatch() const;
  int RunAction(const Match& m, std::string_view text);
  int Token(int token);
  int EndOfStatement();
  void BuildStream();

  ProgramSymbols& symbols_;
  bool usable_ = false;
  vstring line_;
  // The statement as the rules read it: doubled quotes inside strings folded to kEscapedQuote,
  // ended by one newline.
  std::string stream_;
  size_t pos_ = 0;
  ScanCondition condition_ = ScanCondition::Initial;
  char lastChar_ = '\n';
  TokenValue tokenValue_;
  int parenDepth_ = 0;
  bool beforeEquals_ = true;
  SymbolRecord* memberObject_ = nullptr;
};
