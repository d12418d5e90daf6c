// Numeric derivatives of an equation's value by perturbing one coefficient or one data value.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/rpn_equation.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;

namespace {

// The central difference with step h and the refined value from the half step.
struct Differences {
  double full;
  // The plain central difference taken with step h/2; the callers combine it with full. It stays
  // NA in one-step mode or when either half-step evaluation gives NA.
  double half;
};

// Since f takes no argument, it sees the change only through the storage behind value, so nothing
// else may evaluate from that storage meanwhile. Each evaluation puts the saved v back, which
// leaves the data exactly as found.
template <typename Evaluate>
Differences Central(double* value, double h, bool oneStep, Evaluate f) {
  const double v = *value;
  auto at = [&](double x) {
    *value = x;
    const double r = f();
    *value = v;
    return r;
  };
  Differences d{dNA, dNA};
  const double up = at(v + h);
  const double down = at(v - h);
  if (!IsNA(up) && !IsNA(down)) d.full = (up - down) / (2 * h);
  if (!oneStep) {
    const double upHalf = at(v + h / 2);
    const double downHalf = at(v - h / 2);
    if (!IsNA(upHalf) && !IsNA(downHalf)) d.half = (upHalf - downHalf) / h;
  }
  return d;
}

// Upper case without any white space, so that every spelling of a coefficient compares equal.
std::string Upper(std::string s) {
  std::erase_if(s, [](unsigned char c) { return std::isspace(c) != 0; });
  return upper_ascii(s);
}

}  // namespace

// Matches the written coefficient against the coefficient list: "c( 2 )" becomes "C(2)", giving
// name C and zero-based element 1. Text without parentheses counts as not read and gives 0.
double RPNequation::CoefDerivative(const std::string& coefficient, int obs, double relStep, double minStep, bool oneStep) {
  if (ErrorCode() != 0) return dNA;
  const std::string text = Upper(coefficient);
  const size_t open = text.find('(');
  if (open == std::string::npos || text.back() != ')') return 0.0;
  const std::string name = text.substr(0, open);
  const int element = std::atoi(text.substr(open + 1).c_str()) - 1;
  double* value = nullptr;
  for (const RPNOperand& entry : coefList) {
    if (entry.name == name && entry.element == element && entry.object.values && element < entry.object.length) {
      value = entry.object.values + element;
      break;
    }
  }
  if (!value) return 0.0;
  if (IsNA(*value)) return dNA;
  // The floor minStep keeps h from collapsing to zero when the coefficient is at or near 0.
  const double h = std::fmax(std::fabs(*value) * relStep, minStep);
  const Differences d = Central(value, h, oneStep, [&] { return EvalAt(obs); });
  if (oneStep || IsNA(d.full) || IsNA(d.half)) return oneStep ? d.full : dNA;
  // Cancels the h squared error term: for v cubed at v = 1 with h = 0.1, full is 3.01 and half is
  // 3.0025, so the result is 3.
  return (4 * d.half - d.full) / 3;
}

// The offset counts from obs itself and the operand's own lag is not added: to perturb the cell
// that an operand with lag -1 reads, pass offset -1.
double RPNequation::DataDerivative(int operand, int offset, int obs, double relStep, double minStep, bool oneStep) {
  if (ErrorCode() != 0 || operand < 0 || operand >= static_cast<int>(operands.size())) return dNA;
  const ExprObjectRef& object = operands[static_cast<size_t>(operand)].object;
  const long row = static_cast<long>(obs) + offset;
  if (!object.values || row < 0 || row >= object.length) return dNA;
  double* value = object.values + row;
  if (IsNA(*value)) {
    SetErrorText(kErrMissingValue, vstring(""), vstring("in computation of numeric derivative"));
    return dNA;
  }
  const double h = std::fmax(std::fabs(*value) * relStep, minStep);
  const Differences d = Central(value, h, oneStep, [&] { return EvalAt(obs); });
  if (oneStep) return d.full;
  if (IsNA(d.half)) return d.full;
  if (IsNA(d.full)) return d.half;
  return (4 * d.half - d.full) / 3;
}
