/*
 * Solves the level-payment annuity equation for whichever of present value, payment, future value,
 * number of periods or rate is asked for, and tests whether a number occurs in a text list. Four
 * unknowns have closed forms; the rate is found by Newton iteration on annuityFunction.
 * rpn_finance_value brings three argument layouts down to one set of five base opcodes.
 */
#include "lang/expr/rpn_fn_finance.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "lang/expr/rpn_interpret.h"
#include "lang/expr/scalar_function.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int32_t kInList = 25335;

// Any non-zero type, NA included, counts as 1 and discounts each payment one period less. At rate
// 0.1, two payments of 100 are worth 173.55 with type 0 and 190.91 with type 1.
double Timing(double type) { return IsNA(type) || type != 0 ? 1.0 : 0.0; }

bool AnyNA(double a, double b, double c, double d) { return IsNA(a) || IsNA(b) || IsNA(c) || IsNA(d); }

// The @RATE problem: pv - (f - 1) pmt / (g x) - fv / f as a function of the rate x, defined on
// one side of 0 only.
class annuityFunction : public ScalarFunction {
public:
  annuityFunction(double nper, double pmt, double pv, double fv, double type, bool positiveSide)
      : nper_(nper), pmt_(pmt), pv_(pv), fv_(fv), type_(type), positiveSide_(positiveSide) {}

  bool Value(double& out, double x) override {
    // True means failure. Refusing 0 and the other side keeps the solver off the division by x,
    // and x above -1 keeps the base of pow positive.
    if (x == 0 || x <= -1 || (positiveSide_ ? x < 0 : x > 0)) return true;
    const double f = std::pow(1 + x, nper_);
    const double g = std::pow(1 + x, nper_ - type_);
    out = pv_ - (f - 1) * pmt_ / (g * x) - fv_ / f;
    return !std::isfinite(out);
  }

private:
  double nper_, pmt_, pv_, fv_, type_;
  bool positiveSide_;
};

double InList(double x, const std::string& list) {
  // An NA number counts as not found, so the result is 0 and not NA.
  if (IsNA(x)) return 0.0;
  std::istringstream words(list);
  for (std::string w; words >> w;) {
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    // The whole word must parse and match exactly: 2.5 is found in "1 2.5 7" but not in "2.5x".
    if (end && *end == '\0' && v == x) return 1.0;
  }
  return 0.0;
}

}  // namespace

double annuity_pv(double rate, double nper, double pmt, double fv, double type) {
  if (AnyNA(rate, nper, pmt, fv) || nper <= 0) return dNA;
  // The general formula would divide by zero here.
  if (rate == 0) return nper * pmt + fv;
  const double f = std::pow(1 + rate, nper);
  const double g = std::pow(1 + rate, nper - Timing(type));
  return (f - 1) * pmt / (g * rate) + fv / f;
}

double annuity_pmt(double rate, double nper, double pv, double fv, double type) {
  if (AnyNA(rate, nper, pv, fv) || nper <= 0) return dNA;
  if (rate == 0) return (pv - fv) / nper;
  const double f = std::pow(1 + rate, nper);
  const double g = std::pow(1 + rate, nper - Timing(type));
  return g * rate / (f - 1) * (pv - fv / f);
}

double annuity_fv(double rate, double nper, double pmt, double pv, double type) {
  if (AnyNA(rate, nper, pmt, pv) || nper <= 0) return dNA;
  if (rate == 0) return pv - nper * pmt;
  const double f = std::pow(1 + rate, nper);
  const double g = std::pow(1 + rate, nper - Timing(type));
  return (pv - (f - 1) * pmt / (g * rate)) * f;
}

double annuity_nper(double rate, double pmt, double pv, double fv, double type) {
  if (AnyNA(rate, pmt, pv, fv) || pmt == 0 || rate < -1) return dNA;
  if (rate == 0) return (pv - fv) / pmt;
  // With b the payment term's limit, (1 + rate)^nper is (b - fv) / (b - pv). Rate 0.1, pmt 100, pv
  // 173.55 and fv 0 give b = 1000, a ratio of 1.21 and 2 periods.
  const double b = (Timing(type) * rate + 1) * pmt / rate;
  const double v = std::log((b - fv) / (b - pv)) / std::log(1 + rate);
  return std::isfinite(v) ? v : dNA;
}

double annuity_rate(double nper, double pmt, double pv, double fv, double type) {
  if (AnyNA(nper, pmt, pv, fv) || IsNA(type) || nper <= 0) return dNA;
  const double s = nper * pmt + fv;
  if (pv == s) return 0.0;
  // With positive payments, a pv below their undiscounted sum needs a positive rate.
  const bool positive = pv < s;
  annuityFunction f(nper, pmt, pv, fv, Timing(type), positive);
  ScalarNewtonSolver solver(1e-12, 100);
  return solver.Solve(f, positive ? 0.1 : -0.1, 1.5) ? solver.Root() : dNA;
}

bool rpn_is_finance_opcode(int32_t op) {
  return op == kInList || (op >= 25434 && op <= 25438) || (op >= 25453 && op <= 25457) ||
         (op >= 25472 && op <= 25476);
}

double rpn_finance_value(int32_t op, const double* a) {
  if (op == kInList) {
    const double v = InList(a[0], string_of_value(a[1]));
    // Popped only after the text was read, and only if the value holds a slot.
    if (string_slot_of_value(a[1]) >= 0) string_stack_pop();
    return v;
  }
  int base = op;
  double fv = 0;
  double type = 0;
  if (op >= 25453 && op <= 25457) {
    // 25453 and 25472 both map to 25434.
    base = op - 19;
    fv = a[3];
  } else if (op >= 25472 && op <= 25476) {
    base = op - 38;
    fv = a[3];
    type = a[4];
  }
  switch (base) {
    case 25434: return annuity_pv(a[0], a[1], a[2], fv, type);
    case 25435: return annuity_pmt(a[0], a[1], a[2], fv, type);
    case 25436: return annuity_fv(a[0], a[1], a[2], fv, type);
    case 25437: return annuity_rate(a[0], a[1], a[2], fv, type);
    default: return annuity_nper(a[0], a[1], a[2], fv, type);
  }
}
