/*
 * Evaluates an integer expression by recursive descent: Sum calls Product, then Power, Unary and
 * Atom, each binding tighter, and a parenthesis leads from Atom back to Sum. They share pos_,
 * which only moves forward, and a false from one of them ends the whole evaluation. The caller's
 * value is written only on success.
 */
#include "data/workfile/sample/integer_text.h"

#include <cctype>
#include <climits>
#include <string>

namespace {

class IntegerParser {
public:
  explicit IntegerParser(const std::string& s) : s_(s) {}

  bool Parse(long& out) {
    if (!Sum(out)) return false;
    Skip();
    // Text left over is a failure: "2 3" stops after the 2.
    return pos_ == s_.size();
  }

private:
  void Skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  bool Peek(char c) {
    Skip();
    return pos_ < s_.size() && s_[pos_] == c;
  }
  // Half the range of long leaves room to add or subtract two accepted values before the next
  // check.
  static bool Fits(long long v) { return v >= LONG_MIN / 2 && v <= LONG_MAX / 2; }

  bool Sum(long& out) {
    if (!Product(out)) return false;
    while (Peek('+') || Peek('-')) {
      const char op = s_[pos_++];
      long rhs = 0;
      if (!Product(rhs)) return false;
      const long long v = op == '+' ? static_cast<long long>(out) + rhs : static_cast<long long>(out) - rhs;
      if (!Fits(v)) return false;
      out = static_cast<long>(v);
    }
    return true;
  }
  bool Product(long& out) {
    if (!Power(out)) return false;
    while (Peek('*') || Peek('/')) {
      const char op = s_[pos_++];
      long rhs = 0;
      if (!Power(rhs)) return false;
      if (op == '/') {
        if (rhs == 0) return false;
        // Division truncates towards zero: -7/2 gives -3.
        out /= rhs;
      } else {
        const long long v = static_cast<long long>(out) * rhs;
        if (!Fits(v)) return false;
        out = static_cast<long>(v);
      }
    }
    return true;
  }
  bool Power(long& out) {
    if (!Unary(out)) return false;
    if (Peek('^')) {
      ++pos_;
      long exponent = 0;
      // The recursion makes powers group from the right: 2^3^2 is 2^9 = 512. The base has already
      // taken its sign, so -2^2 is 4.
      if (!Power(exponent) || exponent < 0) return false;
      long long v = 1;
      for (long i = 0; i < exponent; ++i) {
        v *= out;
        if (!Fits(v)) return false;
      }
      out = static_cast<long>(v);
    }
    return true;
  }
  bool Unary(long& out) {
    if (Peek('-') || Peek('+')) {
      const char op = s_[pos_++];
      if (!Unary(out)) return false;
      if (op == '-') out = -out;
      return true;
    }
    return Atom(out);
  }
  bool Atom(long& out) {
    Skip();
    if (Peek('(')) {
      ++pos_;
      if (!Sum(out) || !Peek(')')) return false;
      ++pos_;
      return true;
    }
    const size_t start = pos_;
    long long v = 0;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      v = v * 10 + (s_[pos_++] - '0');
      if (!Fits(v)) return false;
    }
    // Without a digit there is no number, which rejects empty text and a lone sign.
    if (pos_ == start) return false;
    out = static_cast<long>(v);
    return true;
  }

  // Only a reference, so the string must outlive the parser.
  const std::string& s_;
  size_t pos_ = 0;
};

}  // namespace

bool eval_integer_text(const vstring& text, long& value, bool* plain) {
  const std::string& s = text.str();
  IntegerParser parser(s);
  long v = 0;
  if (!parser.Parse(v)) return false;
  value = v;
  // Plain means an optional sign directly followed by digits. "- 5" evaluates to -5 but is not
  // plain because of the blank.
  if (plain) {
    size_t i = s.find_first_not_of(" \t");
    if (i != std::string::npos && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t last = s.find_last_not_of(" \t");
    bool digits = i <= last;
    for (size_t k = i; digits && k <= last; ++k) digits = std::isdigit(static_cast<unsigned char>(s[k])) != 0;
    *plain = digits;
  }
  return true;
}
