// Analyses of a compiled program that other subsystems ask for: operand positions, linearity in
// the coefficients, the date kind of the result and what forecasting can evaluate.
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_opcodes.h"

// Returns the position of the next kSeries instruction that reads the operand; from must be the
// start of an instruction. A miss gives the negated position where the search stopped, so with
// code starting at word 5 a hit is positive and a miss negative.
int RPNequation::FindOperandRef(int operand, int from) const {
  if (ErrorCode() != 0) return -from;
  const std::vector<int32_t>& p = Program();
  int i = from;
  while (i >= 0 && i < static_cast<int>(p.size())) {
    const int32_t op = p[static_cast<size_t>(i)];
    if (op == rpn::kEnd) return -i;
    if (op == rpn::kSeries && i + 1 < static_cast<int>(p.size()) && p[static_cast<size_t>(i) + 1] == operand) return i;
    i += rpn_instruction_length(op);
  }
  return -i;
}

// The code starts at word 5: kCoef there, its operand in word 6 and the end marker in word 7 mean
// that the program is nothing but one coefficient.
bool RPNequation::IsSingleCoefficientRead() const {
  if (ErrorCode() != 0 || coefList.empty()) return false;
  const std::vector<int32_t>& p = Program();
  return p.size() > 8 && p[5] == rpn::kCoef && p[7] == rpn::kEnd;
}

// Runs the program on a stack of flags, one per value, telling whether the value depends on a
// coefficient. A step that would make a dependent value nonlinear ends the walk with true; a
// pending error also answers true.
bool RPNequation::IsNonlinearInCoefficients() const {
  if (ErrorCode() != 0) return true;
  if (coefList.empty()) return false;
  const std::vector<int32_t>& p = Program();
  std::vector<char> dependent;
  const int end = EndPosition();
  for (int i = 5; i < end;) {
    const int32_t op = p[static_cast<size_t>(i)];
    i += rpn_instruction_length(op);
    if (op == rpn::kCoef || op == rpn::kParam) {
      dependent.push_back(1);
      continue;
    }
    // These work on the top value without a second stack operand, so its flag stands.
    if (op == rpn::kFusedAdd || op == rpn::kFusedMul || op == rpn::kFusedDiv || op == rpn::kConstMul) continue;
    if (op == rpn::kFusedMulAdd) {
      if (dependent.size() < 2) return true;
      const char b = dependent.back();
      dependent.pop_back();
      dependent.back() = static_cast<char>(dependent.back() | b);
      continue;
    }
    if (op == rpn::kCoefMulAdd || op == rpn::kParamMulAdd) {
      if (!dependent.empty()) dependent.back() = 1;
      continue;
    }
    if (op >= 25000 && op <= 25056) {
      dependent.push_back(0);
      continue;
    }
    const int args = rpn_argument_count(op);
    if (args == 0 || static_cast<int>(dependent.size()) < args) continue;
    if (args == 1) {
      // One-argument operations up to kNeg keep linearity; a later one on a dependent value does
      // not.
      if (op > rpn::kNeg && dependent.back()) return true;
      continue;
    }
    const char right = dependent.back();
    const char leftFlag = dependent[dependent.size() - static_cast<size_t>(args)];
    bool any = false;
    for (int k = 0; k < args; ++k) {
      any = any || dependent[dependent.size() - 1 - static_cast<size_t>(k)];
    }
    if (op == rpn::kAdd || op == rpn::kSub) {
      // Sums stay linear.
    } else if (op == rpn::kMul || op == rpn::kMulAdd) {
      // C(1)*X has flags 1 and 0 and stays linear; C(1)*C(2) has 1 and 1 and does not.
      if (op == rpn::kMul && leftFlag && right) return true;
      if (op == rpn::kMulAdd && dependent[dependent.size() - 2] && right) return true;
    } else if (right || (leftFlag && op > rpn::kDiv)) {
      // C(1)/X is linear, as only the left side depends and the operation is not above kDiv;
      // X/C(1) is not.
      return true;
    }
    dependent.resize(dependent.size() - static_cast<size_t>(args) + 1);
    dependent.back() = any ? 1 : 0;
  }
  return false;
}

int RPNequation::ResultDateKind() const {
  if (ErrorCode() != 0) return 0;
  const std::vector<int32_t>& p = Program();
  const int end = EndPosition();
  if (p.size() < 3 || end < 6 || end >= static_cast<int>(p.size()) || p[static_cast<size_t>(end)] != rpn::kEnd) return 0;
  // The last instruction before the end marker.
  int last = -1;
  // Walks forward from the start because operand words can hold the same numbers as opcodes, so
  // stepping back from the end could misread them.
  for (int i = 5; i < end; i += rpn_instruction_length(p[static_cast<size_t>(i)])) last = i;
  if (last < 0) return 0;
  const int32_t op = p[static_cast<size_t>(last)];
  if (op < 25001 || op > 25604) return 0;
  switch (op) {
    case 25024: case 25025: case 25152: case 25291: case 25293: case 25294: case 25413: case 25415: case 25416:
    case 25446: case 25461:
      return 1;
    case 25053: case 25190: case 25338: case 25191: case 25339: case 25441:
      return 2;
    default:
      return 0;
  }
}

int RPNequation::CheckForecastable() const {
  if (ErrorCode() != 0) return ErrorCode();
  // Only the first property found is reported, and it is raised in the shared error state too.
  if (properties & kPropComputedLags) SetError(kErrComputedLagsInForecast);
  else if (properties & kPropComputedGroupIndex) SetError(kErrComputedIndexInForecast);
  else if (properties & kPropMovingWindow) SetError(kErrWindowInForecast);
  const int code = ErrorCode();
  return code == kErrNormalise ? 0 : code;
}
