/*
 * Turns a stream of characters into tokens, one per next_token call, looking at most one character
 * ahead. A derived class supplies the characters through get_char, where 0 means the end; advance
 * shifts them through current_ and lookahead_, and the scanning code tests just these two. Blanks
 * and comments are skipped first, then the first character selects a number, name, string,
 * wildcard or operator. The two-character window is filled on the first call after construction or
 * restart, so new text needs a restart before it is read.
 */
#include "libs/tabrixcas/engine/lexer.h"

#include <bit>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixcas/engine/symbol_table.h"

using tabrix::common::equal_ignoring_case;

namespace tabrix::cas {

namespace {
constexpr size_t kTokenMax = 300;

// The test against 128 keeps the argument of isalpha in its valid range, so bytes of non-ASCII
// text never start or continue a name.
bool is_name_start(int c) { return (c < 128 && std::isalpha(c)) || c == '_' || c == '@'; }
bool is_name_char(int c) {
  return (c < 128 && std::isalnum(c)) || c == '_' || c == '$' || c == '.' || c == ':' ||
         c == '\\';
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return c < 128 && std::isxdigit(c); }

}  // namespace

double na_value() { return std::bit_cast<double>(uint64_t{0xFFF8000000000000ull}); }

const char* operator_text(int32_t code) {
  // The index is the OperatorCode value, so the order here must follow the enum exactly: OP_POWER
  // is 20 and finds "^".
  static const char* const kTexts[] = {
      "",   "(",  ")",  "{",  "}",  "[",  "]",  ";",  ",",  "?",  "@",  "#",  "+",  "-",  "*",
      "/",  "\\", "%",  "'",  "!",  "^",  ":",  "~",  "=",  "+=", "-=", "*=", "/=", "++", "--",
      "==", "!=", "<",  "<=", ">",  ">=", "<>", ":=", "&",  "&&", "|",  "||", "and", "or"};
  if (code < 0 || code > OP_OR) return "";
  return kTexts[code];
}

void name_from_text(char* buffer, const char* text) {
  size_t n = strnlen(text, kNameMax);
  std::memcpy(buffer, text, n);
  if (n < static_cast<size_t>(kNameMax)) buffer[n] = '\0';
  buffer[kNameMax] = '\0';
}

// Stops one short of count(), so the last element counted is never delivered. The cast keeps bytes
// above 127 positive.
int StringLexer::get_char() {
  if (position_ >= text_.count() - 1) return 0;
  return static_cast<unsigned char>(text_.data()[position_++]);
}

void Lexer::advance() {
  current_ = lookahead_;
  // Once current_ is 0 the source is not asked again, so the end is final and further calls of
  // next_token keep giving TK_END.
  lookahead_ = current_ ? get_char() : 0;
}

Token Lexer::scan_number() {
  Token t;
  scratch_.clear();
  if (current_ == '0' && (lookahead_ == 'x' || lookahead_ == 'X')) {
    advance();
    advance();
    while (is_hex(current_) && scratch_.size() < kTokenMax) {
      scratch_.push_back(static_cast<char>(current_));
      advance();
    }
    t.kind = TK_INT;
    // Clamping after each digit also keeps the 64-bit value from overflowing, however many digits
    // follow: 0xFFFFFFFF gives 2147483647. A bare 0x gives 0.
    uint64_t v = 0;
    for (char c : scratch_) {
      v = v * 16 + static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(c))
                                             ? c - '0'
                                             : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
      if (v > 2147483647u) v = 2147483647u;  // a positive overflow saturates
    }
    t.int_value = static_cast<int32_t>(v);
    return t;
  }
  bool real = false;
  while (is_digit(current_) && scratch_.size() < kTokenMax) {
    scratch_.push_back(static_cast<char>(current_));
    advance();
  }
  if (current_ == '.' && scratch_.size() < kTokenMax) {
    real = true;
    scratch_.push_back('.');
    advance();
    while (is_digit(current_) && scratch_.size() < kTokenMax) {
      scratch_.push_back(static_cast<char>(current_));
      advance();
    }
  }
  // The lookahead decides whether the letter belongs to the number: 2e5 is one real, but in 2ex
  // the number ends at 2 and ex becomes a name. The letter d is stored as e because strtod does
  // not read d as an exponent.
  if ((current_ == 'e' || current_ == 'E' || current_ == 'd' || current_ == 'D') &&
      (is_digit(lookahead_) || lookahead_ == '+' || lookahead_ == '-') &&
      scratch_.size() < kTokenMax) {
    real = true;
    scratch_.push_back('e');
    advance();
    if (current_ == '+' || current_ == '-') {
      scratch_.push_back(static_cast<char>(current_));
      advance();
    }
    size_t digits_at = scratch_.size();
    while (is_digit(current_) && scratch_.size() < kTokenMax) {
      scratch_.push_back(static_cast<char>(current_));
      advance();
    }
    // An exponent of four or more digits counts as 1000 in magnitude.
    if (scratch_.size() - digits_at >= 4) scratch_.replace(digits_at, std::string::npos, "1000");
  }
  double value = std::strtod(scratch_.c_str(), nullptr);
  // Decimal digits too large for an int become a real instead of saturating as hexadecimal ones
  // do: 3000000000 gives TK_REAL.
  bool integer = !real && value <= 2147483647.0;
  if (!integer) {
    t.kind = TK_REAL;
    t.real_value = value;
    return t;
  }
  int32_t iv = static_cast<int32_t>(value);
  // An integer followed directly by a colon or by a capital M, Q or S starts a date: 2020Q3 gives
  // year 2020, marker Q and period 3, and 2020:1:15 adds subperiod 15. A colon before an equals
  // sign is left alone so that := stays an operator.
  bool colon_date = current_ == ':' && lookahead_ != '=';
  bool letter_date = current_ == 'M' || current_ == 'Q' || current_ == 'S';
  if (colon_date || letter_date) {
    t.kind = TK_DATE;
    t.date.year = iv;
    t.date.marker = static_cast<char>(current_);
    advance();
    // Gives 0 when no digit follows and saturates at the largest int.
    auto read_int = [this]() {
      int64_t v = 0;
      while (is_digit(current_)) {
        v = v * 10 + (current_ - '0');
        if (v > 2147483647) v = 2147483647;
        advance();
      }
      return static_cast<int32_t>(v);
    };
    t.date.period = read_int();
    t.date.subperiod = -1;
    if (t.date.marker == ':' && current_ == ':') {
      advance();
      t.date.subperiod = read_int();
    }
    return t;
  }
  t.kind = TK_INT;
  t.int_value = iv;
  return t;
}

Token Lexer::next_token() {
  if (!started_) {
    current_ = get_char();
    lookahead_ = current_ ? get_char() : 0;
    started_ = 1;
  }
  while (current_) {
    while (current_ && current_ < 128 && std::isspace(current_)) advance();
    if (current_ == '/' && lookahead_ == '*') {
      advance();
      advance();
      while (current_ && !(current_ == '*' && lookahead_ == '/')) advance();
      if (current_) {
        advance();
        advance();
      }
    } else if (current_ == '/' && lookahead_ == '/') {
      while (current_ && current_ != '\n') advance();
    } else {
      break;
    }
  }
  Token t;
  if (!current_) {
    t.kind = TK_END;
    return t;
  }
  // The dot needs the lookahead: .5 is a number, while a dot without a digit after it stands for
  // the NA value.
  if (is_digit(current_) || (current_ == '.' && is_digit(lookahead_))) return scan_number();
  if (current_ == '.') {
    advance();
    t.kind = TK_REAL;
    t.real_value = na_value();
    return t;
  }
  if (is_name_start(current_)) {
    scratch_.clear();
    while (is_name_char(current_) || is_name_start(current_)) {
      if (scratch_.size() >= kTokenMax) break;
      scratch_.push_back(static_cast<char>(current_));
      advance();
    }
    // Reserved words are compared with the whole collected name, ignoring case, so AND is an
    // operator but andy remains a name.
    if (equal_ignoring_case(scratch_, "true") || equal_ignoring_case(scratch_, "false")) {
      t.kind = TK_BOOL;
      t.int_value = equal_ignoring_case(scratch_, "true") ? 1 : 0;
    } else if (equal_ignoring_case(scratch_, "na")) {
      t.kind = TK_REAL;
      t.real_value = na_value();
    } else if (equal_ignoring_case(scratch_, "@inf")) {
      t.kind = TK_REAL;
      t.real_value = std::numeric_limits<double>::infinity();
    } else if (equal_ignoring_case(scratch_, "and")) {
      t.kind = TK_OPERATOR;
      t.int_value = OP_AND;
    } else if (equal_ignoring_case(scratch_, "or")) {
      t.kind = TK_OPERATOR;
      t.int_value = OP_OR;
    } else {
      t.kind = TK_NAME;
      t.text = common::work_string(scratch_);
    }
    return t;
  }
  if (current_ == '"') {
    scratch_.clear();
    advance();
    while (current_) {
      if (current_ == '"') {
        // A doubled quote stands for one quote inside the string: "a""b" yields a"b. If the
        // closing quote is missing, the token holds everything up to the end of the text.
        if (lookahead_ == '"') {
          scratch_.push_back('"');
          advance();
          advance();
          continue;
        }
        advance();
        break;
      }
      scratch_.push_back(static_cast<char>(current_));
      advance();
    }
    t.kind = TK_STRING;
    t.text = common::work_string(scratch_);
    return t;
  }
  if (current_ == '#') {
    t.kind = TK_WILDCARD_CLASS;
    advance();
    // The letter is optional and only one is taken; without it wildcard_class stays 0.
    if (current_ && current_ < 128 && std::isalpha(current_)) {
      t.wildcard_class = static_cast<char>(current_);
      advance();
    }
    return t;
  }
  if (current_ == '`') {
    t.kind = TK_WILDCARD_CLASS;
    advance();
    if (current_ == '^') {
      advance();
      int c = current_;
      t.wildcard_class = static_cast<char>(c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c);
      if (current_) advance();
    } else {
      t.wildcard_class = static_cast<char>(current_);
    }
    return t;
  }
  // Consumes the given number of characters and fills t. The count is 0 where the caller has
  // already moved past the operator.
  auto op = [&](int32_t code, int consumed) {
    for (int i = 0; i < consumed; ++i) advance();
    t.kind = TK_OPERATOR;
    t.int_value = code;
    return t;
  };
  // Copies are needed because advance changes current_, and the comparison case below still has to
  // know whether it began with < or >.
  int c = current_, n = lookahead_;
  switch (c) {
    case '(': return op(OP_LPAREN, 1);
    case ')': return op(OP_RPAREN, 1);
    case '{': return op(OP_LBRACE, 1);
    case '}': return op(OP_RBRACE, 1);
    case '[': return op(OP_LBRACKET, 1);
    case ']': return op(OP_RBRACKET, 1);
    case ';': return op(OP_SEMICOLON, 1);
    case ',': return op(OP_COMMA, 1);
    case '?': return op(OP_QUESTION, 1);
    case '+': return n == '=' ? op(OP_PLUS_EQ, 2) : op(OP_PLUS, 1);
    case '-': return n == '=' ? op(OP_MINUS_EQ, 2) : op(OP_MINUS, 1);
    case '*': return n == '=' ? op(OP_TIMES_EQ, 2) : op(OP_TIMES, 1);
    case '/': return n == '=' ? op(OP_DIVIDE_EQ, 2) : op(OP_DIVIDE, 1);
    case '\\': return op(OP_BACKSLASH, 1);
    case '%': return op(OP_PERCENT, 1);
    case '\'': return op(OP_QUOTE, 1);
    case '!': return n == '=' ? op(OP_NOTEQ, 2) : op(OP_BANG, 1);
    case '^': return op(OP_POWER, 1);
    case ':': return n == '=' ? op(OP_ASSIGN, 2) : op(OP_COLON, 1);
    case '~': return op(OP_TILDE, 1);
    case '=': return n == '=' ? op(OP_EQEQ, 2) : op(OP_EQUAL, 1);
    case '&': return n == '&' ? op(OP_AMPAMP, 2) : op(OP_AMP, 1);
    case '|': return n == '|' ? op(OP_BARBAR, 2) : op(OP_BAR, 1);
    case '<':
    case '>': {
      advance();
      // Blanks inside a two-character comparison are skipped, so "<  =" reads as OP_LE and "<  >"
      // as OP_NEQ. The loop steps over a blank only if another blank or a fitting second character
      // follows; in "< b" it stops at once and the result is OP_LT.
      while (current_ == ' ' && (lookahead_ == ' ' || lookahead_ == '=' ||
                                 (c == '<' && lookahead_ == '>')))
        advance();
      if (current_ == '=') return op(c == '<' ? OP_LE : OP_GE, 1);
      if (c == '<' && current_ == '>') return op(OP_NEQ, 1);
      return op(c == '<' ? OP_LT : OP_GT, 0);
    }
    default:
      // The character is not consumed, so calling again gives the same token; the caller has to
      // stop here.
      t.kind = TK_BAD_CHAR;
      return t;
  }
}

}  // namespace tabrix::cas
