/*
 * Rewrites an expression text in one left-to-right pass that copies separators to a buffer and
 * hands each word to a handler. Scan drives the pass, ReadWord and ReadArguments advance the
 * shared read position, and Word sorts out literals, keywords, @-names and page objects. Handlers
 * append to the shared buffer and may look back into it, or ahead in the text, to choose signs and
 * parentheses, so arguments must be consumed before a replacement is appended. Formulas and series
 * function arguments go through a nested Expander with its own state and options. A pending thread
 * error stops the scan at the next word.
 */
#include "lang/expr/expression_expander.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/errors/error_state.h"
#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_opcodes.h"
#include "lang/expr/rpn_series_function.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

namespace {

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

// Line ends, "[" and quotes are absent here because Scan and ReadWord treat them specially.
bool IsSeparator(char c) {
  return c == ' ' || c == '(' || c == ')' || c == '*' || c == ',' || c == '-' || c == '/' || c == '<' || c == '=' ||
         c == '>' || c == '+' || c == '^';
}

bool IsOperator(char c) { return c != ' ' && c != '(' && c != ')' && IsSeparator(c); }

// Takes an optional sign and digits with blanks around them: " -2 " passes, "2.5" and "- 2" do
// not. On false, out keeps its old value, which lets callers preset a lag of 0.
bool Integer(const std::string& text, long& out) {
  const std::string t = trim_white_space(text);
  if (t.empty()) return false;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t j = i; j < t.size(); ++j) {
    if (!std::isdigit(static_cast<unsigned char>(t[j]))) return false;
  }
  out = std::strtol(t.c_str(), nullptr, 10);
  return true;
}

// Fifteen significant digits keep short decimals short: 0.1 prints as "0.1", where 17 digits would
// give 0.10000000000000001.
std::string Number(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

// The last character of the buffer that is not a blank, with its position; npos when none.
size_t LastNonBlank(const std::string& buffer) {
  const size_t p = buffer.find_last_not_of(' ');
  return p;
}

// Serves one Run only, because Run does not reset the position or the flags. The page and the
// options are held by reference and must outlive the object.
class Expander {
public:
  Expander(ExprPage& page, const ExpansionOptions& options) : page_(page), o_(options) {}

  bool Run(const std::string& text, std::string& out) {
    const size_t blankLine = text.find("\r\n\r\n");
    if (blankLine != std::string::npos) {
      std::string a, b;
      // Both halves are expanded before the results are combined; putting the calls straight into
      // the || would skip the second half once the first had changed.
      const bool first = Expander(page_, o_).Run(text.substr(0, blankLine), a);
      const bool second = Expander(page_, o_).Run(text.substr(blankLine + 4), b);
      out = a + "\r\n\r\n" + b;
      return first || second;
    }
    text_ = text;
    buffer_.clear();
    buffer_.reserve(2048);
    Scan();
    out = buffer_;
    return changed_;
  }

private:
  void Scan() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // From a line end or "[" onwards the text is copied untouched, without any expansion or lag
      // shift.
      if (c == '\r' || c == '\n' || c == '[') {
        buffer_ += text_.substr(pos_);
        return;
      }
      if (IsSeparator(c)) {
        buffer_ += c;
        // The flag survives blanks and parentheses and is cleared after the next word, so it tells
        // a word whether an operator stands between it and the previous one.
        if (IsOperator(c)) operatorSeen_ = true;
        ++pos_;
        continue;
      }
      const std::string word = ReadWord();
      // An error left by an earlier word ends the scan here. The word just read and everything
      // after it are missing from the buffer.
      if (ErrorCode() != 0) {
        changed_ = true;
        return;
      }
      if (!Word(word)) return;
      operatorSeen_ = false;
    }
  }

  // Must start on a character that is no separator, line end or "[", so that at least one
  // character is consumed and the scan advances. A quoted text keeps its quotes, and one without a
  // closing quote runs to the end.
  std::string ReadWord() {
    const size_t start = pos_;
    if (text_[pos_] == '"') {
      const size_t end = text_.find('"', pos_ + 1);
      pos_ = end == std::string::npos ? text_.size() : end + 1;
      return text_.substr(start, pos_ - start);
    }
    while (pos_ < text_.size() && !IsSeparator(text_[pos_]) && text_[pos_] != '\r' && text_[pos_] != '\n' &&
           text_[pos_] != '[') {
      ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }

  // The parenthesised text right after the word (blanks skipped), consumed; false when none.
  bool ReadArguments(std::string& inner) {
    size_t p = pos_;
    while (p < text_.size() && text_[p] == ' ') ++p;
    // On failure pos_ stays put, so Scan later copies the parenthesis and handles its contents as
    // ordinary text.
    if (p >= text_.size() || text_[p] != '(') return false;
    int depth = 0;
    bool quoted = false;
    for (size_t q = p; q < text_.size(); ++q) {
      const char c = text_[q];
      if (c == '"') quoted = !quoted;
      // Parentheses inside quotes do not count towards the depth.
      if (quoted) continue;
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) {
        inner = text_.substr(p + 1, q - p - 1);
        pos_ = q + 1;
        return true;
      }
    }
    return false;
  }

  bool Word(const std::string& word) {
    const unsigned char first = static_cast<unsigned char>(word[0]);
    if (first < 32 || word[0] == '"') {
      buffer_ += word;
      return true;
    }
    const std::string upper = upper_ascii(word);
    if (word[0] == '@') return AtWord(word, upper);
    // A dot marks decimals such as 1.5 and object members, which are copied as they stand; a name
    // with "::" goes on to the object lookup even if it has a dot.
    if (word.find('.') != std::string::npos && word.find("::") == std::string::npos) {
      buffer_ += word;
      return true;
    }
    static const char* kKeywords[] = {"LOG", "SQR", "ABS", "EXP", "SIN", "COS", "D", "OR",
                                      "NA", "AND", "RND", "DLOG", "NRND", "NOT", "IF"};
    for (const char* k : kKeywords) {
      if (upper != k) continue;
      const bool spaced = upper == "AND" || upper == "OR" || upper == "NOT" || upper == "IF";
      // Keeps a word operator apart from what precedes it: "(X)AND(Y)" becomes "(X) AND(Y)".
      if (spaced && !operatorSeen_ && !buffer_.empty() && buffer_.back() != ' ') buffer_ += ' ';
      buffer_ += word;
      return true;
    }
    ObjectWord(word, upper);
    return true;
  }

  bool AtWord(const std::string& word, const std::string& upper) {
    if (word == "@") {
      // pos_ is already past the "@", so one step back copies it along with the rest; false then
      // ends the scan.
      buffer_ += text_.substr(pos_ - 1);
      pos_ = text_.size();
      return false;
    }
    const std::string bare = upper.substr(1);
    const int32_t op = rpn_find_function(bare);
    if (op != 0 && (rpn_is_series_function(op) || op == 25507)) {
      std::string inner;
      if (!ReadArguments(inner)) {
        buffer_ += word;
        return true;
      }
      // The lag shift is deliberately absent from the nested options, so series inside the
      // argument list keep their written lags. No restriction is passed either, so any formula
      // series in there may be replaced.
      ExpansionOptions nested;
      nested.expandFormulas = o_.expandFormulas;
      nested.expandCoefficients = o_.expandOther;
      nested.expandOther = o_.expandOther;
      std::string expanded;
      if (Expander(page_, nested).Run(inner, expanded)) changed_ = true;
      buffer_ += word + "(" + expanded + ")";
      return true;
    }
    if (o_.lagShift == 0) {
      buffer_ += word;
      return true;
    }
    const bool trendLike = bare == "TREND" || bare == "TRENDC" || bare == "SEAS";
    const bool dateLike = bare == "OBSNUM" || bare == "CELLID" || bare == "OBSID" || bare == "DAY" || bare == "DATE" ||
                          bare == "WEEKDAY" || bare == "YEAR" || bare == "QUARTER" || bare == "MONTH";
    // Other functions are copied by name alone. Scan then meets their argument list and shifts the
    // series in it, so with a shift of -1 "@F(X)" becomes "@F(X(-1))".
    if (!trendLike && !dateLike) {
      buffer_ += word;
      return true;
    }
    std::string inner;
    const bool present = ReadArguments(inner);
    const std::vector<std::string> parts = present ? rpn_split_arguments(inner) : std::vector<std::string>();
    buffer_ += word;
    if (trendLike) {
      const std::string firstArgument = parts.empty() ? std::string() : parts[0];
      long lag = 0;
      const bool hasLag = parts.size() > 1 && Integer(parts[1], lag);
      // The lag is the second argument here. With a shift of -1, "@TREND" becomes "@TREND(,-1)",
      // "@TREND(1990,1)" becomes "@TREND(1990)", and "@TREND(,1)" loses its list altogether.
      const long shifted = o_.lagShift + (hasLag ? lag : 0);
      if (hasLag && shifted == 0 && firstArgument.empty()) return true;
      buffer_ += "(" + firstArgument;
      if (shifted != 0) buffer_ += "," + std::to_string(shifted);
      buffer_ += ")";
      return true;
    }
    long lag = 0;
    if (!parts.empty()) Integer(parts[0], lag);
    // Here the lag is the first argument: with a shift of -1, "@YEAR" becomes "@YEAR(-1)" and
    // "@YEAR(1)" becomes "@YEAR".
    const long shifted = o_.lagShift + lag;
    if (shifted != 0) buffer_ += "(" + std::to_string(shifted) + ")";
    return true;
  }

  void ObjectWord(const std::string& word, const std::string& upper) {
    ExprObjectRef object = page_.Find(upper);
    const bool seriesLike = object.kind == ExprObjectKind::kSeries || object.kind == ExprObjectKind::kAlpha ||
                            object.kind == ExprObjectKind::kSample;
    if (!object) {
      // Returning before ReadArguments leaves a following list to Scan, which expands its contents
      // word by word.
      if (!o_.foreignAsSeries && word.find("::") == std::string::npos) {
        buffer_ += word;
        return;
      }
    } else if (object.kind == ExprObjectKind::kCoefVector && !o_.expandCoefficients) {
      buffer_ += word;
      return;
    } else if (!seriesLike && object.kind != ExprObjectKind::kGroup && object.kind != ExprObjectKind::kCoefVector &&
               !o_.expandOther) {
      buffer_ += word;
      return;
    }
    std::string inner;
    const bool present = ReadArguments(inner);
    const std::vector<std::string> parts = present ? rpn_split_arguments(inner) : std::vector<std::string>();
    const std::string asWritten = present ? word + "(" + inner + ")" : word;
    if (!object || seriesLike) {
      long lag = 0;
      const bool integer = parts.empty() || Integer(parts[0], lag);
      if (!integer) {
        // A lag that is no integer cannot be added up, so the shift is written as a sum: "X(N)"
        // with a shift of 2 becomes "X((N)+2)".
        buffer_ += o_.lagShift == 0 ? word + "(" + parts[0] + ")"
                                    : word + "((" + parts[0] + ")+" + std::to_string(o_.lagShift) + ")";
        return;
      }
      const long shifted = lag + o_.lagShift;
      if (object && o_.expandFormulas && AllowedFormula(upper)) {
        const std::string formula = page_.FormulaOf(object.handle);
        if (!formula.empty()) {
          // The total lag moves into the formula instead of staying on the name: if G is
          // "X+Y(-1)", then "G(-1)" yields "X(-1)+Y(-2)".
          AppendFormula(formula, static_cast<int>(shifted), o_.foreignAsSeries);
          return;
        }
      }
      buffer_ += shifted != 0 ? word + "(" + std::to_string(shifted) + ")" : word;
      return;
    }
    switch (object.kind) {
      case ExprObjectKind::kScalar:
        AppendNumber(object.scalar);
        return;
      case ExprObjectKind::kGroup: {
        long i = 0;
        const int count = object.members ? static_cast<int>(object.members->size()) : 0;
        // Elements count from 1; a missing, non-integer or out-of-range index leaves the text as
        // written.
        if (parts.size() != 1 || !Integer(parts[0], i) || i < 1 || i > count) {
          buffer_ += asWritten;
          return;
        }
        const ExprGroupMember& m = (*object.members)[static_cast<size_t>(i - 1)];
        // A member's name may carry its lag in parentheses. That part is cut off because m.lag
        // supplies the number: member X at lag -1 with a shift of -2 gives "X(-3)".
        const std::string base = trim_white_space(m.name.substr(0, m.name.find('(')));
        const int lag = m.lag + o_.lagShift;
        const ExprObjectRef member = page_.Find(upper_ascii(base));
        const std::string formula = o_.expandFormulas && member ? page_.FormulaOf(member.handle) : std::string();
        changed_ = true;
        if (!formula.empty()) {
          AppendFormula(formula, lag, false);
          return;
        }
        buffer_ += lag != 0 ? base + "(" + std::to_string(lag) + ")" : base;
        return;
      }
      case ExprObjectKind::kCoefVector: {
        long i = 0;
        // The index selects an element and is not a lag, so the shift does not touch it.
        if (parts.size() == 1 && Integer(parts[0], i) && i >= 1 && i <= object.length && object.values) {
          AppendNumber(object.values[i - 1]);
          changed_ = true;
          return;
        }
        buffer_ += asWritten;
        return;
      }
      default:
        buffer_ += asWritten;
        return;
    }
  }

  // Expects the upper-case name, since the comparison is exact. Without a list every name is
  // allowed.
  bool AllowedFormula(const std::string& name) const {
    if (!o_.restriction) return true;
    return std::find(o_.restriction->begin(), o_.restriction->end(), name) != o_.restriction->end();
  }

  void AppendFormula(const std::string& formula, int lag, bool foreign) {
    ExpansionOptions nested;
    nested.lagShift = lag;
    nested.expandFormulas = o_.expandFormulas;
    // Inside a formula, coefficient elements follow expandOther, not the outer expandCoefficients.
    nested.expandCoefficients = o_.expandOther;
    nested.expandOther = o_.expandOther;
    nested.foreignAsSeries = foreign;
    std::string expanded;
    Expander(page_, nested).Run(formula, expanded);
    AppendParenthesised(trim_white_space(expanded));
    changed_ = true;
  }

  // Whether text is one word followed by one argument list that runs to its end.
  static bool SingleCall(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    if (i == 0) return false;
    // A lone word counts as well, so "X" and "LOG(X)" need no parentheses, while "LOG(X)+1" and
    // "-X" do.
    if (i == text.size()) return true;
    if (text[i] != '(') return false;
    int depth = 0;
    for (size_t j = i; j < text.size(); ++j) {
      if (text[j] == '(') ++depth;
      if (text[j] == ')' && --depth == 0) return j + 1 == text.size();
    }
    return false;
  }

  // Drops the parentheses when both neighbours are quiet. For the formula X+Y, "G-1" becomes
  // "X+Y-1", but "2*G" becomes "2*(X+Y)" and "A-G" becomes "A-(X+Y)", since a minus in front would
  // otherwise apply to X alone.
  void AppendParenthesised(const std::string& e) {
    const size_t last = LastNonBlank(buffer_);
    const char before = last == std::string::npos ? '\0' : buffer_[last];
    size_t next = pos_;
    while (next < text_.size() && text_[next] == ' ') ++next;
    const char after = next < text_.size() ? text_[next] : '\0';
    const bool quietBefore = before == '\0' || before == '(' || before == '+';
    const bool quietAfter = after == '\0' || after == ')' || after == '+' || after == '-';
    if (quietBefore && quietAfter) {
      if (before == '+' && !e.empty() && (e[0] == '-' || e[0] == '+')) {
        // The formula's own sign replaces the plus, so "A+G" with the formula "-X" gives "A-X"
        // instead of "A+-X".
        buffer_[last] = e[0];
        buffer_ += e.substr(1);
      } else {
        buffer_ += e;
      }
      return;
    }
    buffer_ += SingleCall(e) ? e : "(" + e + ")";
  }

  void AppendNumber(double v) {
    if (IsNA(v)) {
      buffer_ += "NA";
      return;
    }
    const size_t last = LastNonBlank(buffer_);
    const char before = last == std::string::npos ? '\0' : buffer_[last];
    if (v < 0 && before == '+') {
      // Merges the signs: "A+S" with S at -2 becomes "A-2".
      buffer_[last] = '-';
      buffer_ += Number(-v);
      return;
    }
    if (v < 0 && before == '-') {
      // With the minus at position 0, last - 1 would wrap round and the search would find the
      // minus itself.
      const size_t prior = last == 0 ? std::string::npos : buffer_.find_last_not_of(' ', last - 1);
      const char c = prior == std::string::npos ? '\0' : buffer_[prior];
      // After "*", "(", "/" or "^" the minus is a sign and simply goes: "X*-S" with S at -2
      // becomes "X*2". Elsewhere it turns into a plus, so "A-S" becomes "A+2".
      if (c == '*' || c == '(' || c == '/' || c == '^') buffer_.erase(last, 1);
      else buffer_[last] = '+';
      buffer_ += Number(-v);
      return;
    }
    buffer_ += Number(v);
  }

  ExprPage& page_;
  const ExpansionOptions& o_;
  std::string text_;
  std::string buffer_;
  size_t pos_ = 0;
  bool operatorSeen_ = false;
  bool changed_ = false;
};

}  // namespace

// out is assigned even when nothing was replaced. After an error it may hold only the part before
// the word where the scan stopped, so callers need to check the thread error too.
bool expand_expression_text(ExprPage& page, const std::string& text, std::string& out, const ExpansionOptions& options) {
  return Expander(page, options).Run(text, out);
}
