/*
 * Builds the texts that describe an estimated equation, from a regressor list or from an explicit
 * formula, and expands the groups and formula series in them. For a list, one run of numbered
 * coefficient names is dealt out first to the plain regressors, then to the constructed PDL
 * regressors and last to the PDL lags, so the order of the loops fixes the numbering.
 * ExpandRepresentation works on a finished record afterwards, and Keyed and SetKeyed map the
 * record to its saved keys.
 */
#include "estimation/engine/spec_texts.h"

#include <cctype>

#include "core/errors/error_state.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "lang/expr/expression_expander.h"
#include "lang/expr/workfile_expr_page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

// "=" outside parentheses: a dependent expression such as "D(Y)=..." needs its own parentheses.
bool has_bare_equals(const std::string& s) {
  int depth = 0;
  for (char c : s) {
    if (c == '(') ++depth;
    // A stray ")" must not push the depth below zero, or a later bare "=" would be missed.
    if (c == ')' && depth > 0) --depth;
    if (c == '=' && depth == 0) return true;
  }
  return false;
}

bool is_plain_name(const std::string& s) {
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return !s.empty();
}

// The coefficient names in order, handed out one at a time.
class NameStream {
public:
  NameStream(const std::string& coefName, int count) {
    for (int i = 1; i <= count; ++i) names_.push_back(coefName + "(" + std::to_string(i) + ")");
  }
  // Once the names run out an empty text comes back. The reference points into this object and
  // lasts no longer than it does.
  const std::string& Next() { return next_ < names_.size() ? names_[next_++] : empty_; }
  std::string Text() const {
    std::string s;
    for (size_t i = 0; i < names_.size(); ++i) s += (i ? " " : "") + names_[i];
    return s;
  }

private:
  std::vector<std::string> names_;
  size_t next_ = 0;
  std::string empty_;
};

}  // namespace

std::string multiplication_operand(const std::string& name) {
  const size_t open = name.find('(');
  const bool lagged = open != std::string::npos && name.back() == ')' && is_plain_name(name.substr(0, open)) &&
                      name.find('(', open + 1) == std::string::npos;
  return is_plain_name(name) || lagged ? name : "(" + name + ")";
}

std::vector<std::pair<std::string, std::string>> EqSpecTexts::Keyed() const {
  return {{"specification", specification},   {"est string", explicitText},
          {"rpn string", representation},     {"exp rpn string", expandedRepresentation},
          {"coef string", coefNames},         {"alt coef labels", meanLabels},
          {"extra coef labels", extraLabels}, {"dependent", dependent}};
}

bool EqSpecTexts::SetKeyed(const std::string& key, const std::string& text) {
  // These pointers must stand in the same order as the pairs in Keyed, since a key's index there
  // picks the field here.
  std::string* const fields[] = {&specification, &explicitText, &representation, &expandedRepresentation,
                                 &coefNames,     &meanLabels,   &extraLabels,    &dependent};
  const auto keys = Keyed();
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].first == key) {
      *fields[i] = text;
      return true;
    }
  return false;
}

std::string PdlLagName(const std::string& seriesText, int lag) {
  const std::string base = upper_ascii(seriesText);
  if (lag == 0) return base;
  // For "X+1" and lag 2 the result is "(X+1)(-2)"; without the parentheses the lag would attach to
  // the 1.
  return (is_plain_name(base) ? base : "(" + base + ")") + "(-" + std::to_string(lag) + ")";
}

EqSpecTexts ListSpecTexts(const std::string& specification, const series_list& regressors,
                          const std::vector<PdlTerm>& pdl, const std::string& coefName) {
  EqSpecTexts t;
  t.specification = specification;
  int pdlCoefs = 0, lagTotal = 0;
  for (const PdlTerm& term : pdl) {
    pdlCoefs += term.CoefCount();
    lagTotal += term.lags + 1;
  }
  const int members = regressors.Count();
  const int k = members - 1;
  // With C, X and one PDL term of two coefficients and lags 0 to 3, members is 5 and k is 4, so
  // eight names are made: C(1) to C(4) for the explicit form and C(5) to C(8) for the lags in the
  // representation.
  NameStream names(coefName, k + lagTotal);
  t.coefNames = names.Text();
  t.dependent = upper_ascii(regressors.ItemName(0).str());
  const std::string dependentPart = has_bare_equals(t.dependent) ? "(" + t.dependent + ")" : t.dependent;
  t.explicitText = dependentPart + " = ";
  // The regressors other than the PDL ones, then the PDL regressors PDL01, PDL02, ...
  const int plain = members - pdlCoefs;
  for (int i = 1; i < plain; ++i) {
    const std::string label = upper_ascii(regressors.ItemName(i).str());
    // Labels are separated by blanks, so one that contains a blank is wrapped.
    t.meanLabels += label.find(' ') != std::string::npos ? "(" + label + ") " : label + " ";
    t.explicitText += (i > 1 ? " + " : "") + names.Next();
    if (label != "C") t.explicitText += "*" + multiplication_operand(label);
  }
  // The copy is taken before the PDL terms are added, so both forms share the plain part and
  // differ after it.
  t.representation = t.explicitText;
  if (members == 1) t.representation = t.explicitText += "0";
  for (int j = 1; j <= pdlCoefs; ++j) {
    const std::string label = "PDL0" + std::to_string(j);
    t.meanLabels += label + " ";
    t.explicitText += (plain > 1 || j > 1 ? " + " : "") + names.Next() + "*" + label;
  }
  if (pdl.empty()) return t;
  bool first = plain <= 1;
  for (const PdlTerm& term : pdl) {
    t.meanLabels += "@ ";
    for (int lag = 0; lag <= term.lags; ++lag) {
      const std::string name = PdlLagName(term.seriesText, lag);
      t.meanLabels += name + " ";
      t.representation += (first ? "" : " + ") + names.Next() + "*" + multiplication_operand(name);
      first = false;
    }
  }
  return t;
}

EqSpecTexts ExprSpecTexts(const std::string& specification, const std::vector<std::string>& coefNames) {
  EqSpecTexts t;
  t.specification = t.explicitText = t.representation = specification;
  for (size_t i = 0; i < coefNames.size(); ++i) t.coefNames += (i ? " " : "") + coefNames[i];
  // The first "=" ends the dependent part; without one the whole text is taken.
  const size_t eq = specification.find('=');
  std::string dependent = eq == std::string::npos ? specification : specification.substr(0, eq);
  while (!dependent.empty() && std::isspace(static_cast<unsigned char>(dependent.back()))) dependent.pop_back();
  while (!dependent.empty() && std::isspace(static_cast<unsigned char>(dependent.front()))) dependent.erase(0, 1);
  t.dependent = upper_ascii(dependent);
  return t;
}

void ExpandRepresentation(workfile& page, EqSpecTexts& texts) {
  // An error already pending ends the call here, so the ClearError calls below drop errors raised
  // during the expansion and no earlier one.
  if (ErrorCode() != 0) return;
  WorkfileExprPage view(page);
  std::string out;
  if (expand_expression_text(view, texts.representation, out, ExpansionOptions{}) && ErrorCode() == 0)
    texts.representation = out;
  ClearError();
  ExpansionOptions formulas;
  formulas.expandFormulas = true;
  // The second expansion starts from the result of the first and falls back to it on failure.
  texts.expandedRepresentation = texts.representation;
  if (expand_expression_text(view, texts.representation, out, formulas) && ErrorCode() == 0)
    texts.expandedRepresentation = out;
  ClearError();
}
