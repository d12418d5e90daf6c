/*
 * Turns restriction text into the numbers a Wald test needs: the values g(b), their derivatives
 * and the covariance R V R'. EvaluateRestrictions expands the @coef references, splits the text,
 * checks each equation with the symbolic library, and gets values by writing the coefficients into
 * the text and handing it to the expression evaluator. Derivatives arrive as constants, as
 * expressions evaluated the same way, or as differences of two such evaluations. Errors travel
 * through the shared error state, so it must be clear on entry and is checked between the steps.
 */
#include "estimation/diagnostics/wald_restrictions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/page.h"
#include "estimation/engine/cas_handles.h"
#include "estimation/engine/spec_derivatives.h"
#include "lang/expr/expression_text_evaluator.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixcas/interface/tabrixcas.h"
#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_outside_quotes;

namespace {

// The step for a coefficient b is max(|b| * 1e-6, 1e-9): 1.5 gives 1.5e-6, while 0 gets the floor,
// which keeps the difference quotient from dividing by zero.
constexpr double kRelativeStep = 1e-6;
constexpr double kMinimumStep = 1e-9;
using Expr = CasExpr;
using TableDeleter = CasTableDeleter;

// Decides where a name may begin: in "VEC(1)" the C follows an identifier character, so it is not
// taken for the coefficient C(1). The cast matters because isalnum is undefined for negative char
// values.
bool identifier_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '!' || c == '$';
}

// The name of a coefficient reference "C(1)" without its element, "C".
std::string vector_name(const std::string& coef) { return coef.substr(0, coef.find('(')); }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Upper case and no blanks outside quotes, so that coefficient references read as their names.
std::string canonical(const std::string& text) {
  // Names and restriction texts must both pass through here, since substitute compares them
  // character by character: "c( 2 )" and "C(2)" both become "C(2)".
  const std::string upper = upper_outside_quotes(text);
  std::string out;
  bool inQuote = false;
  for (char c : upper) {
    if (c == '"') inQuote = !inQuote;
    if (!inQuote && std::isspace(static_cast<unsigned char>(c))) continue;
    out += c;
  }
  return out;
}

std::string number_text(double v) {
  char buf[40];
  // 17 significant digits restore the double exactly, and the parentheses keep a negative value
  // whole: C(3)^2 at -0.4 becomes (-0.40000000000000002)^2, not the negative of a square.
  std::snprintf(buf, sizeof buf, "(%.17g)", v);
  return buf;
}

// The text with each coefficient name replaced by its value; a remaining reference into a
// coefficient vector of the list is returned in foreign.
std::string substitute(const std::string& text, const std::vector<std::string>& names, const std::vector<double>& b,
                       std::string* foreign) {
  // Scans once from left to right, so inserted values are never searched again. Quoted text is
  // copied as it stands, and b must run parallel to names.
  std::string out;
  bool inQuote = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') inQuote = !inQuote;
    const bool start = !inQuote && (i == 0 || !identifier_char(text[i - 1])) && identifier_char(c);
    bool replaced = false;
    if (start) {
      for (size_t j = 0; j < names.size(); ++j)
        if (text.compare(i, names[j].size(), names[j]) == 0) {
          out += number_text(b[j]);
          i += names[j].size();
          replaced = true;
          break;
        }
      // Keeps the first such reference only: with names C(1) to C(3), "C(4)" matches the prefix
      // "C(" but no name. Without a closing parenthesis the rest of the text is returned.
      if (!replaced && foreign && foreign->empty())
        for (const std::string& name : names) {
          const std::string base = vector_name(name) + "(";
          if (text.compare(i, base.size(), base) == 0) {
            const size_t close = text.find(')', i);
            *foreign = text.substr(i, close == std::string::npos ? std::string::npos : close - i + 1);
            break;
          }
        }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

struct Evaluation {
  double value = dNA;
  bool usesSeries = false;
};

// Expects canonical text. An evaluation error stays pending, and the caller decides whether it is
// fatal.
Evaluation evaluate_at(const std::string& text, const std::vector<std::string>& names, const std::vector<double>& b) {
  Evaluation e;
  const std::string t = substitute(text, names, b, nullptr);
  e.value = evaluate_expression_text(t.c_str(), &e.usesSeries);
  return e;
}

std::string evaluation_note() {
  workfile* page = current_workfile();
  const sample* s = page ? page->CurrentSample() : nullptr;
  if (!s) return std::string();
  sample copy(*s);
  const std::vector<int>* index = copy.GetIndex();
  // An empty sample index falls back to observation 0.
  const int obs = index && !index->empty() ? index->front() : 0;
  const std::string label = copy.ObsLabel(obs).str();
  return "Restrictions evaluated at observation (t = " + (copy.IsUndated() ? label : quoted(label)) + ")";
}

// Splits at the top-level commas of text.
std::vector<std::string> split_top_level(const std::string& text, char separator) {
  // Also splits at "=" when given that separator. The three bracket kinds share one depth count,
  // so "f(a,b), c" gives "f(a,b)" and "c".
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  bool inQuote = false;
  for (char c : text) {
    if (c == '"') inQuote = !inQuote;
    if (!inQuote) {
      if (c == '(' || c == '[' || c == '{') ++depth;
      if (c == ')' || c == ']' || c == '}') --depth;
      if (c == separator && depth == 0) {
        parts.push_back(trim_white_space(current));
        current.clear();
        continue;
      }
    }
    current += c;
  }
  // The last part is added even when empty, so "C(2)=" yields an empty right side that the caller
  // can reject, and an empty text yields one empty part.
  parts.push_back(trim_white_space(current));
  return parts;
}

// The library prints numbers with all their digits (0.7 as 0.69999999999999996): each number
// of the shown text in the shortest form of up to 15 digits that reads back as the same value.
std::string tidy_numbers(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // A digit inside a name such as X1 is not the start of a number and is copied unchanged.
    const bool starts = std::isdigit(static_cast<unsigned char>(text[i])) && (i == 0 || !identifier_char(text[i - 1]));
    if (!starts) {
      out += text[i++];
      continue;
    }
    const char* begin = text.c_str() + i;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    const size_t length = static_cast<size_t>(end - begin);
    std::string best(begin, length);
    // For 0.69999999999999996 one digit already gives 0.7, which reads back as the same double. If
    // 15 digits are not enough, the original spelling stays.
    for (int digits = 1; digits <= 15; ++digits) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.*g", digits, v);
      if (std::strtod(buf, nullptr) == v) {
        // The length check keeps "100" from turning into "1e+02", which has the same value but is
        // longer.
        if (std::strlen(buf) < best.size()) best = buf;
        break;
      }
    }
    out += best;
    i += length;
  }
  return out;
}

}  // namespace

std::string ExpandCoefRefs(const std::string& text, const std::vector<std::string>& coefNames) {
  std::string out;
  // Searching the upper-case copy makes the keyword case-blind. Its positions are used to cut the
  // original text, so both must have equal length.
  const std::string upper = upper_outside_quotes(text);
  const std::string key = "@COEF(";
  size_t from = 0;
  for (;;) {
    const size_t at = upper.find(key, from);
    if (at == std::string::npos) break;
    const size_t close = upper.find(')', at);
    if (close == std::string::npos) {
      SetErrorText(kErrUnmatchedParen, vstring(), vstring("in " + text));
      return std::string();
    }
    const std::string inside = trim_white_space(text.substr(at + key.size(), close - at - key.size()));
    char* end = nullptr;
    const long n = std::strtol(inside.c_str(), &end, 10);
    // The whole inside must be one integer from 1 to the number of names. "2x" leaves unread
    // characters, and a huge number is clamped by strtol to a value above the limit, so both are
    // refused before n - 1 is used as an index.
    if (inside.empty() || !end || *end != '\0' || n < 1 || n > static_cast<long>(coefNames.size())) {
      SetErrorText(kErrWaldBadCoefRef, vstring(text.substr(at, close - at + 1)), vstring());
      return std::string();
    }
    out += text.substr(from, at - from) + coefNames[static_cast<size_t>(n - 1)];
    from = close + 1;
  }
  return out + text.substr(from);
}

std::vector<std::string> SplitRestrictions(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& part : split_top_level(text, ',')) {
    const std::vector<std::string> sides = split_top_level(part, '=');
    // A part without "=" is passed on as it is; whether that is allowed is decided in
    // EvaluateRestrictions.
    if (sides.size() <= 2) {
      out.push_back(part);
      continue;
    }
    // Neighbouring sides are paired, so "C(1)=C(2)=C(3)" gives "C(1) = C(2)" and "C(2) = C(3)": n
    // sides make n - 1 restrictions.
    for (size_t i = 0; i + 1 < sides.size(); ++i) out.push_back(sides[i] + " = " + sides[i + 1]);
  }
  return out;
}

WaldDerivativeOptions WaldDerivativeOptionsFrom(const CommandOptions& options) {
  // The order of the tests sets the precedence: letters first, then plain and plus words, then
  // minus words, each overriding what came before.
  WaldDerivativeOptions d;
  const std::string v = canonical(options.Value("deriv"));
  if (v.size() > 0 && v[0] == 'F') d.fast = true;
  if (v.size() > 0 && v[0] == 'A') d.fast = false;
  if (v.size() > 1 && v[1] == 'N') d.analytic = false;
  if (v.size() > 1 && v[1] == 'A') d.analytic = true;
  if (options.Has("numericderiv") || options.Has("+numericderiv")) d.analytic = false;
  if (options.Has("-numericderiv")) d.analytic = true;
  if (options.Has("fastderiv") || options.Has("+fastderiv")) d.fast = true;
  if (options.Has("-fastderiv")) d.fast = false;
  return d;
}

bool EvaluateRestrictions(const std::string& input, const std::vector<double>& covariance,
                          const std::vector<std::string>& coefNamesIn, const std::vector<double>& coefs,
                          bool allowWithoutEquals, const WaldDerivativeOptions& options, WaldRestrictions& out) {
  // Resets the result before anything can fail, so no values of an earlier call survive. A failure
  // further down can leave out partly filled. The covariance must hold k * k entries and coefs k.
  out = WaldRestrictions();
  if (ErrorCode()) return false;
  std::vector<std::string> names;
  for (const std::string& n : coefNamesIn) names.push_back(canonical(n));
  const size_t k = names.size();
  const std::string text = trim_white_space(ExpandCoefRefs(input, names));
  if (ErrorCode()) return false;
  if (text.empty()) {
    SetErrorText(kErrWaldIncomplete, vstring(), vstring("Restriction has not been specified."));
    return false;
  }
  const std::string coefVector = k > 0 ? vector_name(names[0]) : std::string("C");
  // Declared before the expressions built from it, so it is destroyed after them.
  std::unique_ptr<mathsymtable, TableDeleter> table(mathsymtable_create(cas_resolve_as_series, 1));
  if (!table) {
    SetError(kErrInternal);
    return false;
  }
  mathsymtable_add(table.get(), coefVector.c_str(), kCasTypeCoef);
  std::string listText = "{";
  for (size_t i = 0; i < k; ++i) listText += (i ? "," : "") + names[i];
  Expr list(mathexpr_create(table.get(), (listText + "}").c_str()));

  out.analytic = options.analytic;
  bool usesSeries = false;
  for (const std::string& restriction : SplitRestrictions(text)) {
    const std::vector<std::string> sides = split_top_level(restriction, '=');
    std::string normalized;
    // The parentheses carry the minus over the whole right side: "1 = C(2) - C(3)" becomes "1 -
    // (C(2) - C(3))".
    if (sides.size() == 2)
      normalized = sides[0] + " - (" + sides[1] + ")";
    else if (sides.size() == 1 && allowWithoutEquals)
      normalized = sides[0];
    if (normalized.empty() || (sides.size() == 2 && (sides[0].empty() || sides[1].empty()))) {
      SetErrorText(kErrSyntax, vstring(), vstring("in restriction " + quoted(restriction)));
      return false;
    }
    normalized = canonical(normalized);
    Expr e(mathexpr_create(table.get(), normalized.c_str()));
    if (!e || mathexpr_is_error(e.get())) {
      SetErrorText(kErrSyntax, vstring(), vstring("in restriction " + quoted(restriction)));
      return false;
    }
    std::string foreign;
    // Run here only to find foreign references; the substituted text is dropped.
    substitute(normalized, names, coefs, &foreign);
    if (!foreign.empty()) {
      SetErrorText(kErrWaldNotACoefficient, vstring(foreign), vstring());
      return false;
    }
    mathexpr_evaluate(e.get(), 3);
    // A random function would return a different g at each evaluation, so the value and its finite
    // differences would not belong to the same function.
    if (mathexpr_get_priority(e.get()) == kDepRandom) {
      SetErrorText(kErrRandom, vstring(), vstring("in restriction " + quoted(restriction)));
      return false;
    }
    // One nonlinear restriction is enough to clear the flag for the whole set.
    if (list && !mathexpr_is_error(list.get()) && !mathexpr_is_linear(e.get(), list.get())) out.linear = false;
    // The simplified form is for display; the values and derivatives below use normalized.
    const std::string shown = tidy_numbers(SimplifiedExpression(normalized, coefVector));
    out.normalized.push_back(shown);

    const Evaluation g = evaluate_at(normalized, names, coefs);
    if (ErrorCode()) return false;
    usesSeries = usesSeries || g.usesSeries;
    out.values.push_back(g.value);

    std::vector<CoefDerivative> derivs;
    if (!BuildSpecDerivatives("", normalized, coefVector, names, options.analytic, derivs)) return false;
    for (size_t i = 0; i < k; ++i) {
      const CoefDerivative& d = derivs[i];
      double v = dNA;
      if (d.entry == kDerivConstant) {
        v = d.constant;
      } else if (d.entry == kDerivProgram) {
        v = evaluate_at(d.text, names, coefs).value;
        // A failed derivative expression is not fatal: the error is cleared, and an NA value falls
        // through to the numeric derivative below.
        if (ErrorCode()) ClearError();
      }
      if (d.entry == kDerivNumeric || (d.entry == kDerivProgram && IsNA(v))) {
        // Marks only a fallback from the symbolic route; when numeric derivatives were requested
        // the flag stays false.
        if (options.analytic) out.numericUsed = true;
        std::vector<double> up(coefs), down(coefs);
        const double h = std::max(std::fabs(coefs[i]) * kRelativeStep, kMinimumStep);
        up[i] += h;
        // In fast mode the lower point is b itself, so the known g.value saves one evaluation and
        // the divisor is h. Otherwise the points lie h on either side and the divisor is 2h.
        down[i] -= options.fast ? 0 : h;
        const double gu = evaluate_at(normalized, names, up).value;
        const double gd = options.fast ? g.value : evaluate_at(normalized, names, down).value;
        if (ErrorCode()) ClearError();
        v = IsNA(gu) || IsNA(gd) ? dNA : (gu - gd) / (options.fast ? h : 2 * h);
        if (IsNA(v)) {
          SetErrorText(kErrCannotDerive, vstring(),
                       vstring("of " + quoted(restriction) + " with respect to " + names[i]));
          return false;
        }
      }
      // Appending by coefficient within each restriction gives the row-major q x k layout that the
      // product below indexes as a * k + i.
      out.jacobian.push_back(v);
    }
  }
  if (usesSeries) out.note = evaluation_note();
  const size_t q = out.values.size();
  out.covariance.assign(q * q, 0.0);
  for (size_t a = 0; a < q; ++a)
    for (size_t c = 0; c < q; ++c) {
      // Entry (a, c) sums R[a,i] * V[i,j] * R[c,j]. For C(1)=C(2) with variances 0.30 and 0.04 and
      // covariance 0.05 this is 0.30 - 2 * 0.05 + 0.04 = 0.24.
      double s = 0;
      for (size_t i = 0; i < k; ++i)
        for (size_t j = 0; j < k; ++j) s += out.jacobian[a * k + i] * covariance[i * k + j] * out.jacobian[c * k + j];
      out.covariance[a * q + c] = s;
    }
  return ErrorCode() == 0;
}
