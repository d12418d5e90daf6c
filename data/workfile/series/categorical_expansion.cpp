/*
 * Turns category series into text conditions, one per distinct combination of values found in a
 * sample. A term is first cut into its pieces, the categories are resolved in a scratch list,
 * included rows become Combinations, and sorting them and skipping equal neighbours leaves the
 * ones that condition_of writes out. ExpandCategories feeds these conditions back through AddSpec
 * as dummies, while category_conditions and category_list return them as text. ExpandFromList
 * first gathers what a whole specification reads, so that its terms share one sample. Failures go
 * into the shared error state, and the list methods and both category functions refuse to start
 * while an error is pending.
 */
#include "data/workfile/series/categorical_expansion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::starts_with_ignoring_case;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

namespace {

constexpr int kMaxExpandArguments = 40;
constexpr const char* kExpandWord = "@EXPAND";

// A lone quote character is returned as it is, since a pair needs two characters. Blanks inside
// the quotes survive because trimming comes first.
std::string unquoted(const std::string& s) {
  const std::string t = trim_spaces_and_tabs(s);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
  return t;
}

// Arguments at commas outside parentheses and quotes.
std::vector<std::string> split_arguments(const std::string& s, size_t limit) {
  std::vector<std::string> out;
  std::string arg;
  int depth = 0;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')' && depth > 0) --depth;
    if (!quoted && depth == 0 && c == ',') {
      out.push_back(trim_spaces_and_tabs(arg));
      arg.clear();
      // Arguments past the limit are dropped without an error.
      if (out.size() == limit) return out;
      continue;
    }
    arg += c;
  }
  // A trailing comma gives a last empty argument, but a blank text gives no arguments: "A," yields
  // "A" and "", while " " yields an empty vector.
  if (!trim_spaces_and_tabs(arg).empty() || !out.empty()) out.push_back(trim_spaces_and_tabs(arg));
  if (out.size() > limit) out.resize(limit);
  return out;
}

// One category value of one observation.
struct CategoryValue {
  // Tells which of number and text is in use. compare_values reads it from its first operand only,
  // so values at the same position of two combinations must be of one kind.
  bool numeric = true;
  double number = 0;
  std::string text;
};

// Ascending, missing values and empty texts first; texts by the locale's collation.
int compare_values(const CategoryValue& a, const CategoryValue& b) {
  if (a.numeric) {
    // NA is settled before < and > are used, which gives it a fixed place in front: NA against 5
    // is -1, NA against NA is 0.
    const bool na = IsNA(a.number), nb = IsNA(b.number);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
  }
  if (a.text.empty() || b.text.empty()) return a.text.empty() == b.text.empty() ? 0 : (a.text.empty() ? -1 : 1);
  const int c = std::strcoll(a.text.c_str(), b.text.c_str());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

using Combination = std::vector<CategoryValue>;

// The first category that differs decides, so (1, 9) comes before (2, 0). b must hold at least as
// many values as a.
int compare_combinations(const Combination& a, const Combination& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (const int c = compare_values(a[i], b[i])) return c;
  return 0;
}

CategoryValue value_at(const var_list& cats, int member, int row) {
  CategoryValue v;
  nobject* obj = cats.Member(member);
  if (const auto* alpha = dynamic_cast<const seriesAlpha*>(obj)) {
    v.numeric = false;
    // For texts the lag is applied here: row 0 with lag -1 asks for position -1, which lies
    // outside the series, so the text stays empty and counts as blank.
    const int at = row + cats.Lag(member);
    if (at >= 0 && at < alpha->Length()) v.text = alpha->GetText(at).isNull() ? std::string() : alpha->GetText(at).str();
  } else {
    v.number = cats.ValueAt(member, row);
  }
  return v;
}

// The distinct combinations in the sample, in ascending order.
std::vector<Combination> combinations_of(const var_list& cats, const sample& smpl) {
  std::vector<Combination> rows;
  workfile* page = cats.Page();
  for (int t = 0; page && t < page->ObsCount(); ++t) {
    if (!smpl.IsIncluded(t)) continue;
    Combination c;
    for (int i = 0; i < cats.Count(); ++i) c.push_back(value_at(cats, i, t));
    rows.push_back(std::move(c));
  }
  // Sorting puts equal combinations side by side, so the loop below need only compare with the
  // last one kept: 2, 1, 2 becomes 1, 2, 2 and then 1, 2. Stability lets the earliest row stand
  // for texts that collate as equal.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Combination& a, const Combination& b) { return compare_combinations(a, b) < 0; });
  std::vector<Combination> out;
  for (Combination& c : rows)
    if (out.empty() || compare_combinations(out.back(), c) != 0) out.push_back(std::move(c));
  return out;
}

// An integer text of a whole number; false for a value with a fraction.
bool integer_text(double x, std::string& out) {
  if (IsNA(x)) {
    out = "NA";
    return true;
  }
  // 3.0 gives "3"; 2.5 and infinity give false and leave out untouched.
  if (!std::isfinite(x) || x != std::floor(x)) return false;
  out = std::to_string(static_cast<long long>(x));
  return true;
}

// Whether a @DROP( ... ) value list matches the combination ("*" matches anything).
bool drop_matches(const std::vector<std::string>& values, const Combination& c) {
  // values must have a non-empty entry for every category, which ExpandCategories checks before
  // calling. An empty entry would pass the strtod test below and read as 0.
  for (size_t i = 0; i < c.size(); ++i) {
    const std::string& v = values[i];
    if (v == "*") continue;
    if (!c[i].numeric) {
      if (unquoted(v) != c[i].text) return false;
      continue;
    }
    double x = dNA;
    if (upper_ascii(v) != "NA") {
      char* end = nullptr;
      x = std::strtod(v.c_str(), &end);
      // The whole entry has to be a number: "3x" stops at the x and matches nothing.
      if (!end || *end != '\0') return false;
    }
    // NA matches only NA, so the comparison of numbers below runs only when both sides have a
    // value.
    if (IsNA(x) != IsNA(c[i].number)) return false;
    if (!IsNA(x) && x != c[i].number) return false;
  }
  return true;
}

// A text as a string literal of the expression language. A literal ends at the next double quote,
// so a quote inside the text is joined in as @CHR(34): a value of the data never becomes part of
// the expression.
std::string text_literal(const std::string& text) {
  std::string out = "\"";
  // The text a"b becomes "a" + @CHR(34) + "b".
  for (char c : text) out += c == '"' ? std::string("\" + @CHR(34) + \"") : std::string(1, c);
  return out + "\"";
}

// The value of one category in a condition: an integer, "NA", or the text in double quotes;
// false (error 1065 set) for a number with a fraction.
bool condition_value(const CategoryValue& v, std::string& out) {
  if (!v.numeric) {
    out = text_literal(v.text);
    return true;
  }
  if (integer_text(v.number, out)) return true;
  SetError(kErrNonIntegerExpand);
  return false;
}

// A combination as a condition: name, separator and value per category, joined by " AND ".
bool condition_of(const var_list& cats, const Combination& c, const char* equals, std::string& out) {
  // Categories A and B holding 1 and the text x give A=1 AND B="x" when equals is "=". On failure
  // out may hold the part built so far, so callers must not use it.
  out.clear();
  for (int i = 0; i < cats.Count(); ++i) {
    std::string value;
    if (!condition_value(c[static_cast<size_t>(i)], value)) return false;
    if (i > 0) out += " AND ";
    out += cats.ItemName(i).str() + equals + value;
  }
  return true;
}

// X @EXPAND(A, B) gives two words, because the blank after the comma lies at depth 1. Runs of
// blanks produce no empty words, and a stray closing parenthesis leaves the depth at 0.
std::vector<std::string> words_outside_parentheses(const std::string& s) {
  std::vector<std::string> out;
  std::string w;
  int depth = 0;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')' && depth > 0) --depth;
    if (!quoted && depth == 0 && std::isspace(static_cast<unsigned char>(c))) {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

}  // namespace

bool split_expand(const std::string& text, std::string& expand, std::string& prefix, std::string& suffix) {
  expand.clear();
  prefix.clear();
  suffix.clear();
  // Only the first @EXPAND is split off; a later one stays in the suffix. The position found in
  // the upper-cased copy is used on the original text, so both must match character for character.
  const size_t at = upper_ascii(text).find(kExpandWord);
  if (at == std::string::npos) return true;
  prefix = text.substr(0, at);
  const size_t open = at + std::strlen(kExpandWord);
  if (open >= text.size() || text[open] != '(' || text.size() <= open + 1) {
    SetError(kErrSyntax);
    return false;
  }
  int depth = 1;
  size_t close = open + 1;
  // The increment still runs after the step that brings depth to 0, so close ends one past the
  // closing parenthesis and expand includes it.
  for (; close < text.size() && depth > 0; ++close) {
    if (text[close] == '(') ++depth;
    if (text[close] == ')') --depth;
  }
  if (depth != 0) {
    SetError(kErrSyntax);
    return false;
  }
  expand = text.substr(at, close - at);
  suffix = text.substr(close);
  // X*@EXPAND(A) gives the prefix X*( and the suffix ), so a condition such as A=1 put between
  // them is evaluated as a unit before the product. LOG(@EXPAND(A)) already has its parentheses
  // and gets no more.
  const bool wrapped = !prefix.empty() && prefix.back() == '(' && !suffix.empty() && suffix.front() == ')';
  if ((!prefix.empty() || !suffix.empty()) && !wrapped) {
    prefix += "(";
    suffix = ")" + suffix;
  }
  return true;
}

// Appends one member for each combination that survives the drops. A sample handed in is used as
// it stands and a sample text inside the term is then ignored; otherwise the sample is built from
// that text and adjusted for the categories. An empty sample adds nothing and still counts as
// success.
bool var_list::ExpandCategories(const vstring& term, const sample* given) {
  if (ErrorCode() || !page_) return false;
  std::string expand, prefix, suffix;
  if (!split_expand(upper_outside_quotes(term.str()), expand, prefix, suffix)) return false;
  // The inner text lacks "@EXPAND(" and the last parenthesis: for @EXPAND(A,B) open is 7 and the
  // size 12, which leaves the 3 characters A,B.
  const size_t open = expand.find('(');
  std::vector<std::string> args =
      split_arguments(expand.substr(open + 1, expand.size() - open - 2), kMaxExpandArguments);
  // k counts the leading category arguments; the first empty, quoted or @DROP argument ends them.
  // A term without @EXPAND also gets here with k at 0 and is refused.
  size_t k = 0;
  while (k < args.size() && !args[k].empty() && args[k][0] != '"' && !starts_with_ignoring_case(args[k], "@DROP")) ++k;
  if (k < 1) {
    SetError(kErrIllegalExpandArguments);
    return false;
  }
  std::string sampleText;
  for (size_t i = k; i < args.size(); ++i)
    if (!args[i].empty() && args[i][0] == '"') {
      sampleText = unquoted(args[i]);
      args[i].clear();
      break;
    }
  series_list cats(page_);
  ListParseOptions catOptions;
  catOptions.linkMode = 1;
  for (size_t i = 0; i < k; ++i) {
    cats.AddSpec(vstring(args[i]), catOptions);
    if (ErrorCode()) return false;
  }
  // The limit is tested on the members that were added, not on the number of arguments.
  if (cats.Count() > kMaxExpandCategories) {
    SetErrorText(kErrTooManyIndexSeries, vstring(), vstring("in @EXPAND"));
    return false;
  }
  std::unique_ptr<sample> own;
  const sample* smpl = given;
  if (!smpl) {
    own = std::make_unique<sample>(page_);
    if (!sampleText.empty() && !own->Set(vstring(sampleText), 0, false)) return false;
    own->AdjustForList(cats, 0);
    smpl = own.get();
  }
  if (smpl->Count() == 0) return true;
  std::vector<Combination> combos = combinations_of(cats, *smpl);
  // Dropped combinations are flagged, not erased, so @DROPFIRST and @DROPLAST mean the ends of the
  // full sorted list whatever was dropped before. With 1, 2, 3, @DROP(1) followed by @DROPFIRST
  // removes only 1.
  std::vector<bool> kept(combos.size(), true);
  for (size_t i = k; i < args.size() && !args[i].empty(); ++i) {
    const std::string word = upper_ascii(args[i]);
    if (word == "@DROPFIRST") {
      if (!kept.empty()) kept.front() = false;
    } else if (word == "@DROPLAST") {
      if (!kept.empty()) kept.back() = false;
    } else if (word.rfind("@DROP(", 0) == 0) {
      // The six characters of "@DROP(" are cut off, so @DROP(1,*) leaves 1,* and drops every
      // combination whose first category is 1.
      const size_t close = args[i].rfind(')');
      const std::string inside = args[i].substr(6, close == std::string::npos || close < 6 ? std::string::npos : close - 6);
      const std::vector<std::string> values = split_arguments(inside, kMaxExpandCategories);
      // Surplus values are ignored, but each category needs a non-empty one, or drop_matches would
      // read past the vector or take a blank for 0.
      bool enough = values.size() >= static_cast<size_t>(cats.Count());
      for (size_t v = 0; enough && v < static_cast<size_t>(cats.Count()); ++v) enough = !values[v].empty();
      if (!enough) {
        SetError(kErrTooFewDropArguments);
        return false;
      }
      for (size_t c = 0; c < combos.size(); ++c)
        if (kept[c] && drop_matches(values, combos[c])) kept[c] = false;
    }
  }
  ListParseOptions memberOptions;
  memberOptions.linkMode = 1;
  for (size_t c = 0; c < combos.size(); ++c) {
    if (!kept[c]) continue;
    std::string condition, caption;
    // A number with a fraction fails here, which is why the result of integer_text in the caption
    // loop goes untested.
    if (!condition_of(cats, combos[c], "=", condition)) return false;
    for (int i = 0; i < cats.Count(); ++i) {
      const CategoryValue& v = combos[c][static_cast<size_t>(i)];
      std::string shown;
      if (v.numeric) integer_text(v.number, shown);
      else shown = v.text.empty() ? "<blank>" : (v.text.find(' ') != std::string::npos ? "\"" + v.text + "\"" : v.text);
      if (i > 0) caption += ",";
      caption += cats.ItemName(i).str() + "=" + shown;
    }
    caption = prefix + caption + suffix;
    // The caption is set only when the call really added a member, and not when its text still
    // contains another @EXPAND.
    const int before = Count();
    const int index = AddSpec(vstring(prefix + condition + suffix), memberOptions);
    if (ErrorCode()) return false;
    if (Count() > before && index >= 0 && upper_ascii(caption).find(kExpandWord) == std::string::npos)
      SetMemberCaption(index, vstring(caption));
  }
  return true;
}

// Adds the series expressions that a regressor specification reads, without creating dummies, so
// that ExpandFromList can adjust its sample to them.
bool var_list::ParseRegressors(const vstring& text) {
  if (ErrorCode()) return false;
  ListParseOptions o;
  o.linkMode = 1;
  for (const std::string& word : words_outside_parentheses(text.isNull() ? std::string() : text.str())) {
    const std::string up = upper_ascii(word);
    // The name ends at the first parenthesis, so AR(1) compares as AR and is skipped, while a
    // series called ARX is still added.
    const std::string name = up.substr(0, up.find('('));
    if (name == "AR" || name == "MA" || name == "SAR" || name == "SMA" || name == "PDL" || name == "@DYN") continue;
    if (up.find(kExpandWord) != std::string::npos) {
      std::string expand, prefix, suffix;
      if (!split_expand(up, expand, prefix, suffix)) return false;
      const size_t open = expand.find('(');
      for (const std::string& arg : split_arguments(expand.substr(open + 1, expand.size() - open - 2), kMaxExpandArguments)) {
        if (arg.empty() || arg[0] == '"' || starts_with_ignoring_case(arg, "@DROP")) break;
        AddSpec(vstring(arg), o);
        if (ErrorCode()) return false;
      }
      // A 1 takes the place of the dummy, so X*@EXPAND(A) adds A from the loop above and then
      // X*(1), which brings in X.
      if (!prefix.empty() || !suffix.empty()) AddSpec(vstring(prefix + "1" + suffix), o);
    } else if (name == "@LEV" && up.size() > name.size()) {
      const std::vector<std::string> args = split_arguments(up.substr(name.size() + 1, up.rfind(')') - name.size() - 1), 1);
      if (!args.empty()) AddSpec(vstring(args[0]), o);
      // A failure in the first argument of @LEV is cleared and so does not end the parse.
      ClearError();
    } else {
      AddSpec(vstring(word), o);
    }
    if (ErrorCode()) return false;
  }
  return true;
}

// Expands several @EXPAND terms over one common sample, so that their combinations come from the
// same rows.
bool var_list::ExpandFromList(const vstring& spec, const vstring& extra, int sampleOption, const vstring& sampleText) {
  if (ErrorCode() || !page_) return false;
  series_list needed(page_);
  // The members already in the list take part as well, so the sample is also adjusted for them.
  needed.Append(*this);
  if (!needed.ParseRegressors(spec)) return false;
  series_list more(page_);
  const bool hasExtra = !extra.isNull() && !trim_spaces_and_tabs(extra.str()).empty();
  if (hasExtra && !more.ParseRegressors(extra)) return false;
  sample smpl(page_);
  if (!sampleText.isNull() && !trim_spaces_and_tabs(sampleText.str()).empty() && !smpl.Set(sampleText, 0, false)) return false;
  // sampleOption governs only the list's members and spec; the series read by extra are adjusted
  // for separately with option 0.
  smpl.AdjustForList(needed, sampleOption);
  if (hasExtra) smpl.AdjustForList(more, 0);
  if (smpl.Count() == 0) return true;
  for (const std::string& word : words_outside_parentheses(spec.str())) {
    // Each word has to contain @EXPAND. Words before a wrong one have already been expanded when
    // the error is set.
    if (upper_ascii(word).find(kExpandWord) == std::string::npos) {
      SetError(kErrIllegalExpandArguments);
      return false;
    }
    if (!ExpandCategories(vstring(word), &smpl)) return false;
  }
  return true;
}

vstring category_conditions(workfile& page, const vstring& categories, const vstring& sampleText, vstring* display) {
  // display is emptied first and filled only at the very end, so it stays empty on every early
  // return.
  if (display) *display = vstring("");
  if (ErrorCode()) return vstring();
  series_list cats(&page);
  ListParseOptions o;
  o.linkMode = 1;
  if (!cats.Parse(vstring(upper_outside_quotes(categories.isNull() ? std::string() : categories.str())), o))
    return vstring();
  while (cats.Count() > kMaxExpandArguments) cats.Remove(cats.Count() - 1);
  // The sample is not adjusted for the categories, so rows with missing values remain and show up
  // as NA or, for texts, as <blank>.
  sample smpl(&page);
  if (!sampleText.isNull() && !trim_spaces_and_tabs(sampleText.str()).empty() && !smpl.Set(sampleText, 0, false)) return vstring();
  std::string out, shown;
  for (const Combination& c : combinations_of(cats, smpl)) {
    std::string condition;
    if (!condition_of(cats, c, " =", condition)) return vstring();
    // With A at 1 and B at 2 this appends (A =1 AND B =2) and a blank, while the display form is
    // (A = 1, B = 2).
    out += "(" + condition + ") ";
    std::string text;
    for (int i = 0; i < cats.Count(); ++i) {
      const CategoryValue& v = c[static_cast<size_t>(i)];
      std::string value;
      if (v.numeric) integer_text(v.number, value);
      else value = v.text.empty() ? "<blank>" : v.text;
      if (i > 0) text += ", ";
      text += cats.ItemName(i).str() + " = " + value;
    }
    shown += "(" + text + ") ";
  }
  if (display) *display = vstring(shown);
  return vstring(out);
}

vstring category_list(const var_list& list, const vstring& sampleText) {
  if (ErrorCode() || !list.Page()) return vstring();
  if (list.Count() > kMaxExpandCategories) {
    SetErrorText(kErrTooManyIndexSeries, vstring(), vstring("in @WEXPAND"));
    return vstring();
  }
  // The members are the categories as they are, without their lags.
  series_list cats(list.Page());
  for (int i = 0; i < list.Count(); ++i) cats.Add(list.Member(i), 0, vstring(), true, -1, false);
  workfile* page = list.Page();
  std::unique_ptr<sample> own;
  const bool restricted = !sampleText.isNull() && !trim_spaces_and_tabs(sampleText.str()).empty();
  if (restricted) {
    own = std::make_unique<sample>(page);
    if (!own->Set(sampleText, 0, false)) return vstring();
    own->AdjustForList(cats, 0);
  }
  // Without a sample text the page's current sample is used unadjusted, so missing values can form
  // combinations here, unlike in the restricted case.
  const sample* smpl = restricted ? own.get() : page->CurrentSample();
  if (!smpl) return vstring();
  std::string out;
  for (const Combination& c : combinations_of(cats, *smpl)) {
    std::string condition;
    if (!condition_of(cats, c, "=", condition)) return vstring();
    // The quotes keep a condition with blanks together as one item: one category gives A=1 A=2,
    // two give "A=1 AND B=1" "A=1 AND B=2".
    if (condition.find(' ') != std::string::npos) condition = "\"" + condition + "\"";
    out += (out.empty() ? "" : " ") + condition;
  }
  return vstring(out);
}
