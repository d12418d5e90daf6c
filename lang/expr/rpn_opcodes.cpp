/*
 * Answers, from the opcode number alone, how far to step over an instruction, how many arguments
 * it takes and how it moves the value stack, and translates between opcodes and their names. Code
 * that walks a program combines the word count with the stack effect, so both must agree with what
 * the compiler writes. Names come from short arrays indexed by the distance from a first opcode,
 * or from the larger function table. Nothing here keeps state, so the calls need no order.
 */
#include "lang/expr/rpn_opcodes.h"

#include <algorithm>
#include <array>

#include "lang/expr/rpn_opcode_table.h"

namespace {

// The order must follow kLog to kCos, because the position is the opcode minus kLog: kExp is 25064
// - 25061 = 3.
constexpr std::array<const char*, 6> kPlainNames = {"LOG", "SQR", "ABS", "EXP", "SIN", "COS"};
// Opcodes 25019..25029; the table's terminator sits at 25030.
constexpr std::array<const char*, 11> kDateNames = {"YEAR",    "QUARTER", "MONTH",  "DAY",    "WEEKDAY", "DATE",
                                                    "ENDDATE", "HOUR",    "MINUTE", "SECOND", "HOURF"};
// Opcodes 25049..25056; the terminator sits at 25057.
constexpr std::array<const char*, 8> kDrawNames = {"RNORM", "REXTREME", "RLOGISTIC", "RLAPLACE",
                                                   "NOW",   "OBSRANGE", "OBSSMPL",   "DAYCOUNT0"};

// The binary search needs the table sorted by ascending opcode. An opcode that is absent gives an
// empty text, not null.
const char* FunctionTableText(int32_t op) {
  const RpnOpcodeName* begin = kRpnFunctionNames;
  const RpnOpcodeName* end = kRpnFunctionNames + kRpnFunctionNameCount;
  const RpnOpcodeName* it =
      std::lower_bound(begin, end, op, [](const RpnOpcodeName& e, int32_t v) { return e.opcode < v; });
  return (it != end && it->opcode == op) ? it->name : "";
}

}  // namespace

int rpn_inline_words(int32_t op) {
  if (op >= 25000 && op <= 25030) return 1;
  if (op >= 25032 && op <= 25041) return 2;
  switch (op) {
    case 25056:
    case 25155:
    case 25156:
    case 25157:
    case 25186:
    case 25187:
    case 25188:
    case 25337:
    case rpn::kSlotStore:
      return 1;
    default:
      return 0;
  }
}

int rpn_argument_count(int32_t op) {
  if (op >= 25059 && op <= 25197) return 1;
  if (op >= 25198 && op <= 25364) return op == rpn::kMulAdd ? 3 : 2;
  if (op >= 25365 && op <= 25448) return 3;
  if (op >= 25449 && op <= 25471) return 4;
  if (op >= 25472 && op <= 25478) return 5;
  return 0;
}

int rpn_stack_effect(int32_t op) {
  switch (op) {
    // The fused instructions lie inside the operand range but also consume values, so they must be
    // caught before the range test below. kFusedMulAdd takes a and b and leaves one result, hence
    // -1.
    case rpn::kFusedMulAdd:
      return -1;
    case rpn::kFusedAdd:
    case rpn::kFusedMul:
    case rpn::kFusedDiv:
    case rpn::kConstMul:
    case rpn::kCoefMulAdd:
    case rpn::kParamMulAdd:
      return 0;
    case rpn::kSlotStore:
      return -1;
    default:
      break;
  }
  if (op >= 25000 && op <= 25056) return 1;
  const int args = rpn_argument_count(op);
  // A function takes its arguments and leaves one value: three arguments change the depth by -2.
  return args == 0 ? 0 : 1 - args;
}

std::string rpn_opcode_name(int32_t op) {
  if (op >= rpn::kLog && op <= rpn::kCos) return kPlainNames[op - rpn::kLog];
  if (op >= 25019 && op <= 25029) return std::string("@") + kDateNames[op - 25019];
  if (op == 25030) return "@@";
  if (op >= 25049 && op <= 25056) return std::string("@") + kDrawNames[op - 25049];
  if (op >= rpn::kFirstNamedFunction && op <= rpn::kLastSeriesFunction) {
    return std::string("@") + FunctionTableText(op);
  }
  return std::string();
}

// The table is ordered by opcode, not by name, so the search is linear. The comparison is exact,
// letter case included.
int32_t rpn_find_function(std::string_view name) {
  if (name.empty()) return 0;
  for (int i = 0; i < kRpnFunctionNameCount; ++i) {
    if (name == kRpnFunctionNames[i].name) return kRpnFunctionNames[i].opcode;
  }
  return 0;
}

int32_t rpn_find_date_function(std::string_view name) {
  for (size_t i = 0; i < kDateNames.size(); ++i) {
    if (name == kDateNames[i]) return 25019 + static_cast<int32_t>(i);
  }
  return 0;
}

int32_t rpn_find_draw_function(std::string_view name) {
  for (size_t i = 0; i < kDrawNames.size(); ++i) {
    if (name == kDrawNames[i]) return 25049 + static_cast<int32_t>(i);
  }
  return 0;
}

int32_t rpn_find_plain_function(std::string_view name) {
  for (size_t i = 0; i < kPlainNames.size(); ++i) {
    if (name == kPlainNames[i]) return rpn::kLog + static_cast<int32_t>(i);
  }
  return 0;
}
