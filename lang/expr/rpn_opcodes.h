#pragma once
// The RPN program format: opcode numbers, the inline words that follow each opcode, the stack
// effect of every instruction and the names that messages give to function opcodes.
//
// A program is a flat array of 32-bit words: words 0..4 are the header (0: index of the end
// marker, 1: total length), the instructions start at word 5 and end with the end marker
// followed by the target kind and the target operand index.
#include <cstdint>
#include <string>
#include <string_view>

namespace rpn {

// Operands.
inline constexpr int32_t kSeries = 25000;
inline constexpr int32_t kFusedMulAdd = 25001;   // a + b * x_i
inline constexpr int32_t kFusedLog = 25002;      // log(x_i)
inline constexpr int32_t kFusedAdd = 25003;      // top + x_i
inline constexpr int32_t kFusedMul = 25004;      // top * x_i
inline constexpr int32_t kFusedDiv = 25005;      // top / x_i
inline constexpr int32_t kCoef = 25006;
inline constexpr int32_t kParam = 25007;
inline constexpr int32_t kRecord = 25008;
inline constexpr int32_t kRecordAlpha = 25009;
inline constexpr int32_t kSlotRead = 25010;
inline constexpr int32_t kAlpha = 25011;
inline constexpr int32_t kString = 25012;
inline constexpr int32_t kSampleObject = 25013;
inline constexpr int32_t kGroupRef = 25014;
inline constexpr int32_t kSeriesRef = 25015;
inline constexpr int32_t kCellId = 25016;
inline constexpr int32_t kObsId = 25017;
inline constexpr int32_t kObsNum = 25018;
inline constexpr int32_t kYear = 25019;
inline constexpr int32_t kHourF = 25029;
inline constexpr int32_t kAlphaRef = 25030;
inline constexpr int32_t kSeas = 25032;
inline constexpr int32_t kTrend = 25033;
inline constexpr int32_t kTrendBr = 25034;
inline constexpr int32_t kTrendC = 25035;
inline constexpr int32_t kConst = 25036;
inline constexpr int32_t kConstMul = 25037;      // top * d
inline constexpr int32_t kCoefMulAdd = 25038;    // top + coef c * x_i
inline constexpr int32_t kParamMulAdd = 25039;   // top + param k * x_i
inline constexpr int32_t kLogDiff = 25040;       // log(x_i) - log(x_j)
inline constexpr int32_t kLogRatio = 25041;      // log(x_i / x_j)
inline constexpr int32_t kRnd = 25044;
inline constexpr int32_t kNrnd = 25045;
inline constexpr int32_t kNA = 25046;
inline constexpr int32_t kArma = 25047;
inline constexpr int32_t kCrossId = 25048;
inline constexpr int32_t kRNorm = 25049;
inline constexpr int32_t kRExtreme = 25050;
inline constexpr int32_t kRLogistic = 25051;
inline constexpr int32_t kRLaplace = 25052;
inline constexpr int32_t kNow = 25053;
inline constexpr int32_t kObsRange = 25054;
inline constexpr int32_t kObsSmpl = 25055;
inline constexpr int32_t kDayCount0 = 25056;
// Parser tokens and unary operators.
inline constexpr int32_t kStart = 25057;
inline constexpr int32_t kUnaryPlus = 25058;
inline constexpr int32_t kNeg = 25059;
inline constexpr int32_t kNot = 25060;
// Functions of one argument.
inline constexpr int32_t kLog = 25061;
inline constexpr int32_t kSqr = 25062;
inline constexpr int32_t kAbs = 25063;
inline constexpr int32_t kExp = 25064;
inline constexpr int32_t kSin = 25065;
inline constexpr int32_t kCos = 25066;
inline constexpr int32_t kSqrt = 25067;
inline constexpr int32_t kFirstNamedFunction = 25067;
inline constexpr int32_t kIsNA = 25091;
inline constexpr int32_t kIsEmpty = 25092;
inline constexpr int32_t kInv = 25096;
inline constexpr int32_t kCLogLog = 25111;
inline constexpr int32_t kQExtreme = 25110;
inline constexpr int32_t kLog10 = 25130;
inline constexpr int32_t kAddFactor = 25192;
inline constexpr int32_t kSubFactor = 25193;
inline constexpr int32_t kAddOverride = 25194;
inline constexpr int32_t kSubOverride = 25195;
inline constexpr int32_t kAddBoth = 25196;
// Binary operators.
inline constexpr int32_t kAdd = 25198;
inline constexpr int32_t kConcat = 25199;
inline constexpr int32_t kSub = 25200;
inline constexpr int32_t kRSub = 25201;
inline constexpr int32_t kMul = 25202;
inline constexpr int32_t kDiv = 25203;
inline constexpr int32_t kRDiv = 25204;
inline constexpr int32_t kPow = 25205;
inline constexpr int32_t kRPow = 25206;
inline constexpr int32_t kInvPow = 25207;
inline constexpr int32_t kAnd = 25208;
inline constexpr int32_t kOr = 25209;
inline constexpr int32_t kEq = 25210;
inline constexpr int32_t kGt = 25212;
inline constexpr int32_t kLt = 25214;
inline constexpr int32_t kGe = 25216;
inline constexpr int32_t kLe = 25218;
inline constexpr int32_t kNe = 25220;
inline constexpr int32_t kMulAdd = 25222;        // a + b * c
inline constexpr int32_t kEqNA = 25224;
inline constexpr int32_t kNeqNA = 25226;
inline constexpr int32_t kRecode = 25398;
inline constexpr int32_t kIif = 25400;
inline constexpr int32_t kLog2Pi = 25479;
inline constexpr int32_t kPi = 25480;
inline constexpr int32_t kFirstSeriesFunction = 25481;
inline constexpr int32_t kLastSeriesFunction = 25604;
// End block and punctuation.
inline constexpr int32_t kEnd = 25605;
inline constexpr int32_t kComma = 25606;
inline constexpr int32_t kOpen = 25607;
inline constexpr int32_t kClose = 25608;
inline constexpr int32_t kSlotStore = 25609;
inline constexpr int32_t kDlog = 25610;
inline constexpr int32_t kDiff = 25611;

// Target kinds written after the end marker.
inline constexpr int32_t kTargetNone = 0;
inline constexpr int32_t kTargetSeries = kSeries;
inline constexpr int32_t kTargetAlpha = kAlpha;
inline constexpr int32_t kTargetCoef = kCoef;

// Program layout.
inline constexpr int kHeaderWords = 5;
inline constexpr int kSubexpressionSlots = 8;

}  // namespace rpn

// The number of inline words that follow opcode op.
int rpn_inline_words(int32_t op);
// 1 plus the inline words: the step from one instruction to the next.
inline int rpn_instruction_length(int32_t op) { return 1 + rpn_inline_words(op); }
// The number of arguments of a function opcode by its range (0 for operands and tokens).
int rpn_argument_count(int32_t op);
// The change of the value-stack depth caused by one instruction.
int rpn_stack_effect(int32_t op);
// Whether op is an opcode the compiler may write (25000..25609).
inline bool rpn_is_opcode(int32_t op) { return op >= 25000 && op <= 25609; }

// The name of an opcode for messages: "LOG" for the plain names, "@" and the table text for
// the @-tables ("@" alone for an empty entry), empty otherwise.
std::string rpn_opcode_name(int32_t op);
// The opcode of an @-function name given without its "@" (first match in table order), or 0.
int32_t rpn_find_function(std::string_view name);
// The opcode of a name of the @YEAR table (25019..25029) or the @RNORM table (25049..25056), or 0.
int32_t rpn_find_date_function(std::string_view name);
int32_t rpn_find_draw_function(std::string_view name);
// The opcode of LOG, SQR, ABS, EXP, SIN or COS, or 0.
int32_t rpn_find_plain_function(std::string_view name);
