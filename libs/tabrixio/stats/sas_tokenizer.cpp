/*
 * Splits SAS program text into tokens, one per call, with the caller's flags deciding how
 * ambiguous text such as "8.2" or "5-10" reads. The scanner sees two characters at a time,
 * current_ and next_, and next_token picks a sub-scanner from them. A sub-scanner that has read
 * too far returns characters through push_back, and advance() drains that stack before it asks
 * read_char for more. A zero character stands for the end of the input. SasListTokenizer skips all
 * this and replays tokens that were scanned before.
 */
#include "libs/tabrixio/stats/sas_tokenizer.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/stat_text.h"

using tabrix::common::equal_ignoring_case;

namespace tabrix::io {
namespace {

// Number and name loops stop at this length and leave the rest for the next token, but a quoted
// string that reaches it raises an error, so 254 characters is the longest literal.
constexpr size_t kMaxText = 255;

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_letter(c) || is_digit(c); }

const char* operator_text(int32_t code) {
  // The index is the operator code, so the order must match sas_operator: 16 gives "**" and 35
  // gives "in".
  static const char* const texts[] = {"",  "(", ")", "{", "}",  "[",  "]", ";",  ",",  "?",  "@",  "#",
                                      "$", "+", "-", "*", "**", "/",  "\\", "%", "'",  "!",  "^",  ":",
                                      "~", "=", "<", "<=", ">", ">=", "<>", "><", "&", "|", "||", "in"};
  return code >= 0 && code <= 35 ? texts[code] : "";
}

// "COMMA10" and its decimals as a format specification.
sas_format_spec format_of(const std::string& gathered, const std::string& decimals) {
  // The point is added even without decimals: "COMMA10" and "" are parsed as "COMMA10.".
  return parse_sas_format_spec(gathered + "." + decimals);
}

// The token is an integer when the caller asked for integers and v is one that fits, else a number.
void set_number_value(sas_token& t, double v, bool as_integer) {
  if (as_integer) {
    t.kind = sas_token_kind::integer;
    // Converting a double outside the int32 range is undefined, so callers test the range before
    // they pass as_integer.
    t.value = static_cast<int32_t>(v);
  } else {
    t.kind = sas_token_kind::number;
    t.number = v;
  }
}

}  // namespace

bool sas_token::is_name(const char* keyword) const { return kind == sas_token_kind::name && equal_ignoring_case(name, keyword); }

std::string sas_token::text() const {
  char buffer[64];
  switch (kind) {
    case sas_token_kind::name: return name;
    case sas_token_kind::string: return "\"" + (literal ? *literal : std::string()) + "\"";
    case sas_token_kind::number: std::snprintf(buffer, sizeof buffer, "%g", number); return buffer;
    case sas_token_kind::op: return operator_text(value);
    case sas_token_kind::format: {
      // A format with no name and code 0 shows as "NA", whatever its width.
      if (format.name.empty() && format.code == 0) return "NA";
      std::string s = format.name;
      if (format.width > 0) s += std::to_string(format.width);
      s += ".";
      if (format.decimals > 0) s += std::to_string(format.decimals);
      return s;
    }
    case sas_token_kind::range:
      return range.prefix + std::to_string(range.first) + "-" + range.prefix + std::to_string(range.last);
    case sas_token_kind::integer: return std::to_string(value);
    case sas_token_kind::columns: return std::to_string(value) + "-" + std::to_string(last_column);
    case sas_token_kind::none: return std::string();
    case sas_token_kind::end: return "end of file";
  }
  return std::string();
}

void SasLexer::advance() {
  current_ = next_;
  // Returned characters come before fresh input, and the back of the vector is the one to read
  // next.
  if (!pushed_.empty()) {
    next_ = pushed_.back();
    pushed_.pop_back();
  } else {
    next_ = read_char();
  }
}

// Shifts the window back one place: c becomes current_, the old current_ becomes next_, and the
// old next_ goes on the stack. To return several characters, callers push the last one first.
void SasLexer::push_back(char c) {
  pushed_.push_back(next_);
  next_ = current_;
  current_ = c;
}

// The window is loaded on first use, because a base constructor could not reach the derived
// read_char. An empty source is read once, not twice.
void SasLexer::fill() {
  if (initialised_) return;
  initialised_ = true;
  current_ = read_char();
  next_ = current_ ? read_char() : 0;
}

// Works on raw characters instead of tokens, so the first ';' ends the skip whatever surrounds it.
bool SasLexer::skip_statement() {
  fill();
  while (current_) {
    const char c = current_;
    advance();
    if (c == ';') return true;
  }
  return false;
}

sas_token SasLexer::next_token(int32_t flags) {
  fill();
  // Loops because a comment may be followed by more blanks or another comment.
  for (;;) {
    while (current_ && std::isspace(static_cast<unsigned char>(current_))) advance();
    if (current_ == '/' && next_ == '*') {
      advance();
      advance();
      while (current_ && !(current_ == '*' && next_ == '/')) advance();
      if (current_) advance(), advance();
      continue;
    }
    break;
  }
  const char c = current_;
  if (is_digit(c) || (c == '.' && is_digit(next_))) return number_token(flags);
  // A point without a digit is a missing value: "." alone, or ".A" to ".Z" and "._" for the
  // special ones.
  if (c == '.') {
    advance();
    sas_token t;
    t.kind = sas_token_kind::number;
    if (is_letter(current_)) {
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(current_)));
      const uint64_t index = letter == '_' ? 26 : static_cast<uint64_t>(letter - 'A');
      // The letter's index sits in the low bits of a quiet NaN, so ".C" carries 2 and "._" carries
      // 26.
      t.number = std::bit_cast<double>((uint64_t{0x7FF80000} << 32) | index);
      advance();
    } else {
      // The sign bit keeps a plain missing value apart from ".A", whose index is 0.
      t.number = std::bit_cast<double>(uint64_t{0xFFF8000000000000ull});
    }
    return t;
  }
  if (c == '"' || c == '\'') return literal_token();
  if (c == '$' && is_alnum(next_) && next_ != '_') return dollar_token();
  if (is_letter(c)) return name_token(flags);
  if (c == 0) {
    // Nothing is consumed here, so further calls return end again.
    sas_token t;
    t.kind = sas_token_kind::end;
    return t;
  }
  return operator_token();
}

sas_token SasLexer::number_token(int32_t flags) {
  sas_token t;
  std::string text;
  if (current_ == '0' && (next_ == 'x' || next_ == 'X')) {
    advance();
    advance();
    while (std::isxdigit(static_cast<unsigned char>(current_)) && text.size() < kMaxText) text.push_back(current_), advance();
    // "0x1F" gives 31, and "0x" without digits gives 0.
    const double v = text.empty() ? 0 : static_cast<double>(std::strtoull(text.c_str(), nullptr, 16));
    set_number_value(t, v, (flags & kScanIntegers) && v <= INT32_MAX);
    return t;
  }
  while (is_digit(current_) && text.size() < kMaxText) text.push_back(current_), advance();
  if ((flags & kScanColumns) && current_ == '-' && !text.empty()) {
    advance();
    while (current_ == ' ' || current_ == '\t') advance();
    if (is_digit(current_)) {
      std::string second;
      while (is_digit(current_) && second.size() < kMaxText) second.push_back(current_), advance();
      // A point or letter after the second number means it was no column range, as in "5-10.2".
      if (current_ != '.' && !is_letter(current_)) {
        t.kind = sas_token_kind::columns;
        t.value = std::atoi(text.c_str());
        t.last_column = std::atoi(second.c_str());
        return t;
      }
      // Digits go back last first and then the minus, so "5-10.2" yields 5 now and "-10.2" is
      // scanned afresh.
      for (size_t i = second.size(); i-- > 0;) push_back(second[i]);
      push_back('-');
    } else {
      push_back('-');
    }
  }
  bool integral = true, exponent = false;
  std::string fraction;
  if (current_ == '.') {
    integral = false;
    text.push_back('.');
    advance();
    while (is_digit(current_) && text.size() < kMaxText) fraction.push_back(current_), text.push_back(current_), advance();
  }
  // The character after the letter must fit an exponent, otherwise the letter starts the next
  // token. A SAS "1D3" is stored as "1e3" because strtod does not know 'd'.
  if ((current_ == 'e' || current_ == 'E' || current_ == 'd' || current_ == 'D') &&
      (is_digit(next_) || next_ == '+' || next_ == '-')) {
    integral = false;
    exponent = true;
    text.push_back('e');
    advance();
    if (current_ == '+' || current_ == '-') text.push_back(current_), advance();
    while (is_digit(current_) && text.size() < kMaxText) text.push_back(current_), advance();
  }
  // With kScanWidths, "8.2" and "8." become formats, while a plain "8" remains a number.
  if ((flags & kScanWidths) && !integral && !exponent) {
    t.kind = sas_token_kind::format;
    t.format = parse_sas_format_spec(text);
    return t;
  }
  const double v = std::strtod(text.c_str(), nullptr);
  set_number_value(t, v, (flags & kScanIntegers) && integral && v >= INT32_MIN && v <= INT32_MAX);
  return t;
}

sas_token SasLexer::literal_token() {
  const char quote = current_;
  advance();
  std::string text;
  while (current_) {
    if (current_ == quote) {
      if (next_ == quote) {
        // Skips one quote of a doubled pair and lets the other be stored below, so 'it''s' gives
        // it's.
        advance();
      } else {
        advance();
        break;
      }
    } else if (current_ == '^') {
      // A caret escapes the next character: ^n, ^r and ^t are control characters, and others, such
      // as ^^ or an escaped quote, stand for themselves.
      advance();
      const char e = current_;
      text.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e);
      if (text.size() >= kMaxText) raise(1921, "string literal not terminated");
      if (e) advance();
      continue;
    }
    text.push_back(current_);
    if (text.size() >= kMaxText) raise(1921, "string literal not terminated");
    advance();
  }
  sas_token t;
  // A letter directly after the closing quote changes the meaning of the literal.
  const char suffix = static_cast<char>(std::toupper(static_cast<unsigned char>(current_)));
  if (suffix == 'N') {
    advance();
    t.kind = sas_token_kind::name;
    t.name = text.substr(0, 32);
    return t;
  }
  if (suffix == 'D' || suffix == 'T') {
    advance();
    // Date and time literals are consumed whole but carry no value, so the caller gets kind none.
    t.kind = sas_token_kind::none;
    return t;
  }
  if (suffix == 'X') {
    advance();
    // Hex digits are taken in pairs with commas allowed between them: '41,42'x gives two bytes,
    // while '4'x raises an error.
    std::string bytes;
    for (size_t i = 0; i < text.size();) {
      if (text[i] == ',') {
        ++i;
        continue;
      }
      if (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
        raise(1921, "invalid hexadecimal string '" + text + "'");
      bytes.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
      i += 2;
    }
    text = bytes;
  }
  t.kind = sas_token_kind::string;
  t.literal = std::make_shared<const std::string>(std::move(text));
  return t;
}

sas_token SasLexer::dollar_token() {
  std::string gathered = "$";
  advance();
  while (is_alnum(current_) && gathered.size() < kMaxText) gathered.push_back(current_), advance();
  sas_token t;
  // The point decides: "$CHAR10." is a format, but "$CHAR10" is a dollar operator followed by a
  // name.
  if (current_ == '.') {
    advance();
    std::string decimals;
    while (is_digit(current_) && decimals.size() < kMaxText) decimals.push_back(current_), advance();
    t.kind = sas_token_kind::format;
    t.format = format_of(gathered, decimals);
    return t;
  }
  // Stops before index 0, since the '$' itself is consumed as the operator.
  for (size_t i = gathered.size(); i-- > 1;) push_back(gathered[i]);
  t.kind = sas_token_kind::op;
  t.value = kOpDollar;
  return t;
}

sas_token SasLexer::name_token(int32_t flags) {
  std::string name;
  while (is_alnum(current_) && name.size() < kMaxText) name.push_back(current_), advance();
  sas_token t;
  if (current_ == '.') {
    advance();
    if (flags & kScanDropPoint) {
      t.kind = sas_token_kind::name;
      t.name = name.substr(0, 32);
      return t;
    }
    std::string decimals;
    while (is_digit(current_) && decimals.size() < kMaxText) decimals.push_back(current_), advance();
    t.kind = sas_token_kind::format;
    t.format = format_of(name, decimals);
    return t;
  }
  // Cheap test before reading on: the name ends in a digit and the text after the minus starts
  // with the same character. Case counts, so "x1-X10" is not a range.
  if ((flags & kScanNameRanges) && is_digit(name.back()) && current_ == '-' && next_ == name[0]) {
    size_t digits = name.size();
    while (digits > 0 && is_digit(name[digits - 1])) --digits;
    const std::string prefix = name.substr(0, digits);
    // Records what is consumed after the name, so that a failed match can be undone exactly.
    std::string read = "-";
    advance();
    size_t matched = 0;
    while (matched < prefix.size() && current_ == prefix[matched]) read.push_back(current_), advance(), ++matched;
    std::string number;
    if (matched == prefix.size())
      while (is_digit(current_) && number.size() < 10) number.push_back(current_), read.push_back(current_), advance();
    // A letter after the digits, as in "x1-x10b", means the second part is a longer name.
    if (matched == prefix.size() && !number.empty() && !is_letter(current_)) {
      t.kind = sas_token_kind::range;
      t.range.prefix = prefix.substr(0, 32);
      t.range.first = std::atoi(name.c_str() + digits);
      t.range.last = std::atoi(number.c_str());
      return t;
    }
    // "x1-xy" thus yields the name x1, then a minus, then the name xy.
    for (size_t i = read.size(); i-- > 0;) push_back(read[i]);
  }
  t.kind = sas_token_kind::name;
  t.name = name.substr(0, 32);
  return t;
}

sas_token SasLexer::operator_token() {
  static const struct {
    char c;
    int32_t code;
  } simple[] = {{'(', 1}, {')', 2}, {'{', 3}, {'}', 4}, {'[', 5}, {']', 6}, {';', 7}, {',', 8}, {'?', 9}, {'@', 10},
                {'#', 11}, {'$', 12}, {'+', 13}, {'-', 14}, {'*', 15}, {'/', 17}, {'\\', 18}, {'%', 19}, {'!', 21},
                {'^', 22}, {':', 23}, {'~', 24}, {'=', 25}, {'&', 32}};
  sas_token t;
  t.kind = sas_token_kind::op;
  const char c = current_;
  for (const auto& s : simple)
    if (s.c == c) {
      advance();
      t.value = s.code;
      return t;
    }
  if (c == '<' || c == '>') {
    // Blanks may separate the two characters, so "< =" reads as "<=".
    advance();
    while (current_ == ' ') advance();
    if (c == '<') {
      t.value = current_ == '=' ? kOpLessEqual : current_ == '>' ? kOpNotEqual : kOpLess;
    } else {
      t.value = current_ == '=' ? kOpGreaterEqual : kOpGreater;
    }
    // The second character is consumed only when it formed a pair.
    if (t.value != kOpLess && t.value != kOpGreater) advance();
    return t;
  }
  if (c == '|') {
    advance();
    t.value = kOpBar;
    if (current_ == '|') advance(), t.value = kOpConcat;
    return t;
  }
  raise(1921, std::string("unrecognized character '") + c + "'");
}

char SasFileLexer::read_char() {
  char c = 0;
  // A failed read and a zero byte both come out as 0, which the scanner takes as the end.
  return file_.read_some(&c, 1) == 1 ? c : 0;
}

// Flags have no effect on stored tokens. The vector is held by reference and must outlive this
// object.
sas_token SasListTokenizer::next_token(int32_t) {
  if (next_ < tokens_.size()) return tokens_[next_++];
  sas_token t;
  t.kind = sas_token_kind::end;
  return t;
}

}  // namespace tabrix::io
