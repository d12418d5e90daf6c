/*
 * Runs a compiled program on a stack of types instead of values. Loads push a type, and operations
 * take their argument types off, test them and push the type of their result. Where strings call
 * for another form of an operation, the opcode is replaced in the program itself, so the check is
 * also a step of compilation. The walk stops at the first error, and the type left on top is the
 * type of the whole expression.
 */
#include "lang/expr/rpn_type_check.h"

#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_fn_rows.h"
#include "lang/expr/rpn_fn_window_alpha.h"
#include "lang/expr/rpn_opcodes.h"

namespace {

using T = RpnValueType;

// Adds the opcode's name to the error, so the message tells which function refused its argument.
void Named(int code, int32_t op) { SetErrorText(code, vstring(""), vstring(rpn_opcode_name(op) + " function")); }

// Functions with string arguments or results: the argument types in order and the result.
struct Signature {
  int32_t op;
  // Needs at least as many letters as rpn_argument_count gives for the opcode, because the check
  // indexes the string by argument position.
  const char* args;  // 'n' number, 's' string
  char result;
  int mismatch;      // code when an argument has the wrong type
};

// The row with "snn" and 's' describes a function that takes a string and two numbers and leaves a
// string. A function with only numbers in and a number out needs no row, since the last branch of
// the check covers it. An opcode handled by an earlier branch does not consult this table.
constexpr Signature kSignatures[] = {
    {25092, "s", 'n', kErrNumericArgument}, {25133, "s", 'n', kErrNumericArgument},
    {25135, "s", 'n', kErrNumericArgument}, {25136, "s", 'n', kErrNumericArgument},
    {25137, "s", 'n', kErrNumericArgument}, {25147, "s", 'n', kErrNumericArgument},
    {25134, "n", 's', kErrNumericArgument}, {25138, "n", 's', kErrNumericArgument},
    {25139, "s", 's', kErrNumericArgument}, {25140, "s", 's', kErrNumericArgument},
    {25141, "s", 's', kErrNumericArgument}, {25142, "s", 's', kErrNumericArgument},
    {25143, "s", 's', kErrNumericArgument}, {25144, "s", 's', kErrNumericArgument},
    {25145, "s", 's', kErrNumericArgument}, {25146, "s", 's', kErrNumericArgument},
    {25271, "sn", 's', kErrNumericArgument}, {25272, "sn", 's', kErrNumericArgument},
    {25273, "sn", 's', kErrNumericArgument}, {25408, "snn", 's', kErrNumericArgument},
    {25287, "ss", 'n', kErrNumericArgument}, {25288, "ss", 'n', kErrNumericArgument},
    {25410, "ssn", 'n', kErrNumericArgument}, {25411, "ssn", 'n', kErrNumericArgument},
    {25421, "sss", 's', kErrNumericArgument},
    {25148, "s", 's', kErrNumericArgument}, {25149, "s", 's', kErrNumericArgument},
    {25189, "s", 's', kErrNumericArgument}, {25274, "sn", 's', kErrNumericArgument},
    {25275, "sn", 's', kErrNumericArgument}, {25276, "sn", 's', kErrNumericArgument},
    {25277, "sn", 's', kErrNumericArgument}, {25278, "sn", 's', kErrNumericArgument},
    {25279, "ss", 'n', kErrNumericArgument}, {25280, "ss", 'n', kErrNumericArgument},
    {25281, "ss", 's', kErrNumericArgument}, {25282, "ss", 's', kErrNumericArgument},
    {25283, "ss", 's', kErrNumericArgument}, {25284, "ss", 's', kErrNumericArgument},
    {25285, "ss", 's', kErrNumericArgument}, {25286, "ns", 's', kErrNumericArgument},
    {25289, "ss", 'n', kErrNumericArgument}, {25297, "ss", 's', kErrNumericArgument},
    {25336, "ss", 'n', kErrNumericArgument}, {25335, "ns", 'n', kErrNumericArgument},
    {25155, "s", 'n', kErrNumericArgument}, {25159, "s", 'n', kErrNumericArgument},
    {25156, "s", 'n', kErrNumericArgument}, {25157, "s", 'n', kErrNumericArgument},
    {25186, "s", 'n', kErrNumericArgument}, {25187, "s", 'n', kErrNumericArgument},
    {25188, "s", 'n', kErrNumericArgument}, {25337, "ss", 'n', kErrNumericArgument},
    {25160, "n", 's', kErrStringArgToNumeric}, {25161, "n", 's', kErrStringArgToNumeric}, {25340, "ss", 's', kErrNumericArgument},
    {25409, "snn", 's', kErrNumericArgument}, {25412, "ssn", 's', kErrNumericArgument},
    {25439, "sss", 's', kErrNumericArgument}, {25451, "sssn", 's', kErrNumericArgument},
    {25452, "ssss", 's', kErrNumericArgument},
    {25153, "n", 's', kErrNumericArgument}, {25290, "ns", 'n', kErrNumericArgument},
    {25291, "ss", 'n', kErrNumericArgument}, {25292, "ns", 's', kErrNumericArgument},
    {25293, "ns", 'n', kErrNumericArgument}, {25294, "ns", 'n', kErrNumericArgument},
    {25295, "ns", 'n', kErrNumericArgument}, {25296, "ns", 'n', kErrNumericArgument},
    {25413, "nns", 'n', kErrNumericArgument}, {25415, "nns", 'n', kErrNumericArgument},
    {25416, "nsn", 'n', kErrNumericArgument}, {25417, "nsn", 'n', kErrNumericArgument},
    {25418, "nsn", 'n', kErrNumericArgument}, {25450, "nnns", 'n', kErrNumericArgument},
    {25469, "nnsn", 'n', kErrNumericArgument}, {25152, "s", 'n', kErrNumericArgument},
    {25154, "s", 's', kErrNumericArgument}, {25414, "nns", 'n', kErrNumericArgument},
    {25470, "nnsn", 'n', kErrNumericArgument}, {25190, "n", 'n', kErrNumericArgument},
    {25191, "n", 'n', kErrNumericArgument}, {25338, "ns", 'n', kErrNumericArgument},
    {25339, "ns", 'n', kErrNumericArgument}, {25441, "nss", 'n', kErrNumericArgument},
    {25150, "s", 's', kErrNumericArgument}, {25151, "s", 'n', kErrNumericArgument},
};

// Searches in table order, so the first row for an opcode counts. Null sends the caller on to the
// rule that all arguments are numbers.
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
    // A reference into the program, so assigning to op below rewrites the instruction in place.
    // The step is taken from the opcode before any change, which requires a replacement to have
    // the same length.
    int32_t& op = program[static_cast<size_t>(i)];
    const int step = rpn_instruction_length(op);
    if (op >= 25000 && op <= 25056) {
      const bool text = op == rpn::kAlpha || op == rpn::kString || op == rpn::kAlphaRef || op == rpn::kRecordAlpha;
      const bool reference = op == rpn::kSeriesRef || op == rpn::kGroupRef;
      // Multiplies the top value by a series and adds the product to the value below it. Two
      // entries become one, so a single pop is enough.
      if (op == rpn::kFusedMulAdd) stack.pop_back();
      // These take the top value and put a number back in its place, so the depth of the stack
      // does not change.
      if (op == rpn::kFusedAdd || op == rpn::kFusedMul || op == rpn::kFusedDiv || op == rpn::kConstMul ||
          op == rpn::kCoefMulAdd || op == rpn::kParamMulAdd) {
        i += step;
        continue;
      }
      if (op == rpn::kFusedMulAdd) {
        i += step;
        continue;
      }
      // The other opcodes in this range push one value: a text, a reference to a series or group,
      // or a number.
      stack.push_back(text ? T::kString : reference ? T::kReference : T::kNumber);
      i += step;
      continue;
    }
    // Storing to a slot uses up the top value and leaves nothing behind.
    if (op == rpn::kSlotStore) {
      stack.pop_back();
      i += step;
      continue;
    }
    const int args = rpn_argument_count(op);
    // Without the depth test, the copy of the arguments below would start before the beginning of
    // a short stack.
    if (args == 0 || static_cast<int>(stack.size()) < args) {
      i += step;
      continue;
    }
    // The copy keeps the order of pushing, so a[0] is the first argument as written and the last
    // element is the top of the stack.
    std::vector<T> a(stack.end() - args, stack.end());
    stack.resize(stack.size() - static_cast<size_t>(args));
    T result = T::kNumber;
    const bool allNumbers = [&] {
      for (T t : a) {
        if (t != T::kNumber) return false;
      }
      return true;
    }();
    // Two strings turn the addition into a concatenation. A string with a number, or a reference
    // on either side, is an error.
    if (op == rpn::kAdd) {
      if (a[0] == T::kString && a[1] == T::kString) {
        op = rpn::kConcat;
        result = T::kString;
      } else if (!allNumbers) {
        SetError(kErrNumericOnString);
      }
    } else if (op >= rpn::kSub && op <= rpn::kOr) {
      if (!allNumbers) SetError(kErrNumericOnString);
    } else if (op == rpn::kEq || op == rpn::kGt || op == rpn::kLt || op == rpn::kGe || op == rpn::kLe ||
               op == rpn::kNe || op == rpn::kEqNA || op == rpn::kNeqNA) {
      // The string form of each comparison is the opcode one above its numeric form. The opcode
      // numbers must keep these pairs next to each other.
      if (a[0] == T::kString && a[1] == T::kString) op += 1;
      else if (!allNumbers) SetError(kErrNumericOnString);
    } else if (op == rpn::kNeg || op == rpn::kNot || op == rpn::kInv) {
      if (!allNumbers) SetError(kErrNumericOnString);
    } else if (op == rpn::kIsNA) {
      // Only a string changes the opcode. Other types keep the NA test, and the result is a number
      // either way.
      if (a[0] == T::kString) op = rpn::kIsEmpty;
    } else if (op == rpn::kRecode) {
      // The condition must be a number and the two outcomes must share one type. Two strings
      // select the string form, which makes the result a string too.
      if (a[0] != T::kNumber || a[1] != a[2]) {
        Named(kErrBadArgument, op);
      } else if (a[1] == T::kString) {
        op = 25399;
        result = T::kString;
      }
    } else if (op == 25358) {
      // No argument test is made for this opcode: whatever types come in, the result is a number.
      result = T::kNumber;
    } else if (op >= 25304 && op <= 25334) {
      // The second argument must be a number, while the first may be a string. The result is a
      // string only if the first argument is one and the function is among those that return text.
      if (a[1] != T::kNumber) Named(kErrStringArgToNumeric, op);
      if (a[0] == T::kString && rpn_window_alpha_gives_text(op)) result = T::kString;
    } else if (op == 25359) {
      result = T::kString;
    } else if (op >= 25424 && op <= 25433) {
      // Takes two references followed by a number, and the result stays a number.
      if (a[0] != T::kReference || a[1] != T::kReference || a[2] != T::kNumber) Named(kErrStringArgToNumeric, op);
    } else if (op == 25422 || op == 25423) {
      // Two forms are accepted: a number with a reference, or two strings. In both the third
      // argument must be a number.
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
      // The first argument must be a reference to the group. The two-argument form of 25299 also
      // needs a number as its second.
      if (a[0] != T::kReference || (args == 2 && op == 25299 && a[1] != T::kNumber)) Named(kErrStringArgToNumeric, op);
      if (alphaGroup && rpn_row_gives_text(op)) result = T::kString;
    } else if (const Signature* s = FindSignature(op)) {
      for (int k = 0; k < args; ++k) {
        const T want = s->args[k] == 's' ? T::kString : T::kNumber;
        if (a[static_cast<size_t>(k)] != want) {
          // The error code follows from the type that was wanted, and only the first wrong
          // argument is reported. With "sn" and two strings, the first passes and the second gives
          // kErrStringArgToNumeric.
          Named(want == T::kString ? kErrNumericArgument : kErrStringArgToNumeric, op);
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
  // A program that leaves nothing on the stack, such as one whose value went into a slot, counts
  // as a number.
  return stack.empty() ? T::kNumber : stack.back();
}
