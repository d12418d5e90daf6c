// The stack interpreter: one call per observation, a value stack of 256 doubles per thread.
#include "lang/expr/rpn_interpret.h"

#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/math_errors.h"
#include "core/base/random_generators.h"
#include "core/errors/thread_context.h"
#include "lang/expr/expr_settings.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_fn_dates.h"
#include "lang/expr/rpn_fn_distributions.h"
#include "lang/expr/rpn_fn_strings.h"
#include "lang/expr/rpn_fn_finance.h"
#include "lang/expr/rpn_fn_page_dates.h"
#include "lang/expr/rpn_fn_rows.h"
#include "lang/expr/rpn_fn_window_alpha.h"
#include "lang/expr/rpn_fn_window_covariance.h"
#include "lang/expr/rpn_fn_windows.h"
#include "lang/expr/rpn_series_function.h"
#include "lang/expr/rpn_opcodes.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Strings travel on the value stack as quiet NaNs: these are the exponent and quiet bits, and the
// low 51 bits hold slot + 1. Slot 0 becomes 0x7FF8000000000001, slot 4 becomes 0x7FF8000000000005.
constexpr uint64_t kStringBox = 0x7FF8000000000000ull;
// Covers the 51 payload bits below the quiet bit. The sign bit lies outside the mask, so a
// negative NaN never matches kStringBox.
constexpr uint64_t kStringBits = 0x0007FFFFFFFFFFFFull;

// Per-thread evaluation state, created on the thread's first evaluation and kept.
struct EvalThreadState {
  double stack[kValueStackSlots];
  // Texts stay in their slots after a pop or a reset and are replaced only when the slot is pushed
  // again.
  std::array<std::string, kStringStackSlots> strings;
  // Index of the top string slot, -1 when no string is held.
  int stringCount = -1;
  // Zeroed once when the state is created and not between evaluations, so a program must store a
  // register before it reads it or it sees what the thread's previous evaluation left there.
  double registers[rpn::kSubexpressionSlots] = {};
};

// A plain pointer (no per-access initialisation guard). The thread-context teardown frees the
// state through the registered hook, also when the thread ends.
thread_local EvalThreadState* t_statePointer = nullptr;

// Clearing the pointer as well as deleting lets a later State() call on the same thread build a
// new state instead of using freed memory.
void FreeState() {
  delete t_statePointer;
  t_statePointer = nullptr;
}

// Returns the calling thread's state. After the first call this is one pointer test, and the setup
// branch is marked as unlikely.
EvalThreadState& State() {
  EvalThreadState* s = t_statePointer;
  if (__builtin_expect(s == nullptr, 0)) {
    static std::once_flag registered;
    // The hook is registered once for the whole process, while FreeState works on the thread-local
    // pointer of whichever thread runs it.
    std::call_once(registered, [] { register_thread_context_hooks(nullptr, &FreeState); });
    (void)CurrentErrorState();  // the thread's context exists, so its teardown runs at thread end
    s = new EvalThreadState();
    t_statePointer = s;
  }
  return *s;
}

// Instruction lengths by opcode - 25000 (opcode 0 has length 1, as 25000 - 25000 would give 2,
// so it is tested before indexing).
constexpr std::array<uint8_t, 610> MakeLengths() {
  // Each entry is 1 for the opcode plus its operand words. By this table 25032 has length 3 (two
  // words), 25056 has length 2, and 25031, which matches no branch, has length 1.
  std::array<uint8_t, 610> lengths{};
  for (int i = 0; i < 610; ++i) {
    const int op = 25000 + i;
    int words = 0;
    if (op <= 25030) words = 1;
    else if (op >= 25032 && op <= 25041) words = 2;
    else if (op == 25056 || (op >= 25155 && op <= 25157) || (op >= 25186 && op <= 25188) || op == 25337 ||
             op == 25609)
      words = 1;
    lengths[static_cast<size_t>(i)] = static_cast<uint8_t>(1 + words);
  }
  return lengths;
}
constexpr std::array<uint8_t, 610> kLengths = MakeLengths();

// The math failures that EvalAt may turn into a plain NA when the permissive setting is on; other
// codes stay pending.
bool IsPermissiveCode(int code) {
  return code == kErrMathOverflow || code == kErrMathLog || code == kErrDivisionByZero || code == kErrMathSqrt ||
         code == kErrLogSqrtNegative;
}

// Keeps the first error of an evaluation: a later failure does not replace the code already set.
void RaiseOnce(int code) {
  if (ErrorCode() == 0) SetError(code);
}

// A constant sits in two 32-bit code words, low half first. Going through uint32_t stops sign
// extension: a low word of -1 must give 0x00000000FFFFFFFF, not set the upper half too.
double ReadDouble(const int32_t* pc) {
  const uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(pc[0])) |
                        (static_cast<uint64_t>(static_cast<uint32_t>(pc[1])) << 32);
  return std::bit_cast<double>(bits);
}

// An NA divisor gives NA without an error, while a zero divisor gives NA and raises division by
// zero, whatever the dividend is.
double Divide(double a, double b) {
  if (IsNA(b)) return dNA;
  if (b == 0.0) {
    RaiseOnce(kErrDivisionByZero);
    return dNA;
  }
  return a / b;
}

// NA counts as not true, so callers that must tell NA from false test for it separately.
bool IsTrue(double v) { return !IsNA(v) && v != 0.0; }

// Halves move away from zero: 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) = -3.
double RoundHalfAway(double v) { return v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5); }

// Draw k of the program with its arguments; in draw mode 0 the recorded value stands in for it.
double Draw(const RPNequation& eq, int32_t op, const double* args, int& k) {
  double v;
  // Mode 0 replays, a positive mode draws and records, and a negative mode draws without
  // recording. Past kMaxRandomDraws a replay gives NA and recording stops, which keeps the index
  // inside recordedDraws.
  if (eq.drawMode == 0) {
    v = k < kMaxRandomDraws ? eq.recordedDraws[k] : dNA;
  } else {
    v = rpn_draw_value(op, args, rndgen_current());
    if (eq.drawMode > 0 && k < kMaxRandomDraws) eq.recordedDraws[k] = v;
  }
  // Advances in all modes, so that a replay matches each draw with the value recorded at the same
  // place in the program.
  ++k;
  return v;
}

// Copies the text into a new string slot and returns the boxed reference for the caller to put on
// the value stack. When the string stack is full the last slot is overwritten, since
// string_stack_push then returns that one.
double PushString(const std::string& text) {
  const int slot = string_stack_push();
  State().strings[static_cast<size_t>(slot)] = text;
  return string_value_of_slot(slot);
}

// The fast loop: the commonest opcodes in a small dispatch of their own, so that an expression
// made only of them never reaches the general dispatch. Returns at the first other opcode (the end
// marker included), leaving pc and sp there.
template <bool Guarded>
[[gnu::noinline]] void FastLoop(const RPNequation& eq, int obs, const int32_t*& pcRef, double*& spRef) {
  const int32_t* pc = pcRef;
  double* sp = spRef;
  const double* const* data = eq.OperandData().data();
  const int* lags = eq.OperandLags().data();
  ExprPage* page = eq.Page();
  auto read = [&](int32_t i) -> double {
    const int lag = lags[i];
    // Without the guard neither the row nor the data pointer is tested, so the unguarded form may
    // run only for rows that Interpret has found to lie in the equation's safe window.
    if constexpr (Guarded) {
      if (!page || !page->HasObs(obs, lag) || !data[i]) return dNA;
    }
    return data[i][obs + lag];
  };
  for (;;) {
    // These cases move pc by a literal length instead of going through kLengths. A changed
    // instruction length must be changed in both places, or the next word is read as an opcode.
    switch (*pc) {
      case rpn::kSeries: *++sp = read(pc[1]); pc += 2; continue;
      // The stack holds a, b and the instruction names series x; the result is a + b * x. With a =
      // 1, b = 2, x = 3 the top becomes 7 and the stack is one shorter.
      case rpn::kFusedMulAdd: sp[-1] = sp[-1] + sp[0] * read(pc[1]); --sp; pc += 2; continue;
      case rpn::kFusedLog: *++sp = checked_log(read(pc[1])); pc += 2; continue;
      case rpn::kFusedAdd: *sp = *sp + read(pc[1]); pc += 2; continue;
      case rpn::kFusedMul: *sp = *sp * read(pc[1]); pc += 2; continue;
      case rpn::kFusedDiv: *sp = Divide(*sp, read(pc[1])); pc += 2; continue;
      case rpn::kConst: *++sp = ReadDouble(pc + 1); pc += 3; continue;
      case rpn::kConstMul: *sp = *sp * ReadDouble(pc + 1); pc += 3; continue;
      case rpn::kLogRatio: *++sp = checked_log(Divide(read(pc[1]), read(pc[2]))); pc += 3; continue;
      case rpn::kNeg: *sp = -*sp; ++pc; continue;
      case rpn::kLog: *sp = checked_log(*sp); ++pc; continue;
      case rpn::kSqr: *sp = checked_sqrt(*sp); ++pc; continue;
      case rpn::kAbs: *sp = std::fabs(*sp); ++pc; continue;
      case rpn::kExp: *sp = checked_exp(*sp); ++pc; continue;
      case rpn::kAdd: sp[-1] = sp[-1] + sp[0]; --sp; ++pc; continue;
      case rpn::kSub: sp[-1] = sp[-1] - sp[0]; --sp; ++pc; continue;
      // The reversed forms take the top as the left operand: with 2 below and 5 on top, kRSub
      // gives 3 where kSub gives -3.
      case rpn::kRSub: sp[-1] = sp[0] - sp[-1]; --sp; ++pc; continue;
      case rpn::kMul: sp[-1] = sp[-1] * sp[0]; --sp; ++pc; continue;
      case rpn::kDiv: sp[-1] = Divide(sp[-1], sp[0]); --sp; ++pc; continue;
      case rpn::kRDiv: sp[-1] = Divide(sp[0], sp[-1]); --sp; ++pc; continue;
      case rpn::kPow: sp[-1] = checked_pow(sp[-1], sp[0]); --sp; ++pc; continue;
      // Takes three values a, b, c with c on top and leaves a + b * c in the place of a.
      case rpn::kMulAdd: sp[-2] = sp[-2] + sp[-1] * sp[0]; sp -= 2; ++pc; continue;
      default:
        // Position and stack top go back to the caller only here, with pc still on the opcode that
        // was not handled, so that Run can execute it.
        pcRef = pc;
        spRef = sp;
        return;
    }
  }
}

// The general dispatch, from where the fast loop stopped.
template <bool Guarded>
[[gnu::noinline]] double Run(const RPNequation& eq, int obs, ErrorState& errors, const int32_t* pc, double* sp) {
  EvalThreadState& state = State();
  const double* const* data = eq.OperandData().data();
  const int* lags = eq.OperandLags().data();
  const RPNOperand* operands = eq.operands.data();
  ExprPage* page = eq.Page();
  // The fast loop handles no drawing opcode, so counting from 0 here still numbers the draws of
  // the whole program.
  int draws = 0;
  auto read = [&](int32_t i) -> double {
    const int lag = lags[i];
    if constexpr (Guarded) {
      if (!page || !page->HasObs(obs, lag) || !data[i]) return dNA;
    }
    return data[i][obs + lag];
  };
  // Tests the row in both instantiations, unlike read, which tests only when Guarded.
  auto rowOk = [&](int k) { return page && page->HasObs(obs, k); };
  for (;;) {
    const int32_t op = *pc;
    switch (op) {
      // Control never returns to the fast loop, so its opcodes are repeated here for whatever
      // follows the first uncommon one. Both copies must compute the same result.
      case rpn::kSeries: *++sp = read(pc[1]); break;
      case rpn::kFusedMulAdd: sp[-1] = sp[-1] + sp[0] * read(pc[1]); --sp; break;
      case rpn::kFusedLog: *++sp = checked_log(read(pc[1])); break;
      case rpn::kFusedAdd: *sp = *sp + read(pc[1]); break;
      case rpn::kFusedMul: *sp = *sp * read(pc[1]); break;
      case rpn::kFusedDiv: *sp = Divide(*sp, read(pc[1])); break;
      case rpn::kCoef: {
        // The coefficient is reached through a pointer, so its current value is read at each
        // evaluation; a null pointer reads as NA.
        const double* c = eq.CoefData()[static_cast<size_t>(pc[1])];
        *++sp = c ? *c : dNA;
        break;
      }
      case rpn::kParam:
        *++sp = pc[1] < static_cast<int32_t>(eq.paramVector.size()) ? eq.paramVector[static_cast<size_t>(pc[1])] : dNA;
        break;
      // The mask keeps the register index within 0 to 7, here and in kSlotStore.
      case rpn::kSlotRead: *++sp = state.registers[pc[1] & 7]; break;
      case rpn::kAlpha: {
        const RPNOperand& e = operands[pc[1]];
        // A row that fails the test still pushes an empty string, so later string opcodes find a
        // string slot on the stack.
        const bool ok = page && (!Guarded || page->HasObs(obs, e.lag));
        *++sp = PushString(ok ? page->AlphaAt(e.object.handle, obs + e.lag) : std::string());
        break;
      }
      case rpn::kString: *++sp = PushString(eq.stringTable[static_cast<size_t>(pc[1])]); break;
      case rpn::kSampleObject: {
        const RPNOperand& e = eq.objectOperands[static_cast<size_t>(pc[1])];
        *++sp = rowOk(e.lag) && page->SampleIncludes(e.object.handle, obs + e.lag) ? 1.0 : 0.0;
        break;
      }
      // References push the operand's index as a number. The window and row functions further down
      // cast it back to find the operand, so nothing may do arithmetic on it in between.
      case rpn::kSeriesRef: *++sp = static_cast<double>(pc[1]); break;
      case rpn::kGroupRef: *++sp = static_cast<double>(pc[1]); break;
      case rpn::kAlphaRef: *++sp = static_cast<double>(pc[1]); break;
      case rpn::kRecord:
        *++sp = page ? eq.specialRecords[static_cast<size_t>(pc[1])]->ValueAt(*page, obs) : dNA;
        break;
      case rpn::kRecordAlpha:
        *++sp = PushString(page ? eq.specialRecords[static_cast<size_t>(pc[1])]->TextAt(*page, obs) : std::string());
        break;
      // The operand is the row offset plus one: 1 means the current row and 0 the row before it.
      // The final 1.0 makes the position count from one higher than PeriodPosition does.
      case rpn::kCellId: *++sp = rowOk(pc[1] - 1) ? page->PeriodPosition(obs + pc[1] - 1) + 1.0 : dNA; break;
      case rpn::kObsId: *++sp = rowOk(pc[1] - 1) ? page->PositionInSection(obs) + static_cast<double>(pc[1]) : dNA; break;
      case rpn::kObsNum: *++sp = static_cast<double>(obs) + pc[1]; break;
      // Here pc[1] is the season and pc[2] the row offset; the result is 1 or 0, or NA when the
      // row does not exist.
      case rpn::kSeas:
        *++sp = rowOk(pc[2]) ? (page->SeasonOf(obs + pc[2]) == pc[1] ? 1.0 : 0.0) : dNA;
        break;
      case rpn::kTrend:
      case rpn::kTrendC:
        *++sp = rowOk(pc[2]) ? page->PeriodPosition(obs + pc[2]) + static_cast<double>(pc[1]) : dNA;
        break;
      case rpn::kTrendBr: {
        double v = rowOk(pc[2]) ? page->PeriodPosition(obs + pc[2]) + static_cast<double>(pc[1]) : dNA;
        // This trend is held at zero before its start: position 3 with an operand of -5 gives -2,
        // which becomes 0.
        if (!IsNA(v) && v < 0) v = 0;
        *++sp = v;
        break;
      }
      case rpn::kConst: *++sp = ReadDouble(pc + 1); break;
      case rpn::kConstMul: *sp = *sp * ReadDouble(pc + 1); break;
      case rpn::kCoefMulAdd: {
        const double* c = eq.CoefData()[static_cast<size_t>(pc[1])];
        *sp = *sp + (c ? *c : dNA) * read(pc[2]);
        break;
      }
      case rpn::kParamMulAdd: {
        const double k = pc[1] < static_cast<int32_t>(eq.paramVector.size()) ? eq.paramVector[static_cast<size_t>(pc[1])] : dNA;
        *sp = *sp + k * read(pc[2]);
        break;
      }
      case rpn::kLogDiff: {
        const double a = read(pc[1]);
        const double b = read(pc[2]);
        // For a positive b the difference is taken as one logarithm of a / b: 110 and 100 give
        // log(1.1). Otherwise the two logarithms are taken apart, so a = -2, b = -4 goes through
        // checked_log for each value and is not accepted as log(0.5), as kLogRatio would do.
        const double ratio = IsNA(b) || b == 0.0 ? dNA : a / b;
        *++sp = (!IsNA(b) && b > 0 && !IsNA(ratio)) ? checked_log(ratio) : checked_log(a) - checked_log(b);
        break;
      }
      case rpn::kLogRatio: *++sp = checked_log(Divide(read(pc[1]), read(pc[2]))); break;
      case rpn::kRnd:
      case rpn::kNrnd:
      case rpn::kRExtreme:
      case rpn::kRLogistic:
      case rpn::kRLaplace: {
        // These draws take no arguments, so a new slot is opened for the result.
        ++sp;
        *sp = Draw(eq, op, nullptr, draws);
        break;
      }
      case rpn::kCrossId: *++sp = page && page->CrossSections() > 1 ? page->SectionOf(obs) + 1.0 : 1.0; break;
      case rpn::kObsRange: *++sp = page ? static_cast<double>(page->ObsCount()) : dNA; break;
      case rpn::kObsSmpl: *++sp = page ? static_cast<double>(page->CurrentSampleCount()) : dNA; break;
      // Unary operators and one-argument functions.
      case rpn::kNeg: *sp = -*sp; break;
      case rpn::kNot: *sp = IsNA(*sp) ? dNA : (*sp == 0.0 ? 1.0 : 0.0); break;
      case rpn::kLog: *sp = checked_log(*sp); break;
      case rpn::kSqr: *sp = checked_sqrt(*sp); break;
      case rpn::kAbs: *sp = std::fabs(*sp); break;
      case rpn::kExp: *sp = checked_exp(*sp); break;
      case rpn::kSin: *sp = IsNA(*sp) ? dNA : std::sin(*sp); break;
      case rpn::kCos: *sp = IsNA(*sp) ? dNA : std::cos(*sp); break;
      case 25074: *sp = checked_asin(*sp); break;
      case 25075: *sp = checked_acos(*sp); break;
      case 25076: *sp = IsNA(*sp) ? dNA : std::tan(*sp); break;
      case 25077: *sp = IsNA(*sp) ? dNA : std::atan(*sp); break;
      case 25078:
      case 25079: {
        // Both functions work on the reciprocal and need |a| >= 1: a = 2 gives acos(0.5) or
        // asin(0.5). NA raises the same range error as a value strictly between -1 and 1.
        const double a = *sp;
        if (IsNA(a) || (a > -1 && a < 1)) {
          RaiseOnce(kErrArgumentRange);
          *sp = dNA;
        } else {
          *sp = op == 25078 ? std::acos(1 / a) : std::asin(1 / a);
        }
        break;
      }
      case 25080: *sp = IsNA(*sp) ? dNA : std::atan(1 / *sp); break;
      case 25081: *sp = checked_sinh(*sp); break;
      case 25082: *sp = checked_cosh(*sp); break;
      case 25083: *sp = IsNA(*sp) ? dNA : std::tanh(*sp); break;
      case 25084: *sp = IsNA(*sp) ? dNA : std::asinh(*sp); break;
      // The comma expression calls the error handler for its effect and then yields NA as the
      // value; NA input skips the handler. The next case and the log1p case use the same form.
      case 25085: *sp = IsNA(*sp) || *sp < 1 ? (IsNA(*sp) ? dNA : (MathErrorHandler(kMathDomain, "acosh", *sp, 0), dNA)) : std::acosh(*sp); break;
      case 25086: *sp = IsNA(*sp) || std::fabs(*sp) >= 1 ? (IsNA(*sp) ? dNA : (MathErrorHandler(kMathDomain, "atanh", *sp, 0), dNA)) : std::atanh(*sp); break;
      case 25087: *sp = IsNA(*sp) ? dNA : std::expm1(*sp); break;
      case 25088: *sp = IsNA(*sp) ? dNA : std::floor(*sp); break;
      case 25089:
      case 25090: *sp = IsNA(*sp) ? dNA : std::ceil(*sp); break;
      case rpn::kIsNA: *sp = IsNA(*sp) ? 1.0 : 0.0; break;
      case 25093: *sp = IsNA(*sp) ? dNA : RoundHalfAway(*sp); break;
      case rpn::kInv:
        // NA is left in place, and a zero goes through Divide, which raises the division error.
        if (!IsNA(*sp)) *sp = Divide(1.0, *sp);
        break;
      case rpn::kLog10: *sp = checked_log10(*sp); break;
      case 25131: *sp = IsNA(*sp) ? dNA : (*sp <= -1 ? (MathErrorHandler(kMathDomain, "log", *sp + 1, 0), dNA) : std::log1p(*sp)); break;
      case 25158: *sp = IsNA(*sp) ? dNA : (*sp > 0 ? 1.0 : (*sp < 0 ? -1.0 : 0.0)); break;
      case rpn::kAddFactor:
      case rpn::kSubFactor:
      case rpn::kAddOverride:
      case rpn::kSubOverride:
      case rpn::kAddBoth:
        // Outside a model the add factors are unbound and the value passes through.
        break;
      // Binary operators.
      case rpn::kAdd: sp[-1] = sp[-1] + sp[0]; --sp; break;
      case rpn::kSub: sp[-1] = sp[-1] - sp[0]; --sp; break;
      case rpn::kRSub: sp[-1] = sp[0] - sp[-1]; --sp; break;
      case rpn::kMul: sp[-1] = sp[-1] * sp[0]; --sp; break;
      case rpn::kDiv: sp[-1] = Divide(sp[-1], sp[0]); --sp; break;
      case rpn::kRDiv: sp[-1] = Divide(sp[0], sp[-1]); --sp; break;
      case rpn::kPow: sp[-1] = checked_pow(sp[-1], sp[0]); --sp; break;
      // The top is the base and the value below it the exponent: 3 below and 2 on top gives 2 to
      // the power 3, which is 8.
      case rpn::kRPow: sp[-1] = IsNA(sp[-1]) || IsNA(sp[0]) ? dNA : checked_pow(sp[0], sp[-1]); --sp; break;
      // Solves b to the power r = a for r: a = 8 and b = 2 give 3. A base of 1 has logarithm 0 and
      // ends as a division by zero inside Divide.
      case rpn::kInvPow: {
        const double a = sp[-1];
        const double b = sp[0];
        if (IsNA(a) || IsNA(b)) sp[-1] = dNA;
        else if (a > 0 && b > 0) sp[-1] = Divide(std::log(a), std::log(b));
        else {
          RaiseOnce(kErrMathIllegalCall);
          sp[-1] = dNA;
        }
        --sp;
        break;
      }
      case rpn::kAnd: {
        const double a = sp[-1];
        const double b = sp[0];
        // A zero on either side decides the result even when the other side is NA: 0 and NA gives
        // 0, but 1 and NA gives NA.
        sp[-1] = (!IsNA(a) && a == 0.0) || (!IsNA(b) && b == 0.0) ? 0.0 : (IsNA(a) || IsNA(b) ? dNA : 1.0);
        --sp;
        break;
      }
      case rpn::kOr: {
        const double a = sp[-1];
        const double b = sp[0];
        // One true side is enough even beside an NA: 1 or NA gives 1, while 0 or NA gives NA.
        sp[-1] = IsTrue(a) || IsTrue(b) ? 1.0 : (IsNA(a) || IsNA(b) ? dNA : 0.0);
        --sp;
        break;
      }
      case rpn::kEq:
      case rpn::kGt:
      case rpn::kLt:
      case rpn::kGe:
      case rpn::kLe:
      case rpn::kNe: {
        const double a = sp[-1];
        const double b = sp[0];
        // An NA on either side makes all six comparisons NA, including kNe; kEqNA and kNeqNA below
        // are the forms that can match NA.
        double r = dNA;
        if (!IsNA(a) && !IsNA(b)) {
          bool t = false;
          switch (op) {
            case rpn::kEq: t = a == b; break;
            case rpn::kGt: t = a > b; break;
            case rpn::kLt: t = a < b; break;
            case rpn::kGe: t = a >= b; break;
            case rpn::kLe: t = a <= b; break;
            default: t = a != b; break;
          }
          r = t ? 1.0 : 0.0;
        }
        sp[-1] = r;
        --sp;
        break;
      }
      case rpn::kMulAdd: sp[-2] = sp[-2] + sp[-1] * sp[0]; sp -= 2; break;
      case rpn::kEqNA:
      case rpn::kNeqNA: {
        const double a = sp[-1];
        const double b = sp[0];
        bool equal;
        // Two NAs are equal and an NA never equals a number, so the result is 1 or 0 and not NA.
        if (IsNA(a) || IsNA(b)) equal = IsNA(a) && IsNA(b);
        else equal = a == b;
        // Comparing the two flags gives equality for kEqNA and its negation for kNeqNA.
        sp[-1] = (op == rpn::kEqNA) == equal ? 1.0 : 0.0;
        --sp;
        break;
      }
      // Keeps the first value unless it is NA, and then takes the second.
      case 25248: sp[-1] = IsNA(sp[-1]) ? sp[0] : sp[-1]; --sp; break;
      case 25249:
      case 25250: sp[-1] = IsNA(sp[-1]) || IsNA(sp[0]) ? dNA : std::fmod(sp[-1], sp[0]); --sp; break;
      case 25270: {
        const double a = sp[-1];
        const double b = sp[0];
        double r = dNA;
        if (!IsNA(a) && !IsNA(b)) {
          // Logarithm of a to base b: a = 8 and b = 2 give 3. The argument must be positive and
          // the base above 1; otherwise an error is raised and the result stays NA.
          if (a <= 0) RaiseOnce(kErrMathLog);
          else if (b <= 1) {
            if (ErrorCode() == 0) SetErrorText(kErrInvalidArgument, vstring(""), vstring("for base of logarithm"));
          } else {
            r = std::log(a) / std::log(b);
          }
        }
        sp[-1] = r;
        --sp;
        break;
      }
      case 25343: sp[-1] = checked_pow(sp[-1], sp[0]); --sp; break;
      case 25346: sp[-1] = IsNA(sp[-1]) || IsNA(sp[0]) ? dNA : std::atan2(sp[0], sp[-1]); --sp; break;
      case 25347: sp[-1] = IsNA(sp[-1]) || IsNA(sp[0]) ? dNA : (sp[-1] >= sp[0] ? sp[-1] : sp[0]); --sp; break;
      case 25348: sp[-1] = IsNA(sp[-1]) || IsNA(sp[0]) ? dNA : (sp[-1] <= sp[0] ? sp[-1] : sp[0]); --sp; break;
      case 25349:
      case 25350:
      case 25351:
      case 25352: {
        const double a = sp[-1];
        const double b = sp[0];
        double r = dNA;
        if (!IsNA(a) && !IsNA(b)) {
          // The number of digits is cut down to a whole number. Zero works on units, a positive n
          // on decimals, and a negative n on tens, hundreds and so on.
          const double n = std::floor(b);
          if (op == 25349) {
            // Rounds the magnitude and puts the sign back, so halves move away from zero: -12.5
            // with n = 0 gives -13, and 125 with n = -1 gives floor(12.5 + 0.5) * 10 = 130.
            const double m = std::fabs(a);
            double v;
            if (n == 0) v = std::floor(m + 0.5);
            else if (n > 0) v = std::floor(std::pow(10.0, n) * m + 0.5) / std::pow(10.0, n);
            else v = std::floor(m / std::pow(10.0, -n) + 0.5) * std::pow(10.0, -n);
            r = a < 0 ? -v : v;
          } else {
            // These work on the signed value: -2.5 with n = 0 gives -3 for 25352 and -2 for the
            // two ceiling opcodes.
            auto f = [&](double v) { return op == 25352 ? std::floor(v) : std::ceil(v); };
            if (n == 0) r = f(a);
            else if (n > 0) r = f(std::pow(10.0, n) * a) / std::pow(10.0, n);
            else r = f(a / std::pow(10.0, -n)) * std::pow(10.0, -n);
          }
        }
        sp[-1] = r;
        --sp;
        break;
      }
      case 25358: {
        // The lower value is a series reference pushed by kSeriesRef, and the top is a row offset
        // computed at run time.
        const int32_t i = static_cast<int32_t>(sp[-1]);
        const double k = sp[0];
        double r = dNA;
        // The bound keeps the cast to int defined. The cast cuts toward zero, so an offset of -1.7
        // reads the row before the current one.
        if (!IsNA(k) && std::fabs(k) < 1e9) {
          const int lag = static_cast<int>(k);
          // Tested even when not Guarded, because the offset is known only now and can reach any
          // row. The operand's own lag is not added.
          if (page && page->HasObs(obs, lag) && data[i]) r = data[i][obs + lag];
        }
        sp[-1] = r;
        --sp;
        break;
      }
      // Three arguments.
      case rpn::kRecode: sp[-2] = IsNA(sp[-2]) ? dNA : (sp[-2] != 0.0 ? sp[-1] : sp[0]); sp -= 2; break;
      // Gives 1 when the first value lies between the other two, both ends included: 5 with bounds
      // 1 and 5 gives 1.
      case 25440:
        sp[-2] = IsNA(sp[-2]) || IsNA(sp[-1]) || IsNA(sp[0]) ? dNA : (sp[-1] <= sp[-2] && sp[-2] <= sp[0] ? 1.0 : 0.0);
        sp -= 2;
        break;
      case 25442: {
        const double a = sp[-2];
        const double lo = sp[-1];
        const double hi = sp[0];
        double r = dNA;
        if (!IsNA(a) && !IsNA(lo) && !IsNA(hi)) {
          // Crossed bounds are an error. Otherwise the value is held inside them: with 0 and 10,
          // -3 gives 0 and 12 gives 10.
          if (lo > hi) RaiseOnce(kErrBounds);
          else r = a < lo ? lo : (a > hi ? hi : a);
        }
        sp[-2] = r;
        sp -= 2;
        break;
      }
      case rpn::kSlotStore: state.registers[pc[1] & 7] = *sp--; break;
      case rpn::kEnd: {
        const double result = *sp;
        // A text result is a boxed NaN, so it leaves before the numeric tests and any error stays
        // pending for the caller.
        if (pc[1] == rpn::kTargetAlpha || eq.targetKind == rpn::kTargetAlpha) return result;
        if (errors.code.load(std::memory_order_relaxed) != 0) {
          // An error on a path that did not decide the result is dropped, as when a failed operand
          // is replaced by a valid value.
          if (!IsNA(result)) ClearError();
          return result;
        }
        if (std::isinf(result)) {
          SetError(kErrMathOverflow);
          return dNA;
        }
        return result;
      }
      default:
        // Opcode 0 overwrites the top with NA and evaluation goes on.
        if (op == 0) {
          *sp = dNA;
          break;
        }
        if (rpn_is_window_opcode(op)) {
          // (series reference, n), or (value, series reference, n) for the value counts.
          const bool counts = op == 25422 || op == 25423;
          // Lowering sp to the first argument puts the result where the arguments began. The
          // values above sp stay readable until something is pushed, and the lines below rely on
          // that.
          sp -= counts ? 2 : 1;
          const int32_t i = static_cast<int32_t>(counts ? sp[1] : sp[0]);
          const double n = counts ? sp[2] : sp[1];
          const double value = counts ? sp[0] : 0.0;
          if (operands[i].object.kind == ExprObjectKind::kAlpha) {
            std::string counted;
            if (counts) {
              counted = string_of_value(value);
              // The text is copied before its slot is released, because the PushString below may
              // take that same slot.
              if (string_slot_of_value(value) >= 0) string_stack_pop();
            }
            std::string text;
            double number = dNA;
            // The return value tells which output was filled: text to be pushed as a string, or a
            // number to be stored as it is.
            const bool isText =
                page && rpn_window_alpha(op, *page, operands[i].object.handle, lags[i], obs, n, counted, text, number);
            *sp = isText ? PushString(text) : number;
            break;
          }
          *sp = page ? rpn_window_value(op, *page, data[i], lags[i], obs, n, value) : dNA;
          break;
        }
        if (rpn_is_window_covariance_opcode(op)) {
          sp -= 2;
          const int32_t xi = static_cast<int32_t>(sp[0]);
          const int32_t yi = static_cast<int32_t>(sp[1]);
          *sp = page ? rpn_window_covariance(op, *page, data[xi], lags[xi], data[yi], lags[yi], obs, sp[2]) : dNA;
          break;
        }
        if (rpn_is_row_opcode(op)) {
          // These two opcodes have a value above the group reference, so sp steps down once to the
          // reference and the value is then at sp[1].
          const bool twoArguments = op == 25298 || op == 25299;
          if (twoArguments) --sp;
          const RPNOperand& group = eq.objectOperands[static_cast<size_t>(sp[0])];
          if (!page || !group.object.members) {
            *sp = dNA;
            break;
          }
          // The group's members decide between the text and the numeric evaluation; as with
          // windows, a text argument releases its string slot before a result is pushed.
          if (rpn_row_group_is_alpha(*group.object.members)) {
            std::string counted;
            if (twoArguments) {
              counted = string_of_value(sp[1]);
              if (string_slot_of_value(sp[1]) >= 0) string_stack_pop();
            }
            std::string text;
            double number = dNA;
            const bool isText = rpn_row_alpha(op, *page, *group.object.members, group.lag, obs, counted, text, number);
            *sp = isText ? PushString(text) : number;
            break;
          }
          *sp = rpn_row_value(op, *page, *group.object.members, group.lag, obs, twoArguments ? sp[1] : 0.0);
          break;
        }
        if (rpn_is_page_calendar_opcode(op)) {
          // 25056 has no stack argument, so it opens a slot with NA for the result to overwrite;
          // 25337 has two and gives one back.
          if (op == 25056) *++sp = dNA;
          if (op == 25337) --sp;
          *sp = rpn_page_calendar_value(op, page, obs, pc[1], sp[0], op == 25337 ? sp[1] : dNA);
          break;
        }
        if (rpn_is_page_date_opcode(op)) {
          *sp = rpn_page_date_value(op, page, obs, op == 25155 ? pc[1] : 0, *sp);
          break;
        }
        if (rpn_is_finance_opcode(op)) {
          // With k arguments sp drops by k - 1 and then points at the first of them, which the
          // function reads as an array and its result replaces. The string, date, distribution and
          // draw families below work the same way.
          sp -= rpn_argument_count(op) - 1;
          *sp = rpn_finance_value(op, sp);
          break;
        }
        if (rpn_is_string_opcode(op)) {
          sp -= rpn_argument_count(op) - 1;
          *sp = rpn_string_value(op, sp);
          break;
        }
        if (op >= rpn::kYear && op <= rpn::kHourF) {
          *++sp = rowOk(pc[1]) ? rpn_observation_date_value(op, *page, obs + pc[1]) : dNA;
          break;
        }
        // Stands before the general date test, because these two also need the page and the
        // current row.
        if (op == 25150 || op == 25151) {
          *sp = rpn_observation_date_text_value(op, page, obs, *sp);
          break;
        }
        if (rpn_is_date_opcode(op)) {
          sp -= rpn_argument_count(op) - 1;
          *sp = rpn_date_value(op, sp);
          break;
        }
        if (rpn_is_distribution_opcode(op)) {
          sp -= rpn_argument_count(op) - 1;
          *sp = rpn_distribution_value(op, sp);
          break;
        }
        if (rpn_is_draw_opcode(op)) {
          sp -= rpn_argument_count(op) - 1;
          *sp = Draw(eq, op, sp, draws);
          break;
        }
        // An opcode that no family accepts ends the evaluation at once, since its length and its
        // stack effect are not known here.
        SetError(kErrInternal);
        return dNA;
    }
    // Cases leave pc on their own opcode and the step is taken here. Opcode 0 is handled apart
    // because 0 - 25000 would index outside the table.
    pc += op == 0 ? 1 : kLengths[static_cast<size_t>(op - 25000)];
  }
}

[[gnu::always_inline]] inline double Interpret(const RPNequation& equation, int obs, ErrorState& errors) {
  // With an error already pending nothing is run, so the first failure stays the one reported.
  if (errors.code.load(std::memory_order_relaxed) != 0) return dNA;
  const int depth = equation.StackDepth();
  // Slot 0 is never pushed to, so the deepest program that fits needs kValueStackSlots - 1 values.
  // The depth is tested once here because the loops do not check the stack.
  if (depth < 0 || depth >= kValueStackSlots) {
    SetError(kErrTooComplex);
    return dNA;
  }
  // Inside the safe window every read passes the page's bounds test; only cross-section
  // boundaries still need the test there.
  const bool guarded = equation.SectionChecks() || obs < equation.SafeFirst() || obs > equation.SafeLast();
  double* sp = State().stack;  // slot 0: the empty stack's top
  const int32_t* pc = equation.Code();
  if (guarded) FastLoop<true>(equation, obs, pc, sp);
  else FastLoop<false>(equation, obs, pc, sp);
  // A numeric program that used only fast opcodes ends here without entering Run. With an error
  // pending or a text target, Run starts at the end marker and applies its own rules.
  if (*pc == rpn::kEnd && equation.targetKind != rpn::kTargetAlpha && pc[1] != rpn::kTargetAlpha &&
      errors.code.load(std::memory_order_relaxed) == 0) {
    const double result = *sp;
    if (std::isinf(result)) {
      SetError(kErrMathOverflow);
      return dNA;
    }
    return result;
  }
  // Continues on the same stack from the opcode where the fast loop stopped, with the same choice
  // of guarding.
  return guarded ? Run<true>(equation, obs, errors, pc, sp) : Run<false>(equation, obs, errors, pc, sp);
}

}  // namespace

double rpn_interpret(const RPNequation& equation, int obs) { return rpn_interpret(equation, obs, CurrentErrorState()); }

double rpn_interpret(const RPNequation& equation, int obs, ErrorState& errors) { return Interpret(equation, obs, errors); }

// The address of this function also serves as a marker: EvalAt compares evaluator_ with it to call
// the inlined Interpret directly. Another evaluator is called through the pointer.
double rpn_interpret_entry(const RPNequation& equation, int obs) { return rpn_interpret(equation, obs); }

// The per-observation evaluation lives beside the interpreter so that its common path, the
// interpreter, is inlined into it.
double RPNequation::EvalAt(int obs) const { return EvalAt(obs, CurrentErrorState()); }

double RPNequation::EvalAt(int obs, ErrorState& errors) const {
  // Must come before evaluation, so that each observation fills the string slots from 0; without
  // it the slots used by earlier rows would add up until the string stack is full.
  if (usesStrings_) string_stack_reset();
  if (!evaluator_) {
    SetError(kErrInternal);
    return dNA;
  }
  const double result = evaluator_ == &rpn_interpret_entry ? Interpret(*this, obs, errors) : evaluator_(*this, obs);
  const int code = errors.code.load(std::memory_order_relaxed);
  if (code == 0) return result;
  // A failure that still produced a value does not count.
  if (!IsNA(result)) {
    ClearError();
    return result;
  }
  // In permissive mode a math failure becomes a plain NA with no error left behind, so the next
  // observation is evaluated instead of stopping at the pending code.
  if (expr_settings().permissiveMathErrors.load(std::memory_order_relaxed) && IsPermissiveCode(code)) {
    ClearError();
    return dNA;
  }
  return result;
}

// Only the count moves; the strings keep their text until they are overwritten.
void string_stack_reset() { State().stringCount = -1; }

int string_stack_push() {
  ++State().stringCount;
  // On overflow the error is raised and the count is held at the last slot, so the index returned
  // is inside the array even after a failure.
  if (State().stringCount >= kStringStackSlots) {
    RaiseOnce(kErrStringStack);
    State().stringCount = kStringStackSlots - 1;
  }
  return State().stringCount;
}

void string_stack_pop() {
  // Popping an empty stack does nothing, which keeps the count from falling below -1.
  if (State().stringCount >= 0) --State().stringCount;
}

void string_stack_pop2() {
  string_stack_pop();
  string_stack_pop();
}

// The slot is not checked, so the caller must pass an index that string_stack_push or
// string_slot_of_value gave, and not the -1 of a value that is no string.
std::string& string_stack_slot(int slot) { return State().strings[static_cast<size_t>(slot)]; }

double string_value_of_slot(int slot) {
  // The 1 added keeps the payload from being zero, which would make slot 0 the same bits as the
  // bare quiet NaN.
  return std::bit_cast<double>(kStringBox | static_cast<uint64_t>(slot + 1));
}

// The inverse of string_value_of_slot, and the test for whether a value is a string at all: -1
// means it is not.
int string_slot_of_value(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  if ((bits & ~kStringBits) != kStringBox) return -1;
  const uint64_t ref = bits & kStringBits;
  // A zero payload is the bare quiet NaN and one above kStringStackSlots names no slot, so neither
  // can lead to a read outside the array.
  if (ref == 0 || ref > static_cast<uint64_t>(kStringStackSlots)) return -1;
  return static_cast<int>(ref) - 1;
}

// A value that holds no string gives a shared empty string. The reference otherwise points into
// the thread's slot, so callers that go on to push must copy it first.
const std::string& string_of_value(double value) {
  static const std::string kEmpty;
  const int slot = string_slot_of_value(value);
  return slot < 0 ? kEmpty : State().strings[static_cast<size_t>(slot)];
}
