// Normalisation: an assignment whose left side is an expression of its target (LOG(y) = x,
// y + 3 = x, 3 - y = x) is solved for the target by inverting the left side onto the right.
#include <algorithm>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/rpn_compiler.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_opcodes.h"
#include "lang/expr/rpn_transforms.h"

namespace {

// The work arrays of the walk hold this many instructions.
constexpr int kMaxLeftWords = 400;

// One reading of the left program. For 3 - y the instructions are constant, series and
// subtraction, so start holds 5, 8, 10, depth holds 0, 1, 0 and target is 1. Rotate moves words,
// so its caller must run WalkLeft again before using these indices.
struct Walk {
  std::vector<int> start;  // word index of each instruction
  std::vector<int> depth;  // stack depth after it, minus one
  int target = -1;         // instruction index of the target
};

bool IsOperand(int32_t op) { return op >= 25000 && op <= 25056; }

// Fills w by following the stack depth up to the end marker. The first numeric series becomes the
// target. A second reading of the same operand is an error, because the inversion can undo only
// one path to it. A text series ahead of the target, or no numeric series at all, fails as well.
bool WalkLeft(const RPNequation& left, Walk& w) {
  w = Walk{};
  const std::vector<int32_t>& p = left.Program();
  const int end = left.EndPosition();
  int depth = 0;
  int targetOperand = -1;
  for (int i = 5; i < end; i += rpn_instruction_length(p[static_cast<size_t>(i)])) {
    if (i > kMaxLeftWords) {
      SetError(kErrNormalise);
      return false;
    }
    const int32_t op = p[static_cast<size_t>(i)];
    depth += rpn_stack_effect(op);
    w.start.push_back(i);
    w.depth.push_back(depth - 1);
    const bool numericSeries = op == rpn::kSeries || op == rpn::kFusedLog || op == rpn::kSeriesRef;
    if (op == rpn::kAlpha && w.target < 0) {
      SetError(kErrNormalise);
      return false;
    }
    if (numericSeries) {
      const int operand = p[static_cast<size_t>(i) + 1];
      if (w.target < 0) {
        w.target = static_cast<int>(w.start.size()) - 1;
        targetOperand = operand;
      } else if (operand == targetOperand) {
        SetErrorText(kErrNormalise, vstring(""),
                     vstring("for " + left.operands[static_cast<size_t>(operand)].name +
                             " because it appears more than once to the left of equal sign."));
        return false;
      }
    }
  }
  if (w.target < 0) {
    SetError(kErrNormalise);
    return false;
  }
  return true;
}

// Moves the target's group one step to the front.
void Rotate(RPNequation& left, const Walk& w) {
  std::vector<int32_t>& p = left.MutableProgram();
  const int n = static_cast<int>(w.start.size());
  // Stored depth 0 means that one value is on the stack. The scan forward stops at the first such
  // instruction after the target, the scan back at the last one before it: in a * b + y the target
  // is 3, combining is 4 and groupEnd is 2.
  int combining = w.target + 1;
  while (combining < n && w.depth[static_cast<size_t>(combining)] > 0) ++combining;
  int groupEnd = w.target - 1;
  while (groupEnd > 0 && w.depth[static_cast<size_t>(groupEnd)] > 0) --groupEnd;
  int groupStart = groupEnd;
  // An operand is a group by itself. A group that ends in an operator is followed back to the
  // nearest operand pushed on an empty stack, here from the multiplication to a.
  if (!IsOperand(p[static_cast<size_t>(w.start[static_cast<size_t>(groupEnd)])])) {
    while (groupStart > 0 && !(IsOperand(p[static_cast<size_t>(w.start[static_cast<size_t>(groupStart)])]) &&
                               w.depth[static_cast<size_t>(groupStart)] <= 0)) {
      --groupStart;
    }
  }
  const int leftFrom = w.start[static_cast<size_t>(groupStart)];
  const int targetFrom = w.start[static_cast<size_t>(w.target)];
  const int targetTo = combining < n ? w.start[static_cast<size_t>(combining)] : left.EndPosition();
  // Both parts keep their inner order: a b * y + becomes y a b * +. The total length stays the
  // same, so the word at targetTo is still the combining operator.
  std::rotate(p.begin() + leftFrom, p.begin() + targetFrom, p.begin() + targetTo);
  if (combining < n) {
    int32_t& op = p[static_cast<size_t>(targetTo)];
    // The two sides have changed places, so an operator that is not symmetric takes its reversed
    // form: 3 - y becomes y, 3, kRSub. Addition and multiplication need no change.
    if (op == rpn::kSub) op = rpn::kRSub;
    else if (op == rpn::kRSub) op = rpn::kSub;
    else if (op == rpn::kDiv) op = rpn::kRDiv;
    else if (op == rpn::kRDiv) op = rpn::kDiv;
    else if (op == rpn::kPow) op = rpn::kRPow;
    else if (op == rpn::kRPow) op = rpn::kPow;
  }
}

void EmitConstant(RPNCompiler& c, double v) {
  c.Emit(rpn::kConst);
  c.EmitDouble(v);
}

// Writes what undoes op, given the right side's value below op's other operand, if it has one. For
// 6 / y = 2 the stack holds 2 and 6: kDiv gives 2/6 and kInv turns it into 3. Returns false with
// nothing written when op has no inverse here.
bool EmitInverse(RPNCompiler& c, int32_t op) {
  switch (op) {
    case rpn::kLog: c.Emit(rpn::kExp); return true;
    case rpn::kExp: c.Emit(rpn::kLog); return true;
    case rpn::kSqr: EmitConstant(c, 2.0); c.Emit(rpn::kPow); return true;
    case rpn::kLog10: EmitConstant(c, 10.0); c.Emit(rpn::kRPow); return true;
    case rpn::kAddFactor: c.Emit(rpn::kSubFactor); return true;
    case rpn::kSubFactor: c.Emit(rpn::kAddFactor); return true;
    case rpn::kAddOverride: c.Emit(rpn::kSubOverride); return true;
    case rpn::kSubOverride: c.Emit(rpn::kAddOverride); return true;
    case rpn::kAdd: c.Emit(rpn::kSub); return true;
    case rpn::kSub: c.Emit(rpn::kAdd); return true;
    case rpn::kRSub: c.Emit(rpn::kSub); c.Emit(rpn::kNeg); return true;
    case rpn::kMul: c.Emit(rpn::kDiv); return true;
    case rpn::kDiv: c.Emit(rpn::kMul); return true;
    case rpn::kRDiv: c.Emit(rpn::kDiv); c.Emit(rpn::kInv); return true;
    // For y ^ 3 = 8 the 3 on top first becomes 1/3, then 8 is raised to it, which gives 2.
    case rpn::kPow: c.Emit(rpn::kInv); c.Emit(rpn::kPow); return true;
    case rpn::kRPow: c.Emit(rpn::kInvPow); return true;
    case rpn::kNeg:
    case rpn::kNot:
    case rpn::kInv: c.Emit(op); return true;
    default: return false;
  }
}

}  // namespace

// The inverted operators take the right side's value from the stack, so the right side must
// already be written to compiler. An error pending on entry stops the work and is kept.
void rpn_normalise(RPNCompiler& compiler, RPNequation& left) {
  Walk w;
  // Each rotation moves the target one group to the front; the walk is bounded by its length.
  for (int guard = 0; guard <= kMaxLeftWords && ErrorCode() == 0; ++guard) {
    if (!WalkLeft(left, w)) return;
    if (w.target == 0) break;
    Rotate(left, w);
  }
  if (ErrorCode() != 0 || w.target != 0) {
    if (ErrorCode() == 0) SetError(kErrNormalise);
    return;
  }
  const std::vector<int32_t>& p = left.Program();
  // Runs from the last instruction back to the target, since the outermost operation must be
  // undone first: LOG(y) + 3 = x subtracts 3, then applies kExp.
  int k = static_cast<int>(w.start.size()) - 1;
  while (k > 0 && ErrorCode() == 0) {
    int segmentStart = k - 1;
    while (segmentStart > 0 && w.depth[static_cast<size_t>(segmentStart)] > 0) --segmentStart;
    ++segmentStart;
    int pushed = 0;
    for (int j = segmentStart; j <= k && ErrorCode() == 0; ++j) {
      const int32_t op = p[static_cast<size_t>(w.start[static_cast<size_t>(j)])];
      const int next = j + 1 < static_cast<int>(w.start.size()) ? w.start[static_cast<size_t>(j) + 1] : left.EndPosition();
      if (IsOperand(op)) {
        rpn_copy_instructions(compiler, left, w.start[static_cast<size_t>(j)], next, 0);
        ++pushed;
        continue;
      }
      const int args = std::max(rpn_argument_count(op), 1);
      // pushed counts the values this segment has supplied itself. An operator that needs more
      // reaches the target's value and is inverted; the others belong to the side operand and are
      // copied. In y + a * b the multiplication finds two values and is copied, which leaves one;
      // the addition then needs the target and becomes kSub.
      if (pushed - (args - 1) <= 0) {
        if (!EmitInverse(compiler, op)) SetError(kErrNormalise);
        pushed = 0;
      } else {
        rpn_copy_instructions(compiler, left, w.start[static_cast<size_t>(j)], next, 0);
        pushed -= args - 1;
      }
    }
    k = segmentStart - 1;
  }
}
