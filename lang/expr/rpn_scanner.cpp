// The expression scanner: reads the next token, resolving names against the page on the spot.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_compiler.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_number.h"
#include "lang/expr/rpn_opcodes.h"
#include "lang/expr/rpn_series_function.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

namespace {

using tabrix::common::trim_white_space;

// Turns the expression text into one token per Scan call, leaving the code in token, its group in
// tokenClass and its operands in index, second and value. Scan handles operators itself, then has
// ReadWord take a word and tries it as a number, a keyword, an "@" name and a plain name, in that
// order. Names are resolved during the scan: operands, strings and computed series records go into
// the equation, and index says where. The methods share the cursor pos, so consuming an argument
// list moves the next token past it. Failures go to the shared error state, which callers must
// check before using the token.
bool IsBreakChar(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '+' || c == '-' || c == '*' ||
         c == '/' || c == '^' || c == '<' || c == '>' || c == '=' || c == ',' || c == '[' || c == ']' || c == '\0';
}

void SetNamedError(int code, const std::string& name, const std::string& detail = std::string()) {
  SetErrorText(code, vstring(name), vstring(detail));
}

// Splits a text at its commas outside nested parentheses and quotes.
std::vector<std::string> SplitOptions(const std::string& s) {
  std::vector<std::string> parts;
  // Blank text gives no parts at all, which lets callers tell "no options" from one empty option.
  if (trim_white_space(s).empty()) return parts;
  int depth = 0;
  bool quoted = false;
  std::string current;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      // Only a comma at depth 0 splits: "x(-1,2),3" gives "x(-1,2)" and "3".
      if (c == ',' && depth == 0) {
        parts.push_back(trim_white_space(current));
        current.clear();
        continue;
      }
    }
    current += c;
  }
  // The last part is added even when empty, so "1," counts as two parts and ",2" keeps its 2 in
  // second place.
  parts.push_back(trim_white_space(current));
  return parts;
}

// An integer written with an optional sign; false for anything else.
bool ParseInteger(const std::string& s, int& out) {
  std::string t;
  for (char c : s) {
    if (!std::isspace(static_cast<unsigned char>(c))) t += c;
  }
  if (t.empty()) return false;
  size_t i = 0;
  bool negative = false;
  // A run of signs is folded into one: "--3" gives 3 and "+-3" gives -3.
  while (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') negative = !negative;
    ++i;
  }
  if (i == t.size()) return false;
  long v = 0;
  for (; i < t.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    v = v * 10 + (t[i] - '0');
    if (v > 1000000000L) return false;
  }
  // The result is written only on success, so a caller's default survives a failed parse.
  out = static_cast<int>(negative ? -v : v);
  return true;
}

}  // namespace

// Checks the spelling in one pass: digits with at most one dot, then optionally E or D with a
// signed exponent. "1.5E-3" passes, while "." and "1E" fail for want of digits. A leading sign is
// refused, because the scanner reads it as an operator.
int rpn_is_number(const std::string& text) {
  if (text.empty()) return 0;
  int digits = 0;
  int exponentDigits = 0;
  bool dot = false;
  bool exponent = false;
  // True only straight after the exponent letter, so "1E+5" passes but "1+5" and "1E+-5" do not.
  bool signAllowed = false;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (exponent) ++exponentDigits;
      else ++digits;
      signAllowed = false;
    } else if (c == '.') {
      if (dot || exponent) return 0;
      dot = true;
    } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      if (exponent || digits == 0) return 0;
      exponent = true;
      signAllowed = true;
    } else if ((c == '+' || c == '-') && signAllowed) {
      signAllowed = false;
    } else {
      return 0;
    }
  }
  if (digits == 0) return 0;
  if (exponent && exponentDigits == 0) return 0;
  return 1;
}

// Expects text that rpn_is_number accepts. strtod does not know the D exponent and would stop at
// it, so "1.5D3" is read as "1.5E3", giving 1500.
double rpn_number_value(const std::string& text) {
  std::string t = text;
  for (char& c : t) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  return std::strtod(t.c_str(), nullptr);
}

// Compares the pending error code with a fixed list and leaves the error pending. With no error
// the answer is 0, as code 0 is not listed.
int rpn_is_syntax_error() {
  static constexpr int kCodes[] = {12,  14,  23,  35,  102, 105, 112, 156, 420, 421, 426, 452, 463, 467,
                                   473, 485, 807, 842, 843, 857, 858, 859, 860, 861, 862, 863, 998};
  const int code = ErrorCode();
  for (int c : kCodes) {
    if (c == code) return 1;
  }
  return 0;
}

// Copies characters into word up to the next break character and leaves pos on it. False means
// that nothing was read.
bool RPNCompiler::ReadWord() {
  word.clear();
  if (pos >= text.size()) return false;
  // A quoted string is taken whole, blanks and operators included, and keeps its quotes so that
  // ScanPlainName can recognise it.
  if (text[pos] == '"') {
    size_t end = text.find('"', pos + 1);
    // Without a closing quote the word runs to the end of the text; it then fails the test for a
    // string in ScanPlainName.
    if (end == std::string::npos) end = text.size() - 1;
    word = text.substr(pos, end - pos + 1);
    pos = end + 1;
    return true;
  }
  while (pos < text.size()) {
    const char c = text[pos];
    if (IsBreakChar(c)) {
      // A number keeps the signed exponent: 1E-5.
      const bool sign = (c == '+' || c == '-');
      if (sign && !word.empty()) {
        const char last = word.back();
        const bool exponentLetter = last == 'E' || last == 'D';
        // For "1E-5" the word so far is "1E"; "1E0" is a valid number and a digit follows the
        // sign, so the minus joins the word. In "X1E-5" the word starts with a letter, so the
        // minus stays an operator.
        if (exponentLetter && std::isdigit(static_cast<unsigned char>(word[0])) &&
            rpn_is_number(word + "0") && pos + 1 < text.size() &&
            std::isdigit(static_cast<unsigned char>(text[pos + 1]))) {
          word += c;
          ++pos;
          continue;
        }
      }
      break;
    }
    word += c;
    ++pos;
  }
  return !word.empty();
}

// Returns the text between the parenthesis at the cursor and its partner, skipping blanks before
// it: "(a(1),b)+c" gives "a(1),b". An empty result is ambiguous, so present tells "()" from no
// parentheses. The cursor moves only if consume is set and the pair is closed.
std::string RPNCompiler::ParenthesisedText(bool consume, bool* present) {
  size_t p = pos;
  while (p < text.size() && text[p] == ' ') ++p;
  if (present) *present = false;
  if (p >= text.size() || text[p] != '(') return std::string();
  int depth = 0;
  bool quoted = false;
  size_t q = p;
  for (; q < text.size(); ++q) {
    const char c = text[q];
    if (c == '"') quoted = !quoted;
    // Parentheses inside quotes do not count towards the depth.
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) break;
  }
  if (q >= text.size()) return std::string();  // unbalanced: the parser reports it
  if (present) *present = true;
  std::string inner = text.substr(p + 1, q - p - 1);
  if (consume) pos = q + 1;
  return inner;
}

// Looks ahead without moving the cursor, so the parser still finds the arguments. Both "()" and no
// parentheses count as 0.
int RPNCompiler::ArgumentCountAfterWord() {
  bool present = false;
  const std::string inner = ParenthesisedText(false, &present);
  if (!present) return 0;
  return static_cast<int>(SplitOptions(inner).size());
}

// Fits a function code to the number of arguments that follow it. A listed pair of code and count
// switches to another code; anything else must match the count its code range demands. Scan passes
// token itself as op, so a rewrite changes the token directly.
void RPNCompiler::CheckArguments(int32_t& op) {
  const int n = ArgumentCountAfterWord();
  struct Rewrite {
    int32_t from;
    int count;
    int32_t to;
  };
  // Code 25089 with two arguments becomes 25350; with one it stays and passes the one-argument
  // range below. A code may have several rows: 25293 takes two arguments as it stands, becomes
  // 25415 with three and 25450 with four.
  static constexpr Rewrite kRewrites[] = {
      {25089, 2, 25350}, {25090, 2, 25350}, {25093, 2, 25349}, {25097, 2, 25353}, {25099, 2, 25354},
      {25103, 2, 25355}, {25107, 2, 25356}, {25112, 2, 25357}, {25137, 2, 25289}, {25138, 2, 25286},
      {25149, 2, 25297}, {25151, 2, 25290}, {25152, 2, 25291}, {25153, 2, 25292}, {25156, 0, 25056},
      {25157, 2, 25337}, {25190, 2, 25338}, {25191, 2, 25339}, {25230, 3, 25443}, {25234, 3, 25444},
      {25245, 3, 25445}, {25260, 3, 25446}, {25265, 3, 25447}, {25273, 3, 25408}, {25276, 3, 25409},
      {25287, 3, 25410}, {25288, 3, 25411}, {25293, 3, 25415}, {25293, 4, 25450}, {25294, 3, 25416},
      {25295, 3, 25417}, {25296, 3, 25418}, {25367, 4, 25461}, {25370, 4, 25462}, {25380, 4, 25463},
      {25385, 4, 25464}, {25390, 4, 25465}, {25395, 4, 25466}, {25402, 4, 25468}, {25404, 4, 25467},
      {25413, 4, 25469}, {25414, 4, 25470}, {25421, 4, 25451}, {25439, 4, 25452}, {25434, 4, 25453},
      {25435, 4, 25454}, {25436, 4, 25455}, {25437, 4, 25456}, {25438, 4, 25457}, {25434, 5, 25472},
      {25435, 5, 25473}, {25436, 5, 25474}, {25437, 5, 25475}, {25438, 5, 25476}, {25458, 5, 25477}};
  for (const Rewrite& r : kRewrites) {
    if (r.from == op && r.count == n) {
      op = r.to;
      return;
    }
  }
  if (op == rpn::kLog2Pi || op == rpn::kPi) {
    // These two are constants, so they are folded into a kConst token here and an argument is an
    // error.
    if (n == 0) {
      // op may be the token itself: take the value before the token changes.
      value = op == rpn::kPi ? std::numbers::pi : 1.8378770664093453;
      token = rpn::kConst;
      return;
    }
    SetNamedError(kErrArgumentCount, "", rpn_opcode_name(op) + " function");
    return;
  }
  // Codes outside the ranges keep -1 and their argument count is not checked here.
  int expected = -1;
  if (op >= 25060 && op <= 25196) expected = 1;
  else if (op >= 25198 && op <= 25363) expected = 2;
  else if (op >= 25365 && op <= 25447) expected = 3;
  else if (op >= 25449 && op <= 25470) expected = 4;
  else if (op >= 25472 && op <= 25477) expected = 5;
  if (expected >= 0 && expected != n) SetNamedError(kErrArgumentCount, "", rpn_opcode_name(op) + " function");
}

// Reads one token from pos onwards. The operandExpected flag must be right before the call, since
// it decides between the unary and binary forms of plus and minus.
void RPNCompiler::Scan() {
  // Operands of the previous token are cleared first, as many tokens set none of their own and
  // second must read 0 unless a branch fills it.
  index = 0;
  second = 0;
  value = 0.0;
  word.clear();
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  tokenStart = pos;
  // Numbers, names and functions keep this class; operators and logical keywords replace it.
  tokenClass = 6;
  if (pos >= text.size()) {
    token = rpn::kEnd;
    tokenClass = 1;
    return;
  }
  const char c = text[pos];
  auto single = [&](int32_t t, int cls) {
    token = t;
    tokenClass = cls;
    ++pos;
  };
  switch (c) {
    case '(': return single(rpn::kOpen, 1);
    case ')': return single(rpn::kClose, 1);
    case ',': return single(rpn::kComma, 1);
    case '*': return single(rpn::kMul, 4);
    case '/': return single(rpn::kDiv, 4);
    case '+': return single(operandExpected ? rpn::kUnaryPlus : rpn::kAdd, 3);
    case '-':
      // In "-x - y" the first minus becomes kNeg in class 5 and the second kSub in class 3.
      if (operandExpected) return single(rpn::kNeg, 5);
      return single(rpn::kSub, 3);
    case '^': return single(rpn::kPow, 6);
    case '[':
    case ']':
      // ARMA brackets belong to estimation specifications, which this compiler does not take.
      SetNamedError(kErrSyntax, "", std::string(1, c));
      return;
    case '<':
    case '=':
    case '>': {
      ++pos;
      // Blanks may separate the two characters, so "< =" reads as kLe. The cursor already stands
      // past the first character, so a one-character operator needs no further move.
      size_t p = pos;
      while (p < text.size() && text[p] == ' ') ++p;
      const char n = p < text.size() ? text[p] : '\0';
      tokenClass = 2;
      auto two = [&](int32_t t) {
        token = t;
        pos = p + 1;
      };
      if (c == '<') {
        if (n == '=') return two(rpn::kLe);
        if (n == '>') return two(rpn::kNe);
        token = rpn::kLt;
      } else if (c == '>') {
        if (n == '<') return two(rpn::kNe);
        if (n == '=') return two(rpn::kGe);
        token = rpn::kGt;
      } else {
        // The reversed spellings "=>" and "=<" mean the same as ">=" and "<=".
        if (n == '>') return two(rpn::kGe);
        if (n == '<') return two(rpn::kLe);
        token = rpn::kEq;
      }
      return;
    }
    default:
      break;
  }
  // Blanks and operators are dealt with by now, so this fails only on an embedded null character,
  // which ends the expression.
  if (!ReadWord()) {
    token = rpn::kEnd;
    tokenClass = 1;
    return;
  }
  const bool at = word[0] == '@';
  // Keywords are compared without the "@" and in capitals only; a lower-case spelling is not
  // recognised as a keyword.
  const std::string bare = at ? word.substr(1) : word;
  // Numbers.
  if (!at && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '.') && rpn_is_number(word)) {
    // A word that starts with a digit but is no number, such as "2X", goes on to the name lookup
    // instead.
    token = rpn::kConst;
    value = rpn_number_value(word);
    return;
  }
  // Keywords by length, with or without "@".
  if (bare == "D") {
    token = rpn::kDiff;
    return;
  }
  if (bare == "OR") {
    token = rpn::kOr;
    tokenClass = 1;
    return;
  }
  if (bare == "NA") {
    token = rpn::kNA;
    return;
  }
  if (bare == "AND") {
    token = rpn::kAnd;
    tokenClass = 1;
    return;
  }
  if (bare == "NOT") {
    token = rpn::kNot;
    tokenClass = 5;
    return;
  }
  if (bare == "RND") {
    token = rpn::kRnd;
    return;
  }
  if (bare == "DLOG") {
    token = rpn::kDlog;
    return;
  }
  if (bare == "NRND") {
    token = rpn::kNrnd;
    return;
  }
  // Three-letter functions in this table work without "@". A three-letter word not found there
  // falls through and may still name an object.
  if (bare.size() == 3) {
    if (int32_t op = rpn_find_plain_function(bare)) {
      token = op;
      CheckArguments(token);
      return;
    }
  }
  if (at) {
    ScanAtName(bare);
    return;
  }
  ScanPlainName();
}

// Resolves a name written with "@" by trying one table or keyword after another; the first match
// wins. A name that matches nothing ends in kErrNotFunction.
void RPNCompiler::ScanAtName(const std::string& bare) {
  if (bare == "COEF") {
    token = rpn::kParam;
    const std::vector<std::string> options = SplitOptions(ParenthesisedText(true));
    if (options.empty() || options[0].empty()) {
      SetNamedError(kErrIndexMissing, "", "for @COEF");
      return;
    }
    int k = 0;
    if (!ParseInteger(options[0], k) || k < 1 || k > kMaxParameterElements) {
      SetNamedError(kErrInvalidIndex, options[0], "for @COEF");
      return;
    }
    double initial = dNA;
    if (options.size() > 1 && !options[1].empty()) {
      if (!rpn_is_number(options[1])) {
        SetNamedError(kErrSyntax, options[1], "for @COEF");
        return;
      }
      initial = rpn_number_value(options[1]);
    }
    // The parameter must exist before its start value is stored. Elements count from 1 in the text
    // and from 0 here: "@COEF(2,0.5)" sets paramVector[1] to 0.5 and index to 1. Without a start
    // value the stored one is left alone.
    equation.EnsureParameter(k - 1);
    if (!IsNA(initial)) equation.paramVector[static_cast<size_t>(k - 1)] = initial;
    index = k - 1;
    return;
  }
  if (int32_t op = rpn_find_function(bare)) {
    if (rpn_is_series_function(op) || op == 25507 || op == 25601 || op == 25602) return ScanSeriesFunction(op);
    token = op;
    CheckArguments(token);
    return;
  }
  if (int32_t op = rpn_find_draw_function(bare)) {
    // The normal draw shares its token with the NRND keyword.
    token = op == rpn::kRNorm ? rpn::kNrnd : op;
    return;
  }
  if (int32_t op = rpn_find_date_function(bare)) {
    token = op;
    const std::vector<std::string> options = SplitOptions(ParenthesisedText(true));
    int offset = 0;
    // The offset is optional and stays 0 when there are no options.
    if (!options.empty() && !ParseInteger(options[0], offset)) {
      SetNamedError(kErrBadLag, word);
      return;
    }
    index = offset;
    return;
  }
  // Inline groups are accepted only while a group argument is being read; elsewhere the name runs
  // on to the error at the end.
  if (bare == "GRP" && groupArgument) return ScanInlineGroup();
  if (bare == "OBSNUM") return ScanObservationKeyword(rpn::kObsNum);
  if (bare == "TREND") return ScanObservationKeyword(rpn::kTrend);
  if (bare == "TRENDBR") return ScanObservationKeyword(rpn::kTrendBr);
  if (bare == "TRENDC") return ScanObservationKeyword(rpn::kTrendC);
  if (bare == "CELLID") return ScanObservationKeyword(rpn::kCellId);
  if (bare == "OBSID") return ScanObservationKeyword(rpn::kObsId);
  if (bare == "CROSSID") {
    token = rpn::kCrossId;
    return;
  }
  if (bare == "SEAS") {
    token = rpn::kSeas;
    // Seasons are defined only for quarterly and monthly pages, so a missing page or another
    // frequency is an error.
    if (!page || (page->PeriodsPerYear() != 4 && page->PeriodsPerYear() != 12)) {
      SetNamedError(kErrSeasFrequency, "");
      return;
    }
    const std::vector<std::string> options = SplitOptions(ParenthesisedText(true));
    int season = 0;
    int offset = 0;
    // The season is required and the offset optional: "@SEAS(2,-1)" gives index 2 and second -1.
    if (options.empty() || !ParseInteger(options[0], season) ||
        (options.size() > 1 && !ParseInteger(options[1], offset))) {
      SetNamedError(kErrBadLag, word);
      return;
    }
    index = season;
    second = offset;
    return;
  }
  // Members of a default equation are not available to this compiler.
  SetNamedError(kErrNotFunction, word);
}

// Computes the function over the series during the scan and stores the result as a record of the
// equation; the token only points to that record. The arguments are consumed here, so the parser
// does not see them.
void RPNCompiler::ScanSeriesFunction(int32_t op) {
  token = op;
  if (op == 25601 || op == 25602) return SetNamedError(kErrSeriesInStringFunction, "", " - " + word);
  if (op == 25507) op = 25506;  // @INNER is @CROSS
  // @DCUMDP, @DCUMDN, @DCUMDZ are the first differences of @CUMDP, @CUMDN, @CUMDZ.
  const bool differenced = op >= 25577 && op <= 25579;
  // Each differenced code lies three above its cumulative one: 25577 is computed as 25574.
  if (differenced) op -= 3;
  if (!page) return SetNamedError(kErrNoWorkfile, "");
  bool present = false;
  const std::string inner = ParenthesisedText(true, &present);
  const std::string argumentText = present ? "(" + inner + ")" : std::string();
  // Building the record and computing it can each fail, so the error is checked after both. The
  // record is stored only afterwards, and a failed call leaves no entry behind.
  auto record = std::make_shared<RPNSeriesFunction>(equation, op, argumentText, word, 0, tolerance);
  if (ErrorCode() != 0) return;
  record->Compute(tolerance);
  if (ErrorCode() != 0) return;
  token = record->HasAlphaResult() ? rpn::kRecordAlpha : rpn::kRecord;
  // The size before the insertion is the position the new record will take.
  index = static_cast<int32_t>(equation.specialRecords.size());
  if (differenced) {
    // The parser writes the record, its copy one observation back and a subtraction.
    second = index + 2;
    equation.specialRecords.push_back(record);
    equation.specialRecords.push_back(std::make_shared<RPNSeriesFunction>(*record, -1));
    return;
  }
  equation.specialRecords.push_back(std::move(record));
}

// Reads the optional offset of an observation keyword and may swap the token for the simpler
// kObsNum. Without a page the token stands as it is and the options are left in the text.
void RPNCompiler::ScanObservationKeyword(int32_t op) {
  token = op;
  if (!page) return;
  const std::vector<std::string> options = SplitOptions(ParenthesisedText(true));
  const bool trendFamily = op == rpn::kTrend || op == rpn::kTrendBr || op == rpn::kTrendC;
  // On an unstructured page the trends also become kObsNum, so this start value is what sets them
  // apart: 0 for a trend, 1 for the others.
  index = trendFamily ? 0 : 1;
  second = 0;
  if (trendFamily && !options.empty() && !options[0].empty()) {
    // A base date needs the page's date services, which reach the engine through its page only
    // as observation positions.
    SetNamedError(kErrBadLag, word, "(base dates of @TREND are not supported here)");
    return;
  }
  const bool structured = page->CrossSections() > 1;
  if (op != rpn::kTrendBr && !structured) token = rpn::kObsNum;
  // A trend keeps its first option for the base date, so its offset comes second: "@TREND(,2)" on
  // an unstructured page gives index 2, while "@OBSNUM(2)" gives 3.
  const size_t offsetOption = trendFamily ? 1 : 0;
  if (options.size() > offsetOption && !options[offsetOption].empty()) {
    int offset = 0;
    if (!ParseInteger(options[offsetOption], offset)) {
      SetNamedError(kErrBadLag, word);
      return;
    }
    if (token == rpn::kTrend || token == rpn::kTrendC || token == rpn::kTrendBr) second = offset;
    else index += offset;
  }
}

void RPNCompiler::ScanPlainName() {
  // Subexpression names are tried first, so they hide page objects of the same name.
  for (size_t s = 0; s < subexpressionNames.size(); ++s) {
    if (subexpressionNames[s] == word) {
      token = rpn::kSlotRead;
      index = static_cast<int32_t>(s);
      return;
    }
  }
  // The size test keeps a lone quote from passing as both the opening and the closing one.
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
    token = rpn::kString;
    index = equation.AddString(word.substr(1, word.size() - 2));
    return;
  }
  if (!page) {
    SetNamedError(kErrNoWorkfile, "");
    return;
  }
  const size_t dot = word.find('.');
  // A leading dot, or a "::" after the dot, means that the word is looked up whole as an object
  // name.
  if (dot != std::string::npos && dot >= 1 && word.find("::", dot) == std::string::npos) return ScanMember(dot);
  ScanObject(word);
}

// Builds the group from series and alpha series on the page, each with an optional fixed lag. The
// first bad member stops the work before anything is added to the equation.
void RPNCompiler::ScanInlineGroup() {
  // @GRP(x, y(-1), ...): a group made on the spot from its series.
  const std::string inner = ParenthesisedText(true);
  auto members = std::make_shared<std::vector<ExprGroupMember>>();
  for (const std::string& part : SplitOptions(inner)) {
    // "Y(-1)" splits into the name "Y" and the lag -1; without a parenthesis the whole part is the
    // name and the lag stays 0.
    const size_t open = part.find('(');
    const std::string name = trim_white_space(part.substr(0, open));
    int lag = 0;
    if (open != std::string::npos) {
      const size_t close = part.rfind(')');
      if (close == std::string::npos || close < open || !ParseInteger(part.substr(open + 1, close - open - 1), lag)) {
        return SetNamedError(kErrBadLag, "", part);
      }
    }
    const ExprObjectRef object = name.empty() ? ExprObjectRef() : page->Find(name);
    if (object.kind != ExprObjectKind::kSeries && object.kind != ExprObjectKind::kAlpha) {
      return SetNamedError(kErrNotDefined, part.empty() ? word : part);
    }
    ExprGroupMember m;
    // The name keeps its lag text, while the lag itself is held separately in m.lag.
    m.name = part;
    m.lag = lag;
    if (object.kind == ExprObjectKind::kSeries) m.values = object.values;
    else m.alpha = object.handle;
    members->push_back(m);
  }
  if (members->empty()) return SetNamedError(kErrSyntax, word);
  ExprObjectRef group;
  group.kind = ExprObjectKind::kGroup;
  group.members = std::move(members);
  token = rpn::kGroupRef;
  index = equation.AddSampleObject("@GRP(" + inner + ")", group, 0);
}

// Reads a member of an object at once and turns it into a string or constant token, so the
// compiled equation holds the value as it was during the scan.
void RPNCompiler::ScanMember(size_t dot) {
  constexpr int kTokenWithArguments = 263;
  constexpr int kTokenObjectValued = 264;
  constexpr int kTokenTwoArguments = 265;
  constexpr int kTokenUnknown = 1401;
  const std::string object = word.substr(0, dot);
  const std::string member = word.substr(dot + 1);
  const int cls = page->MemberToken(object, member);
  if (cls == 0) return SetNamedError(kErrNotDefined, word);
  std::string argument;
  // Arguments are consumed only for these classes; after other members a parenthesis stays in the
  // text for the parser.
  if (cls == kTokenWithArguments || cls == kTokenTwoArguments || cls == kTokenUnknown) argument = ParenthesisedText(true);
  // An object-valued member (a vector or matrix such as @COEFS) is read by its element index.
  std::string element;
  if (cls == kTokenObjectValued) element = ParenthesisedText(true);
  ExprMemberValue value;
  if (!page->MemberValue(object, member, argument, value, element)) {
    // A silent failure or kErrNotMember is replaced by an error that names the whole word; a more
    // specific error is kept.
    if (ErrorCode() == 0 || ErrorCode() == kErrNotMember) {
      ClearError();
      SetNamedError(kErrNotFunction, word);
    }
    return;
  }
  if (value.isText) {
    token = rpn::kString;
    index = equation.AddString(value.text);
    return;
  }
  token = rpn::kConst;
  // The local value hides the compiler's field of that name, hence the explicit this.
  this->value = value.number;
}

// Looks a name up on the page and picks the token by the object's kind. Series, alpha series and
// names not found leave the switch for the series rule at the end, where lags and the creation of
// new series are handled.
void RPNCompiler::ScanObject(const std::string& name) {
  ExprObjectRef object = page->Find(name);
  if (object.kind == ExprObjectKind::kString) {
    token = rpn::kString;
    index = equation.AddString(object.text);
    return;
  }
  // Kept so that a computed lag can be handed back to the parser after its text has been consumed.
  const size_t before = pos;
  bool present = false;
  const std::string inner = ParenthesisedText(true, &present);
  if (present) {
    // Every argument must hold something other than blanks and signs.
    for (const std::string& part : SplitOptions(inner)) {
      // Catches an empty or sign-only argument, as in "X(1,)" or "X(+)".
      if (part.find_first_not_of(" +-") == std::string::npos) {
        SetNamedError(kErrBadLag, "", word);
        return;
      }
    }
    // "X()" yields no parts, so the loop above never sees it and it needs its own test.
    if (trim_white_space(inner).empty()) {
      SetNamedError(kErrBadLag, "", word);
      return;
    }
  }
  const std::vector<std::string> options = present ? SplitOptions(inner) : std::vector<std::string>();
  switch (object.kind) {
    case ExprObjectKind::kSample:
      if (options.size() > 1) return SetNamedError(kErrBadLag, "", "for sample " + word);
      token = rpn::kSampleObject;
      {
        int lag = 0;
        if (!options.empty() && !ParseInteger(options[0], lag)) return SetNamedError(kErrBadLag, "", word);
        index = equation.AddSampleObject(name, object, lag);
      }
      return;
    case ExprObjectKind::kScalar:
      if (!options.empty()) return SetNamedError(kErrBadLag, "", "for scalar " + word);
      token = rpn::kConst;
      // The scalar's current value is copied into the token, not a reference to the object.
      value = object.scalar;
      return;
    case ExprObjectKind::kCoefVector: {
      if (options.size() != 1) return SetNamedError(kErrBadLag, "", "for coefficient " + word);
      int element = 0;
      // Elements count from 1 in the text: with length 5, element 3 is stored as 2, and 0 or 6 is
      // an error.
      if (!ParseInteger(options[0], element) || element < 1 || element > object.length) {
        return SetNamedError(kErrInvalidIndex, options[0], word);
      }
      token = rpn::kCoef;
      index = equation.AddCoefficient(name, object, element - 1);
      return;
    }
    case ExprObjectKind::kOther:
      return SetNamedError(kErrSyntax, word);
    case ExprObjectKind::kGroup: {
      if (options.empty()) {
        if (!groupArgument) return SetNamedError(kErrNoGroupIndex, word);
        token = rpn::kGroupRef;
        index = equation.AddSampleObject(name, object, 0);
        return;
      }
      int member = 0;
      if (options.size() != 1 || !ParseInteger(options[0], member)) return SetNamedError(kErrBadGroupIndex, word);
      const int count = object.members ? static_cast<int>(object.members->size()) : 0;
      if (member < 1 || member > count) return SetNamedError(kErrBadGroupIndex, word);
      const ExprGroupMember& m = (*object.members)[static_cast<size_t>(member - 1)];
      // A member's name may carry its lag, as in "Y(-1)"; only "Y" is looked up, and the lag comes
      // from m.lag.
      std::string base = m.name.substr(0, m.name.find('('));
      ExprObjectRef ref = page->Find(trim_white_space(base));
      if (ref.kind != ExprObjectKind::kSeries && ref.kind != ExprObjectKind::kAlpha) return SetNamedError(kErrBadGroupIndex, word);
      token = ref.kind == ExprObjectKind::kAlpha ? rpn::kAlpha : rpn::kSeries;
      index = equation.AddOperand(trim_white_space(base), ref, m.lag);
      return;
    }
    default:
      break;
  }
  // The series rule.
  if (options.size() > 1) return SetNamedError(kErrBadLag, "", "for series " + word);
  int lag = 0;
  // "X(-1)" is a fixed lag, while an argument that is no integer, as in "X(K)", makes the lag a
  // computed one.
  const bool computed = !options.empty() && !ParseInteger(options[0], lag);
  // With a nonzero tolerance an unknown name is replaced by the page's missing series, except in
  // the target.
  if (!object && tolerance != 0 && !readingTarget) object = page->MissingSeries();
  if (!object) {
    if (!newSeriesAllowed) return SetNamedError(kErrNotDefined, word);
    // A series that does not exist yet cannot be created through a computed lag.
    if (computed) return SetNamedError(kErrNotDefined, word);
    object = page->CreateSeries(name, false);
    if (!object) return;
    // The handle is remembered only for a target, so series created elsewhere in the expression
    // are not recorded here.
    if (readingTarget) createdTarget = object.handle;
  }
  const bool alpha = object.kind == ExprObjectKind::kAlpha;
  if (computed) {
    equation.properties |= kPropComputedLags;
    if (name == equation.targetName) equation.properties |= kPropComputedTargetLag;
    // Computed lags are accepted only while an assignment is running. The property flags are
    // already set by then, even if this fails.
    if (rpn_running_assignments() == 0) return SetNamedError(kErrComputedLag, "");
    index = equation.AddOperand(name, object, 0);
    // Both codes fall in the two-argument range of CheckArguments: the operand with lag 0 is the
    // first argument and the lag expression the second.
    token = alpha ? 25359 : 25358;
    pos = before;  // the parser reads the lag expression as the second argument
    return;
  }
  token = alpha ? rpn::kAlpha : rpn::kSeries;
  index = equation.AddOperand(name, object, lag);
}
