#include "lang/expr/rpn_type_check.h"

#include <vector>

#include "core/base/error_state.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_fn_rows.h"
#include "lang/expr/rpn_fn_window_alpha.h"
#include "lang/expr/rpn_opcodes.h"

namespace {

constexpr int kErrNumericArgToString = 857;
constexpr int kErrNumericOperator = 858;
constexpr int kErrStringArgToNumeric = 859;
constexpr int kErrBadArgument = 862;

using T = RpnValueType;

void Named(int code, int32_t op) { SetErrorText(code, vstring(""), vstring(rpn_opcode_name(op) + " function")); }

// Functions with string arguments or results: the argument types in order and the result.
struct Signature {
  int32_t op;
  const char* args;  // 'n' number, 's' string
  char result;
  int mismatch;      // code when an argument has the wrong type
};

constexpr Signature kSignatures[] = {
    {25092, "s", 'n', kErrNumericArgToString}, {25133, "s", 'n', kErrNumericArgToString},
    {25135, "s", 'n', kErrNumericArgToString}, {25136, "s", 'n', kErrNumericArgToString},
    {25137, "s", 'n', kErrNumericArgToString}, {25147, "s", 'n', kErrNumericArgToString},
    {25134, "n", 's', kErrNumericArgToString}, {25138, "n", 's', kErrNumericArgToString},
    {25139, "s", 's', kErrNumericArgToString}, {25140, "s", 's', kErrNumericArgToString},
    {25141, "s", 's', kErrNumericArgToString}, {25142, "s", 's', kErrNumericArgToString},
    {25143, "s", 's', kErrNumericArgToString}, {25144, "s", 's', kErrNumericArgToString},
    {25145, "s", 's', kErrNumericArgToString}, {25146, "s", 's', kErrNumericArgToString},
    {25271, "sn", 's', kErrNumericArgToString}, {25272, "sn", 's', kErrNumericArgToString},
    {25273, "sn", 's', kErrNumericArgToString}, {25408, "snn", 's', kErrNumericArgToString},
    {25287, "ss", 'n', kErrNumericArgToString}, {25288, "ss", 'n', kErrNumericArgToString},
    {25410, "ssn", 'n', kErrNumericArgToString}, {25411, "ssn", 'n', kErrNumericArgToString},
    {25421, "sss", 's', kErrNumericArgToString},
    {25148, "s", 's', kErrNumericArgToString}, {25149, "s", 's', kErrNumericArgToString},
    {25189, "s", 's', kErrNumericArgToString}, {25274, "sn", 's', kErrNumericArgToString},
    {25275, "sn", 's', kErrNumericArgToString}, {25276, "sn", 's', kErrNumericArgToString},
    {25277, "sn", 's', kErrNumericArgToString}, {25278, "sn", 's', kErrNumericArgToString},
    {25279, "ss", 'n', kErrNumericArgToString}, {25280, "ss", 'n', kErrNumericArgToString},
    {25281, "ss", 's', kErrNumericArgToString}, {25282, "ss", 's', kErrNumericArgToString},
    {25283, "ss", 's', kErrNumericArgToString}, {25284, "ss", 's', kErrNumericArgToString},
    {25285, "ss", 's', kErrNumericArgToString}, {25286, "ns", 's', kErrNumericArgToString},
    {25289, "ss", 'n', kErrNumericArgToString}, {25297, "ss", 's', kErrNumericArgToString},
    {25336, "ss", 'n', kErrNumericArgToString}, {25335, "ns", 'n', kErrNumericArgToString},
    {25155, "s", 'n', kErrNumericArgToString}, {25159, "s", 'n', kErrNumericArgToString},
    {25156, "s", 'n', kErrNumericArgToString}, {25157, "s", 'n', kErrNumericArgToString},
    {25186, "s", 'n', kErrNumericArgToString}, {25187, "s", 'n', kErrNumericArgToString},
    {25188, "s", 'n', kErrNumericArgToString}, {25337, "ss", 'n', kErrNumericArgToString},
    {25160, "n", 's', kErrStringArgToNumeric}, {25161, "n", 's', kErrStringArgToNumeric}, {25340, "ss", 's', kErrNumericArgToString},
    {25409, "snn", 's', kErrNumericArgToString}, {25412, "ssn", 's', kErrNumericArgToString},
    {25439, "sss", 's', kErrNumericArgToString}, {25451, "sssn", 's', kErrNumericArgToString},
    {25452, "ssss", 's', kErrNumericArgToString},
    {25153, "n", 's', kErrNumericArgToString}, {25290, "ns", 'n', kErrNumericArgToString},
    {25291, "ss", 'n', kErrNumericArgToString}, {25292, "ns", 's', kErrNumericArgToString},
    {25293, "ns", 'n', kErrNumericArgToString}, {25294, "ns", 'n', kErrNumericArgToString},
    {25295, "ns", 'n', kErrNumericArgToString}, {25296, "ns", 'n', kErrNumericArgToString},
    {25413, "nns", 'n', kErrNumericArgToString}, {25415, "nns", 'n', kErrNumericArgToString},
    {25416, "nsn", 'n', kErrNumericArgToString}, {25417, "nsn", 'n', kErrNumericArgToString},
    {25418, "nsn", 'n', kErrNumericArgToString}, {25450, "nnns", 'n', kErrNumericArgToString},
    {25469, "nnsn", 'n', kErrNumericArgToString}, {25152, "s", 'n', kErrNumericArgToString},
    {25154, "s", 's', kErrNumericArgToString}, {25414, "nns", 'n', kErrNumericArgToString},
    {25470, "nnsn", 'n', kErrNumericArgToString}, {25190, "n", 'n', kErrNumericArgToString},
    {25191, "n", 'n', kErrNumericArgToString}, {25338, "ns", 'n', kErrNumericArgToString},
    {25339, "ns", 'n', kErrNumericArgToString}, {25441, "nss", 'n', kErrNumericArgToString},
    {25150, "s", 's', kErrNumericArgToString}, {25151, "s", 'n', kErrNumericArgToString},
};

const Signature* FindSignature(int32_t op) {
  for (const Signature& s : kSignatures) {
    if (s.op == op) return &s;
  }
  return nullptr;
}

}  // namespace

RpnValueType rpn_type_check(RPNequation& equation) {
  std::vector<int32_t>& program = equation.MutableProgram();
  std::vector<T> stack;
  const int end = equation.EndPosition();
  for (int i = 5; i < end && ErrorCode() == 0;) {
    int32_t& op = program[static_cast<size_t>(i)];
    const int step = rpn_instruction_length(op);
    if (op >= 25000 && op <= 25056) {
      const bool text = op == rpn::kAlpha || op == rpn::kString || op == rpn::kAlphaRef || op == rpn::kRecordAlpha;
      const bool reference = op == rpn::kSeriesRef || op == rpn::kGroupRef;
      if (op == rpn::kFusedMulAdd) stack.pop_back();
      if (op == rpn::kFusedAdd || op == rpn::kFusedMul || op == rpn::kFusedDiv || op == rpn::kConstMul ||
          op == rpn::kCoefMulAdd || op == rpn::kParamMulAdd) {
        i += step;
        continue;
      }
      if (op == rpn::kFusedMulAdd) {
        i += step;
        continue;
      }
      stack.push_back(text ? T::kString : reference ? T::kReference : T::kNumber);
      i += step;
      continue;
    }
    if (op == rpn::kSlotStore) {
      stack.pop_back();
      i += step;
      continue;
    }
    const int args = rpn_argument_count(op);
    if (args == 0 || static_cast<int>(stack.size()) < args) {
      i += step;
      continue;
    }
    std::vector<T> a(stack.end() - args, stack.end());
    stack.resize(stack.size() - static_cast<size_t>(args));
    T result = T::kNumber;
    const bool allNumbers = [&] {
      for (T t : a) {
        if (t != T::kNumber) return false;
      }
      return true;
    }();
    if (op == rpn::kAdd) {
      if (a[0] == T::kString && a[1] == T::kString) {
        op = rpn::kConcat;
        result = T::kString;
      } else if (!allNumbers) {
        SetError(kErrNumericOperator);
      }
    } else if (op >= rpn::kSub && op <= rpn::kOr) {
      if (!allNumbers) SetError(kErrNumericOperator);
    } else if (op == rpn::kEq || op == rpn::kGt || op == rpn::kLt || op == rpn::kGe || op == rpn::kLe ||
               op == rpn::kNe || op == rpn::kEqNA || op == rpn::kNeqNA) {
      if (a[0] == T::kString && a[1] == T::kString) op += 1;
      else if (!allNumbers) SetError(kErrNumericOperator);
    } else if (op == rpn::kNeg || op == rpn::kNot || op == rpn::kInv) {
      if (!allNumbers) SetError(kErrNumericOperator);
    } else if (op == rpn::kIsNA) {
      if (a[0] == T::kString) op = rpn::kIsEmpty;
    } else if (op == rpn::kRecode) {
      if (a[0] != T::kNumber || a[1] != a[2]) {
        Named(kErrBadArgument, op);
      } else if (a[1] == T::kString) {
        op = 25399;
        result = T::kString;
      }
    } else if (op == 25358) {
      result = T::kNumber;
    } else if (op >= 25304 && op <= 25334) {
      if (a[1] != T::kNumber) Named(kErrStringArgToNumeric, op);
      if (a[0] == T::kString && rpn_window_alpha_gives_text(op)) result = T::kString;
    } else if (op == 25359) {
      result = T::kString;
    } else if (op >= 25424 && op <= 25433) {
      if (a[0] != T::kReference || a[1] != T::kReference || a[2] != T::kNumber) Named(kErrStringArgToNumeric, op);
    } else if (op == 25422 || op == 25423) {
      const bool numeric = a[0] == T::kNumber && a[1] == T::kReference;
      const bool alpha = a[0] == T::kString && a[1] == T::kString;
      if (!(numeric || alpha) || a[2] != T::kNumber) Named(kErrStringArgToNumeric, op);
    } else if (rpn_is_row_opcode(op)) {
      // An alpha group gives texts for the first, last, smallest and largest member.
      const int group = i - rpn_instruction_length(rpn::kGroupRef);
      const bool alphaGroup = args == 1 && group >= 5 && program[static_cast<size_t>(group)] == rpn::kGroupRef &&
                              program[static_cast<size_t>(group) + 1] < static_cast<int32_t>(equation.objectOperands.size()) &&
                              equation.objectOperands[static_cast<size_t>(program[static_cast<size_t>(group) + 1])].object.members &&
                              rpn_row_group_is_alpha(*equation.objectOperands[static_cast<size_t>(program[static_cast<size_t>(group) + 1])].object.members);
      if (a[0] != T::kReference || (args == 2 && op == 25299 && a[1] != T::kNumber)) Named(kErrStringArgToNumeric, op);
      if (alphaGroup && rpn_row_gives_text(op)) result = T::kString;
    } else if (const Signature* s = FindSignature(op)) {
      for (int k = 0; k < args; ++k) {
        const T want = s->args[k] == 's' ? T::kString : T::kNumber;
        if (a[static_cast<size_t>(k)] != want) {
          Named(want == T::kString ? kErrNumericArgToString : kErrStringArgToNumeric, op);
          break;
        }
      }
      result = s->result == 's' ? T::kString : T::kNumber;
    } else if (!allNumbers) {
      Named(kErrStringArgToNumeric, op);
    }
    stack.push_back(result);
    i += step;
  }
  return stack.empty() ? T::kNumber : stack.back();
}
