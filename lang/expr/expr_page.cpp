// The page services that pages without their own sample machinery share: observation numbers
// as texts and sample specifications made of observation pairs and an IF condition.
#include "lang/expr/expr_page.h"

#include <cctype>
#include <cmath>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

namespace {

using tabrix::common::trim_white_space;
using tabrix::common::upper_outside_quotes;

}  // namespace

// Accepts plain digits only and turns the 1-based number into a 0-based row. On a page of 10 rows
// "10" gives 9, while "0", "11", "+3" and an empty text give -1.
int ExprPage::ObsOfText(const std::string& text) const {
  const std::string t = trim_white_space(text);
  if (t.empty()) return -1;
  size_t i = 0;
  long v = 0;
  for (; i < t.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return -1;
    v = v * 10 + (t[i] - '0');
    if (v > 2000000000L) return -1;
  }
  const long row = v - 1;
  return row >= 0 && row < ObsCount() ? static_cast<int>(row) : -1;
}

// Cuts off the condition, marks the rows of the pairs, then clears the marked rows that fail the
// condition. When it returns false, rows and normalised may already hold partial results.
bool ExprPage::SampleRows(const std::string& spec, std::vector<uint8_t>& rows, std::string& normalised) {
  const int n = ObsCount();
  std::string text = trim_white_space(upper_outside_quotes(spec));
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = trim_white_space(text.substr(1, text.size() - 2));
  std::string range = text;
  std::string condition;
  // The added blanks let IF match as a word at either end. "IF X>1" leaves an empty range, which
  // becomes @ALL below, and "@ALL IF" leaves an empty condition, which is an error.
  const std::string padded = " " + text + " ";
  const size_t at = padded.find(" IF ");
  if (at != std::string::npos) {
    range = trim_white_space(padded.substr(0, at));
    condition = trim_white_space(padded.substr(at + 4));
    if (condition.empty()) {
      SetError(kErrIllegalSample);
      return false;
    }
  }
  rows.assign(static_cast<size_t>(n), 0);
  std::istringstream words(range);
  std::vector<std::string> list;
  for (std::string w; words >> w;) list.push_back(w);
  if (list.empty()) list = {"@ALL"};
  std::string pairs;
  for (size_t k = 0; k < list.size();) {
    int first = 0;
    int last = n - 1;
    if (list[k] == "@ALL") {
      ++k;
    } else {
      if (k + 1 >= list.size()) {
        SetErrorText(kErrIllegalSample, vstring(list[k]), vstring());
        return false;
      }
      // ObsOfText is virtual, so a page that overrides it has its own observation texts read here.
      auto row = [&](const std::string& w) { return w == "@FIRST" ? 0 : w == "@LAST" ? n - 1 : ObsOfText(w); };
      first = row(list[k]);
      last = row(list[k + 1]);
      if (first < 0 || last < 0) {
        SetErrorText(kErrIllegalSample, vstring(first < 0 ? list[k] : list[k + 1]), vstring());
        return false;
      }
      k += 2;
    }
    // Pairs form a union and may overlap. With 10 rows, "@FIRST 4 6 @LAST" marks rows 0-3 and 5-9
    // and normalises to "1 4 6 10".
    for (int t = first; t <= last; ++t) rows[static_cast<size_t>(t)] = 1;
    if (!pairs.empty()) pairs += ' ';
    pairs += first == 0 && last == n - 1 ? std::string("@ALL")
                                         : std::to_string(first + 1) + " " + std::to_string(last + 1);
  }
  normalised = pairs;
  if (!condition.empty()) {
    RPNequation eq(this);
    rpn_compile(eq, condition, 0);
    if (ErrorCode() != 0) return false;
    eq.BindData(true);
    // Skipping unmarked rows means the condition can narrow the range but never widen it; an NA
    // result excludes the row.
    for (int t = 0; t < n; ++t) {
      if (!rows[static_cast<size_t>(t)]) continue;
      const double v = eq.EvalAt(t);
      rows[static_cast<size_t>(t)] = !IsNA(v) && v != 0.0 ? 1 : 0;
    }
    // An error raised while evaluating a row does not fail the sample, so it must not stay pending
    // for the caller.
    ClearErrorUnlessBreak();
    normalised += " IF " + eq.text;
  }
  return true;
}
