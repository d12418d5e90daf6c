// The add-factor words of model equations: a read of the equation's variable, and the whole
// expression, are followed by words that a model solution binds to the equation's add factor
// (outside a model they pass the value through).
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_opcodes.h"

namespace {

bool Same(const ExprObjectRef& a, const ExprObjectRef& b) {
  return a.handle == b.handle && a.values == b.values && a.kind == b.kind;
}

}  // namespace

void RPNequation::InsertAddFactors(const ExprObjectRef* variable, bool endInsertion) {
  if (ErrorCode() != 0 || EndPosition() < rpn::kHeaderWords) return;
  const ExprObjectRef* wanted = variable ? variable : (operands.empty() ? nullptr : &operands[0].object);
  int operand = -1;
  for (size_t k = 0; wanted && k < operands.size(); ++k) {
    if (operands[k].lag == 0 && Same(operands[k].object, *wanted)) {
      operand = static_cast<int>(k);
      break;
    }
  }
  if (operand < 0) {
    if (!variable) {
      SetErrorText(kErrNotModelVariable, vstring(operands.empty() ? targetName : operands[0].name), vstring(""));
      return;
    }
    if (!endInsertion) return;
  }
  // (position, word): each word goes in before the instruction that starts at position.
  std::vector<std::pair<int, int32_t>> inserts;
  const int end = EndPosition();
  std::vector<int32_t>& p = program_;
  for (int i = rpn::kHeaderWords; i >= 0 && i < end; i = NextCodePosition(i)) {
    if (p[static_cast<size_t>(i)] == rpn::kSeries && p[static_cast<size_t>(i) + 1] == operand) {
      inserts.emplace_back(i + rpn_instruction_length(rpn::kSeries), rpn::kSubOverride);
    }
  }
  if (IsOwnResidualForm() && targetKind == 0) {
    for (int i = rpn::kHeaderWords; i >= 0 && i < end; i = NextCodePosition(i)) {
      int32_t& w = p[static_cast<size_t>(i)];
      if (w == rpn::kAddFactor) w = rpn::kSubFactor;
      else if (w == rpn::kSubFactor) w = rpn::kAddFactor;
    }
  } else if (endInsertion) {
    inserts.emplace_back(end, rpn::kAddOverride);
  }
  if (inserts.empty()) return;
  std::vector<int32_t> out;
  out.reserve(p.size() + inserts.size());
  size_t next = 0;
  for (int i = 0; i < static_cast<int>(p.size()); ++i) {
    while (next < inserts.size() && inserts[next].first == i) out.push_back(inserts[next++].second);
    out.push_back(p[static_cast<size_t>(i)]);
  }
  const int32_t newEnd = static_cast<int32_t>(end + static_cast<int>(inserts.size()));
  out[0] = newEnd;
  out[1] = static_cast<int32_t>(out.size());
  program_ = std::move(out);
  ProgramChanged();
}
