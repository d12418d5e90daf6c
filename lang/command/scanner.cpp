/*
 * Cuts one statement into tokens by longest match and hands names and literals to the symbol
 * actions. SetLine stores and rewrites the text, and BuildStream folds doubled quotes and adds the
 * closing newline. Each NextToken call then runs Lex, where LongestMatch picks a rule without
 * changing any state and RunAction carries it out. The start condition and the last character read
 * persist between calls and decide which rules apply. SetLine does not reset them, so Reset is
 * needed when a scan was left partway.
 */
#include "lang/command/scanner.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/line_rewrites.h"
#include "lang/command/name_environment.h"
#include "lang/command/program_symbols.h"
#include "lang/command/scanner_actions.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Rule numbers; the order is the priority between matches of equal length.
enum Rule {
  // In these notes B is a blank, A a name character and T a terminator; what stands after the
  // slash must follow but stays in the stream. LongestMatch never compares the numbers: it keeps
  // the first of equal matches, so a new rule must also be offered there at its place in the
  // order.
  kRuleAtLine = 0,        // statement start: B* "@" ... / newline: skipped
  kRuleComment = 1,       // "'": skipped to the end of the line
  kRuleForValuesEnd = 2,  // FORVALUES newline
  kRuleMemberEnd = 3,     // MEMBER newline
  kRuleNewline = 4,
  kRuleQuotedText = 5,    // QUOTED: text / '"' or newline
  kRuleQuote = 6,
  kRuleForString = 7,     // FOR B+ / "%" A+ T
  kRuleForVars = 8,
  kRuleForValues = 9,
  kRuleOpenParen = 10,
  kRuleCloseParen = 11,
  kRuleDisplay = 12,      // statement start: B* "="
  kRuleGE = 13,
  kRuleGT = 14,
  kRuleLE = 15,
  kRuleLT = 16,
  kRuleEqEq = 17,
  kRuleNE = 18,
  kRuleNE2 = 19,
  kRuleNA = 20,           // NA / T
  kRuleFirstWordAssign = 21,  // statement start: B* Name B* / "="
  kRuleFirstWord = 24,        // statement start: B* Name / T
  kRuleMemberDot = 27,
  kRuleMemberName = 28,
  kRuleMemberAtName = 29,
  kRuleNameBeforeDot = 30,    // Name / "."
  kRuleName = 34,             // Name / T
  kRuleNumber = 38,
  kRuleOperator = 39,
  kRuleEquals = 40,
  kRuleBlanks = 41,
  kRuleAnyChar = 42,
};

bool is_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 128 && c <= 154) ||
         (c >= 160 && c <= 167);
}
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_name_char(unsigned char c) { return is_letter(c) || is_digit(c) || c == '$'; }
bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }
bool is_terminator(unsigned char c) {
  switch (c) {
    case '\t': case '\n': case ' ': case '\'': case '(': case ')': case '*': case '+': case ',':
    case '-': case '/': case '<': case '=': case '>': case '^':
      return true;
    default:
      return false;
  }
}
// Characters that may occur somewhere in a name (the braces and sigils of program variables).
bool is_name_run_char(unsigned char c) {
  return is_name_char(c) || c == '{' || c == '}' || c == '!' || c == '%';
}

// One variable piece of a name: "{"? ("!" | "%") A+ "}"? A*.
bool match_variable_piece(std::string_view s, size_t& i) {
  // Each brace is optional. In "x{%a}b" the caller has passed the x and this piece takes "{%a}b".
  // On failure i may already have moved, so the caller has to give up.
  if (i < s.size() && s[i] == '{') ++i;
  if (i >= s.size() || (s[i] != '!' && s[i] != '%')) return false;
  ++i;
  if (i >= s.size() || !is_name_char(static_cast<unsigned char>(s[i]))) return false;
  while (i < s.size() && is_name_char(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && s[i] == '}') ++i;
  while (i < s.size() && is_name_char(static_cast<unsigned char>(s[i]))) ++i;
  return true;
}

// A plain name, a variable-led name or a name with embedded variables: the whole text.
bool is_name(std::string_view s) {
  if (s.empty()) return false;
  size_t i = 0;
  if (is_letter(static_cast<unsigned char>(s[0]))) {
    i = 1;
    while (i < s.size() && is_name_char(static_cast<unsigned char>(s[i]))) ++i;
  } else if (!match_variable_piece(s, i)) {
    return false;
  }
  while (i < s.size()) {
    if (!match_variable_piece(s, i)) return false;
  }
  return true;
}

// Length of the name at p (0 when none). A name is only a name as a whole run of name
// characters: a shorter one would be followed by a name character, never by its context.
size_t name_length_at(const std::string& s, size_t p, bool allowAtName) {
  if (allowAtName && s[p] == '@') {
    if (!is_letter(static_cast<unsigned char>(s[p + 1]))) return 0;
    size_t e = p + 2;
    while (is_name_char(static_cast<unsigned char>(s[e]))) ++e;
    return e - p;
  }
  // With "x%+1" the run is "x%", which is_name refuses, so the result is 0 and not the shorter
  // "x".
  size_t e = p;
  while (e < s.size() && is_name_run_char(static_cast<unsigned char>(s[e]))) ++e;
  return is_name(std::string_view(s).substr(p, e - p)) ? e - p : 0;
}

size_t blanks_at(const std::string& s, size_t p) {
  size_t e = p;
  while (e < s.size() && is_blank(static_cast<unsigned char>(s[e]))) ++e;
  return e - p;
}

// Accepts "12", "12.5" and ".5", with an optional exponent. A dot counts only when a digit follows
// it, so "12." gives length 2 and leaves the dot in the stream.
size_t number_length_at(const std::string& s, size_t p) {
  size_t i = p;
  while (is_digit(static_cast<unsigned char>(s[i]))) ++i;
  const bool intPart = i > p;
  if (s[i] == '.' && is_digit(static_cast<unsigned char>(s[i + 1]))) {
    i += 2;
    while (is_digit(static_cast<unsigned char>(s[i]))) ++i;
  } else if (!intPart) {
    return 0;
  }
  if (s[i] == 'e' || s[i] == 'E') {
    // The exponent is taken only if it has a digit: "2e-3" has length 4, while "2e" and "2e+" stop
    // after the 2.
    size_t j = i + 1;
    if (s[j] == '+' || s[j] == '-') ++j;
    if (is_digit(static_cast<unsigned char>(s[j]))) {
      while (is_digit(static_cast<unsigned char>(s[j]))) ++j;
      i = j;
    }
  }
  return i - p;
}

}  // namespace

// usable_ turns true only once the space is reserved; either failure of reserve is caught here and
// becomes a pending error.
MyScan::MyScan(ProgramSymbols& symbols, size_t capacity) : symbols_(symbols) {
  try {
    stream_.reserve(capacity);
    usable_ = true;
  } catch (const std::bad_alloc&) {
    SetError(kErrOutOfMemory);
  } catch (const std::length_error&) {
    SetError(kErrOutOfMemory);
  }
  stream_.clear();
}

// The quoted rule stops at the first double quote, so a doubled one inside a string has to be
// hidden first: the literal "a""b" shrinks from six characters to five. An opening quote is not
// tested for a double, so the empty string "" keeps both quotes. Copying stops at a null
// character.
void MyScan::BuildStream() {
  stream_.clear();
  bool inString = false;
  const std::string& s = line_.str();
  for (size_t i = 0; i < s.size() && s[i] != '\0'; ++i) {
    const char c = s[i];
    if (c == '"') {
      if (!inString) {
        inString = true;
      } else if (i + 1 < s.size() && s[i + 1] == '"') {
        stream_ += kEscapedQuote;
        ++i;
        continue;
      } else {
        inString = false;
      }
    }
    stream_ += c;
  }
  // The rules rely on this newline: their searches for it succeed and their loops without a bounds
  // test stop at it.
  stream_ += '\n';
  pos_ = 0;
}

int MyScan::SetLine(const vstring& text, bool prepare) {
  try {
    line_ = text;
    int heldBrace = 0;
    if (prepare) {
      if (line_.at(0) == '@') {
        line_ = "=" + line_;
      } else if (static_cast<unsigned char>(line_.at(0)) == 145) {
        line_.str()[0] = '\'';
      }
      const std::string& s = line_.str();
      heldBrace = s.find('{') != std::string::npos ? 1 : 0;
      const size_t minus = s.find('-');
      // Both tests look at the text before braces are replaced, since that may change it. "x=-2^2"
      // has a caret after its first minus and goes to the rewrite, "x^2-1" has none and does not.
      const bool caretAfterMinus = minus != std::string::npos && s.find('^', minus) != std::string::npos;
      NameEnvironment& env = symbols_.Environment();
      if (heldBrace) env.SubstituteBraces(line_);
      if (caretAfterMinus) minus_power_rewrite(line_);
      // Only a statement that names the last error of the run still sees it.
      const ErrorLog& log = ErrorLog::Get();
      if (log.lastErrorCode || !log.lastErrorText.isNull()) {
        vstring upper = line_;
        if (!upper.upr().instr("LASTERR")) ErrorLog::Clear();
      }
    }
    BuildStream();
    return heldBrace;
  } catch (const std::bad_alloc&) {
    SetError(kErrOutOfMemory);
    // With an empty stream the next NextToken call returns kTokEnd, so no half-prepared text is
    // scanned.
    line_ = "";
    stream_.clear();
    pos_ = 0;
    return 0;
  }
}

// Leaves the text and the read position alone. LongestMatch recognises the start of a statement
// only by a newline in lastChar_.
void MyScan::Reset() {
  parenDepth_ = 0;
  beforeEquals_ = true;
  memberObject_ = nullptr;
  condition_ = ScanCondition::Initial;
  lastChar_ = '\n';
}

// The view points into stream_ and must not be kept across Error or SetLine. For an action it
// begins right after the current token, because Lex moves pos_ first.
std::string_view MyScan::Rest() const {
  const size_t end = stream_.find('\n', pos_);
  return std::string_view(stream_).substr(pos_, (end == std::string::npos ? stream_.size() : end) - pos_);
}

int MyScan::Input() {
  if (pos_ >= stream_.size()) return -1;
  lastChar_ = stream_[pos_++];
  return static_cast<unsigned char>(lastChar_);
}

void MyScan::Unput() {
  if (pos_ > 0) --pos_;
}

// An error that is already pending is kept, so the first cause is the one reported. When called
// from an action, pos_ lies behind the current token, and the next character read is the newline
// added here.
void MyScan::Error() {
  parenDepth_ = 0;
  if (!ErrorCode()) SetError(kErrSyntax);
  line_ = "";
  // Whatever was not read yet is dropped; the statement still ends with its newline.
  stream_.resize(pos_);
  stream_ += '\n';
}

// A depth below zero, from a surplus closing parenthesis, counts as unmatched too. An earlier
// error takes precedence.
void MyScan::CheckParens() {
  if (parenDepth_ != 0 && !ErrorCode()) SetError(kErrUnmatchedParen);
  parenDepth_ = 0;
}

int MyScan::NextToken() {
  try {
    return Lex();
  } catch (const std::bad_alloc&) {
    SetError(kErrOutOfMemory);
    Error();
    return kLexFatal;
  }
}

int MyScan::Lex() {
  if (!usable_) return kLexFatal;
  for (;;) {
    if (pos_ >= stream_.size()) return kTokEnd;
    const Match m = LongestMatch();
    if (m.rule < 0) {
      // Nothing starts here in this condition: the character is dropped.
      lastChar_ = stream_[pos_++];
      continue;
    }
    // A copy, since an action may cut or extend stream_ through Error while the text is still in
    // use.
    const std::string text = stream_.substr(pos_, m.length);
    pos_ += m.length;
    const int token = RunAction(m, text);
    // After a newline token lastChar_ is a newline again, so the next token is tried as the start
    // of a statement without a Reset.
    if (!text.empty()) lastChar_ = text.back();
    if (token >= 0) return token;
  }
}

MyScan::Match MyScan::LongestMatch() const {
  const std::string& s = stream_;
  const size_t p = pos_;
  const unsigned char c = static_cast<unsigned char>(s[p]);
  Match best;
  // Candidates are offered in rule order, so a later rule needs a strictly longer match.
  auto offer = [&best](int rule, size_t length, size_t total) {
    // The total decides, but only the length is consumed: for "x.y" the name before the dot has
    // total 2 and takes one character.
    if (total > best.total) best = Match{rule, length, total};
  };
  switch (condition_) {
    case ScanCondition::Quoted: {
      // Counting the closing character gives even an empty string a total of 1, so it wins with
      // length 0; the action then reads the quote itself.
      const size_t end = s.find_first_of("\"\n", p);
      offer(kRuleQuotedText, end - p, end - p + 1);
      return best;
    }
    case ScanCondition::ForVars: {
      // All variables form one token, with the blanks between and after them: from "%a %b 1 2" it
      // takes "%a %b " and leaves "1 2" for ForValues.
      if (c != '%' || !is_name_char(static_cast<unsigned char>(s[p + 1]))) return best;
      size_t i = p + 1;
      while (is_name_char(static_cast<unsigned char>(s[i]))) ++i;
      for (;;) {
        const size_t j = i + blanks_at(s, i);
        if (s[j] != '%' || !is_name_char(static_cast<unsigned char>(s[j + 1]))) break;
        i = j + 1;
        while (is_name_char(static_cast<unsigned char>(s[i]))) ++i;
      }
      i += blanks_at(s, i);
      offer(kRuleForVars, i - p, i - p);
      return best;
    }
    case ScanCondition::ForValues: {
      if (c == '\n') {
        offer(kRuleForValuesEnd, 1, 1);
      } else {
        const size_t end = s.find('\n', p);
        offer(kRuleForValues, end - p, end - p);
      }
      return best;
    }
    case ScanCondition::Member: {
      if (c == '\n') offer(kRuleMemberEnd, 1, 1);
      if (c == '.') offer(kRuleMemberDot, 1, 1);
      if (is_letter(c) || c == '@') {
        size_t i = p + (c == '@' ? 1 : 0);
        if (is_letter(static_cast<unsigned char>(s[i]))) {
          ++i;
          while (is_name_char(static_cast<unsigned char>(s[i]))) ++i;
          offer(c == '@' ? kRuleMemberAtName : kRuleMemberName, i - p, i - p);
        }
      }
      return best;
    }
    case ScanCondition::Initial:
      break;
  }

  const bool atStart = lastChar_ == '\n';
  const size_t lead = blanks_at(s, p);
  if (atStart && s[p + lead] == '@') {
    const size_t end = s.find('\n', p);
    offer(kRuleAtLine, end - p, end - p + 1);
  }
  if (c == '\'') offer(kRuleComment, 1, 1);
  if (c == '\n') offer(kRuleNewline, 1, 1);
  if (c == '"') offer(kRuleQuote, 1, 1);
  // Takes only the word and its blanks. "for %i 1" has total 7 here against 4 for kRuleFirstWord,
  // so the loop form wins; without a "%" name behind it, "for" is an ordinary word.
  if ((c == 'F' || c == 'f') && (s[p + 1] == 'O' || s[p + 1] == 'o') && (s[p + 2] == 'R' || s[p + 2] == 'r')) {
    const size_t b = blanks_at(s, p + 3);
    const size_t v = p + 3 + b;
    if (b > 0 && s[v] == '%' && is_name_char(static_cast<unsigned char>(s[v + 1]))) {
      size_t e = v + 1;
      while (is_name_char(static_cast<unsigned char>(s[e]))) ++e;
      if (is_terminator(static_cast<unsigned char>(s[e]))) offer(kRuleForString, 3 + b, e + 1 - p);
    }
  }
  if (c == '(') offer(kRuleOpenParen, 1, 1);
  if (c == ')') offer(kRuleCloseParen, 1, 1);
  if (atStart && s[p + lead] == '=') offer(kRuleDisplay, lead + 1, lead + 1);
  if (c == '>' && s[p + 1] == '=') offer(kRuleGE, 2, 2);
  if (c == '>') offer(kRuleGT, 1, 1);
  if (c == '<' && s[p + 1] == '=') offer(kRuleLE, 2, 2);
  if (c == '<') offer(kRuleLT, 1, 1);
  if (c == '=' && s[p + 1] == '=') offer(kRuleEqEq, 2, 2);
  if (c == '<' && s[p + 1] == '>') offer(kRuleNE, 2, 2);
  if (c == '>' && s[p + 1] == '<') offer(kRuleNE2, 2, 2);
  // "NA" before a terminator has total 3, the same as kRuleName gives it, and wins by coming
  // first; "NAB" fails the terminator test and is a name.
  if ((c == 'N' || c == 'n') && (s[p + 1] == 'A' || s[p + 1] == 'a') &&
      is_terminator(static_cast<unsigned char>(s[p + 2]))) {
    offer(kRuleNA, 2, 3);
  }
  if (atStart) {
    const size_t n = name_length_at(s, p + lead, false);
    if (n) {
      const size_t after = p + lead + n;
      const size_t trail = blanks_at(s, after);
      // "x = 1" has total 3 here and 2 for kRuleFirstWord; for "x=1" both have 2 and this earlier
      // offer stays. So kRuleFirstWord is left with words that no "=" follows.
      if (s[after + trail] == '=') offer(kRuleFirstWordAssign, lead + n + trail, lead + n + trail + 1);
      if (is_terminator(static_cast<unsigned char>(s[after]))) offer(kRuleFirstWord, lead + n, lead + n + 1);
    }
  }
  if (const size_t n = name_length_at(s, p, true)) {
    if (s[p + n] == '.') offer(kRuleNameBeforeDot, n, n + 1);
    if (is_terminator(static_cast<unsigned char>(s[p + n]))) offer(kRuleName, n, n + 1);
  }
  if (const size_t n = number_length_at(s, p)) offer(kRuleNumber, n, n);
  switch (c) {
    case '(': case ')': case '*': case '+': case ',': case '-': case '/': case '^':
      offer(kRuleOperator, 1, 1);
      break;
    default:
      break;
  }
  if (c == '=') offer(kRuleEquals, 1, 1);
  if (lead) offer(kRuleBlanks, lead, lead);
  offer(kRuleAnyChar, 1, 1);
  return best;
}

int MyScan::Token(int token) {
  tokenValue_ = TokenValue::OfInteger(token);
  return token;
}

// The end token is returned even if the check sets an error, so the caller has to look at the
// pending error as well.
int MyScan::EndOfStatement() {
  beforeEquals_ = true;
  CheckParens();
  return Token(kTokEol);
}

// Runs the action of a rule; a negative result means "no token, scan on".
int MyScan::RunAction(const Match& m, std::string_view text) {
  switch (m.rule) {
    case kRuleAtLine:
    case kRuleComment:
      // The newline stays, so the next token ends the statement.
      while (pos_ < stream_.size() && stream_[pos_] != '\n') ++pos_;
      return -1;
    case kRuleForValuesEnd:
    case kRuleMemberEnd:
      memberObject_ = nullptr;
      condition_ = ScanCondition::Initial;
      return EndOfStatement();
    case kRuleNewline:
      return EndOfStatement();
    case kRuleQuotedText:
      condition_ = ScanCondition::Initial;
      return close_string_literal(*this, vstring(std::string(text)));
    case kRuleQuote:
      condition_ = ScanCondition::Quoted;
      return -1;
    case kRuleForString:
      condition_ = ScanCondition::ForVars;
      return Token(kTokFor);
    case kRuleForVars:
      condition_ = ScanCondition::ForValues;
      return make_string_literal(*this, vstring(std::string(text)), true, false);
    case kRuleForValues: {
      condition_ = ScanCondition::Initial;
      vstring values{std::string(text)};
      values.StripComments(1);
      // The list keeps its own quote marks, so an escaped quote has to be written doubled again to
      // stay apart from them.
      return make_string_literal(*this, values, true, true);
    }
    case kRuleOpenParen:
      ++parenDepth_;
      return Token(kTokLParen);
    case kRuleCloseParen:
      --parenDepth_;
      return Token(kTokRParen);
    case kRuleDisplay:
      beforeEquals_ = false;
      return Token(kTokDisplay);
    case kRuleGE: return Token(kTokGE);
    case kRuleGT: return Token(kTokGT);
    case kRuleLE: return Token(kTokLE);
    case kRuleLT: return Token(kTokLT);
    case kRuleEqEq: return Token(kTokEqEq);
    case kRuleNE:
    case kRuleNE2: return Token(kTokNE);
    case kRuleNA:
      tokenValue_ = TokenValue::OfDouble(dNA);
      return kTokNumber;
    case kRuleFirstWordAssign:
      return classify_statement_word(*this, vstring(std::string(text)), '=');
    case kRuleFirstWord:
      return classify_statement_word(*this, vstring(std::string(text)), ' ');
    case kRuleMemberDot:
      return Token(kTokDot);
    case kRuleMemberName:
    case kRuleMemberAtName: {
      condition_ = ScanCondition::Initial;
      // classify_name reads memberObject_, so it is cleared only afterwards.
      const int token = classify_name(*this, vstring(std::string(text)), kTokMemberLookup);
      memberObject_ = nullptr;
      return token;
    }
    case kRuleNameBeforeDot: {
      condition_ = ScanCondition::Member;
      // Cleared first so that a name without a symbol, such as a function word, leaves no object
      // from before; its member is then classified without one.
      memberObject_ = nullptr;
      const int token = classify_name(*this, vstring(std::string(text)), 0);
      if (!ErrorCode() && tokenValue_.kind == TokenValue::kSymbol) memberObject_ = tokenValue_.symbol;
      return token;
    }
    case kRuleName:
      return classify_name(*this, vstring(std::string(text)), 0);
    case kRuleNumber:
      tokenValue_ = TokenValue::OfDouble(std::atof(std::string(text).c_str()));
      return kTokNumber;
    case kRuleOperator:
      return Token(static_cast<unsigned char>(text[0]));
    case kRuleEquals:
      beforeEquals_ = false;
      return Token(kTokEquals);
    case kRuleBlanks:
      return -1;
    default:  // kRuleAnyChar: nothing of the language starts with this character
      Error();
      return Token(kTokScanError);
  }
}
