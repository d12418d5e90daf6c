/*
 * Wraps C library maths calls so that their errors end as an NA result and a pending code. The
 * checked functions test domain and poles before the call, overflow and underflow on its result,
 * and pass what they find to math_error_result. That function chooses the result and calls
 * MathErrorHandler only while no code is pending, so the first error of a calculation is kept.
 */
#include "core/errors/math_errors.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

namespace {

// A null name matches nothing, so MathErrorHandler can compare names before it tests for null.
bool named(const char* name, const char* what) { return name && std::strcmp(name, what) == 0; }

// The name shown with code 68.
std::string shown_name(const char* name) {
  static const struct {
    const char* libm;
    const char* shown;
  } renames[] = {{"pow", "^"}, {"sqrt", "SQR"}, {"asin", "ARCSIN"}, {"acos", "ARCCOS"}, {"atan", "ARCTAN"}};
  for (const auto& r : renames)
    if (std::strcmp(name, r.libm) == 0) return r.shown;
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return upper;
}

bool is_whole(double y) { return std::floor(y) == y; }

}  // namespace

void MathErrorHandler(int kind, const char* name, double x, double y) {
  ErrorState& e = CurrentErrorState();
  int32_t code;
  if (kind == kMathOverflow) {
    code = kErrMathOverflow;
  } else if (kind != kMathDomain && kind != kMathSingularity) {
    code = kErrMathPrecision;
  } else if (x <= 0 && named(name, "log")) {
    code = kErrMathLog;
  } else if (x <= 0 && named(name, "sqrt")) {
    code = kErrMathSqrt;
  } else if (x < 0 && named(name, "pow") && !is_whole(y)) {
    code = kErrMathPower;
  } else if (!name || !*name) {
    code = kErrMathIllegalCall;
  } else {
    code = kErrMathRange;
    // Cases that miss the special tests end here: pow(0, -1) has x = 0, not below it, and gives 68
    // with the name "^".
    e.name = shown_name(name);
  }
  e.code = code;
}

double math_error_result(int kind, const char* name, double x, double y) {
  if (IsNA(x) || IsNA(y)) return dNA;
  if (kind == kMathUnderflow) return 0.0;
  ThreadContext& ctx = CurrentThreadContext();
  // A thread without an ErrorState gets NA but no code, and no state is created for it.
  if (ctx.errorState && ctx.errorState->code == 0) MathErrorHandler(kind, name, x, y);
  return dNA;
}

double checked_log(double x) {
  // NaN fails x > 0, so it is let through explicitly and comes back as NaN without an error.
  if (x > 0 || std::isnan(x)) return std::log(x);
  return math_error_result(x < 0 ? kMathDomain : kMathSingularity, "log", x, 0);
}

double checked_log10(double x) {
  if (x > 0 || std::isnan(x)) return std::log10(x);
  // The handler has no special case for log10, so zero and negative x give 68 with the name
  // "LOG10", not 64.
  return math_error_result(x < 0 ? kMathDomain : kMathSingularity, "log10", x, 0);
}

double checked_sqrt(double x) {
  if (x >= 0 || std::isnan(x)) return std::sqrt(x);
  return math_error_result(kMathDomain, "sqrt", x, 0);
}

double checked_pow(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return std::pow(x, y);
  if (x < 0 && std::isfinite(y) && !is_whole(y)) return math_error_result(kMathDomain, "pow", x, y);
  // Tested before the call, because std::pow would return an infinity here and the overflow test
  // below would report 60.
  if (x == 0 && y < 0) return math_error_result(kMathSingularity, "pow", x, y);
  const double r = std::pow(x, y);
  // Only finite arguments can overflow: pow(10, 400) sets 60, while an infinite argument passes
  // its infinity on.
  if (std::isinf(r) && std::isfinite(x) && std::isfinite(y)) return math_error_result(kMathOverflow, "pow", x, y);
  // x != 0 keeps exact zeros such as 0 squared out of the underflow case.
  if (r == 0 && x != 0 && std::isfinite(x) && std::isfinite(y)) return math_error_result(kMathUnderflow, "pow", x, y);
  return r;
}

double checked_exp(double x) {
  const double r = std::exp(x);
  if (std::isinf(r) && std::isfinite(x)) return math_error_result(kMathOverflow, "exp", x, 0);
  if (r == 0 && std::isfinite(x)) return math_error_result(kMathUnderflow, "exp", x, 0);
  return r;
}

double checked_asin(double x) {
  // The comparison is false for NaN, which therefore reaches std::asin and comes back as NaN.
  if (std::fabs(x) > 1) return math_error_result(kMathDomain, "asin", x, 0);
  return std::asin(x);
}

double checked_acos(double x) {
  if (std::fabs(x) > 1) return math_error_result(kMathDomain, "acos", x, 0);
  return std::acos(x);
}

double checked_sinh(double x) {
  const double r = std::sinh(x);
  if (std::isinf(r) && std::isfinite(x)) return math_error_result(kMathOverflow, "sinh", x, 0);
  return r;
}

double checked_cosh(double x) {
  const double r = std::cosh(x);
  // cosh grows on both sides, so x = 1000 and x = -1000 both set 60.
  if (std::isinf(r) && std::isfinite(x)) return math_error_result(kMathOverflow, "cosh", x, 0);
  return r;
}
