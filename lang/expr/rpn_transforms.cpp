/*
 * Rewrites compiled programs, which are vectors of 32-bit words with instructions starting at word
 * 5, each an opcode followed by its inline words. Copying emits the instructions again through the
 * compiler and turns indexes into the source's lists into indexes into the target's lists. Fusing
 * replaces runs of instructions in one program with single opcodes and then corrects the header.
 * Both walk by rpn_instruction_length, so a length that disagrees with the words actually emitted
 * would put every later step out of place.
 */
#include "lang/expr/rpn_transforms.h"

#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/rpn_compiler.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_opcodes.h"
#include "lang/expr/rpn_series_function.h"

void rpn_copy_shifted(RPNCompiler& compiler, const RPNequation& source, int shift) {
  rpn_copy_instructions(compiler, source, 5, source.EndPosition(), shift);
  RPNequation& target = compiler.equation;
  // The flag for reading the target refers to the source's own target, so it is not inherited. The
  // instruction copy above sets it afresh when an operand turns out to be the new program's
  // target.
  target.properties |= source.properties & ~kPropReadsTarget;
  target.randomDraws += source.randomDraws;
  target.usesCalendar |= source.usesCalendar;
}

void rpn_copy_instructions(RPNCompiler& compiler, const RPNequation& source, int from, int end, int shift) {
  RPNequation& target = compiler.equation;
  const std::vector<int32_t>& p = source.Program();
  // An error ends the copy, but the instructions already emitted stay in the target program.
  for (int i = from; i < end && ErrorCode() == 0;) {
    const int32_t op = p[static_cast<size_t>(i)];
    // The first inline word is fetched before the opcode is examined. For an opcode in the last
    // word there is none, and index 0 merely keeps the read inside the vector.
    const int32_t a = p[static_cast<size_t>(i) + 1 < p.size() ? static_cast<size_t>(i) + 1 : 0];
    switch (op) {
      case rpn::kSeries:
      case rpn::kAlpha:
      case rpn::kSeriesRef:
      case rpn::kAlphaRef: {
        const RPNOperand& entry = source.operands[static_cast<size_t>(a)];
        // The lag is part of the operand entry, so the shift is applied here and not in an inline
        // word: a lag of -1 with a shift of -2 is entered as -3. Operand 0 is the assignment's
        // target when the program has one.
        const int index = target.AddOperand(entry.name, entry.object, entry.lag + shift);
        if (index == 0 && target.targetKind != 0) target.properties |= kPropReadsTarget;
        compiler.Emit(op);
        compiler.Emit(index);
        break;
      }
      case rpn::kCoef: {
        // Coefficients are entered by name, object and element. They have no observation offset,
        // so the shift does not apply.
        const RPNOperand& entry = source.coefList[static_cast<size_t>(a)];
        compiler.Emit(op);
        compiler.Emit(target.AddCoefficient(entry.name, entry.object, entry.element));
        break;
      }
      case rpn::kParam:
        // Parameters keep their number instead of being renumbered, so a value the source holds
        // replaces the target's value at the same position. The slot has to exist before that
        // write.
        target.EnsureParameter(a);
        if (a < static_cast<int32_t>(source.paramVector.size())) {
          target.paramVector[static_cast<size_t>(a)] = source.paramVector[static_cast<size_t>(a)];
        }
        compiler.Emit(op);
        compiler.Emit(a);
        break;
      case rpn::kString:
        compiler.Emit(op);
        compiler.Emit(target.AddString(source.stringTable[static_cast<size_t>(a)]));
        break;
      case rpn::kSampleObject: {
        const RPNOperand& entry = source.objectOperands[static_cast<size_t>(a)];
        compiler.Emit(op);
        compiler.Emit(target.AddSampleObject(entry.name, entry.object, entry.lag + shift));
        break;
      }
      case rpn::kRecord:
      case rpn::kRecordAlpha: {
        // The copy reads the shared result at the shifted observation.
        const auto& record = source.specialRecords[static_cast<size_t>(a)];
        compiler.Emit(op);
        // The index is the list size before the push below, so the two statements must stay in
        // this order.
        compiler.Emit(static_cast<int32_t>(target.specialRecords.size()));
        target.specialRecords.push_back(std::make_shared<RPNSeriesFunction>(*record, shift));
        if (record->Nested()) target.properties |= kPropNestedSeriesFunction;
        break;
      }
      case rpn::kGroupRef:
      case rpn::kArma:
      case 25069: case 25070: case 25072: case 25073: case 25300: case 25301: case 25302: case 25303:
      case 25341: case 25342: case 25347: case 25348: case rpn::kDlog: case rpn::kDiff:
        // These instructions cannot be copied at another offset. The copy stops with an error and
        // emits nothing for them.
        SetError(kErrDifference);
        return;
      default: {
        const int words = rpn_inline_words(op);
        compiler.Emit(op);
        // For these opcodes the first inline word is itself an observation offset: 0 with a shift
        // of -1 becomes -1.
        if ((op >= rpn::kCellId && op <= rpn::kHourF) || op == 25056 || (op >= 25155 && op <= 25157) ||
            (op >= 25186 && op <= 25188) || op == 25337) {
          compiler.Emit(a + shift);
        } else if (op >= rpn::kSeas && op <= rpn::kTrendC) {
          compiler.Emit(a);
          // Here the offset is the second inline word, and the first is copied as it is.
          compiler.Emit(p[static_cast<size_t>(i) + 2] + shift);
        } else {
          for (int w = 1; w <= words; ++w) compiler.Emit(p[static_cast<size_t>(i + w)]);
        }
        break;
      }
    }
    i += rpn_instruction_length(op);
  }
}

void rpn_fuse(RPNequation& equation) {
  if (ErrorCode() != 0) return;
  std::vector<int32_t>& p = equation.MutableProgram();
  const int end = equation.EndPosition();
  if (end < 5 || end >= static_cast<int>(p.size())) return;
  // Instruction starts, so that patterns match whole instructions only.
  std::vector<int> starts;
  for (int i = 5; i < end; i += rpn_instruction_length(p[static_cast<size_t>(i)])) starts.push_back(i);
  std::vector<int32_t> out(p.begin(), p.begin() + 5);
  // Past the last instruction this gives 0, so a pattern that would run over the end does not
  // match. The arg helper has no such check and may be used only for an instruction that at has
  // already matched.
  auto at = [&](size_t k) -> int32_t { return k < starts.size() ? p[static_cast<size_t>(starts[k])] : 0; };
  auto arg = [&](size_t k) -> int32_t { return p[static_cast<size_t>(starts[k]) + 1]; };
  for (size_t k = 0; k < starts.size();) {
    const int32_t op = at(k);
    if (op == rpn::kSeries) {
      // Longer patterns must be tried before their own beginnings. Series, log, series, log,
      // subtract would otherwise be cut short by the plain series-and-log pattern, and
      // multiply-then-add by the plain multiply.
      if (at(k + 1) == rpn::kSeries && at(k + 2) == rpn::kDiv && at(k + 3) == rpn::kLog) {
        out.insert(out.end(), {rpn::kLogRatio, arg(k), arg(k + 1)});
        k += 4;
        continue;
      }
      if (at(k + 1) == rpn::kLog && at(k + 2) == rpn::kSeries && at(k + 3) == rpn::kLog && at(k + 4) == rpn::kSub) {
        out.insert(out.end(), {rpn::kLogDiff, arg(k), arg(k + 2)});
        k += 5;
        continue;
      }
      if (at(k + 1) == rpn::kLog) {
        out.insert(out.end(), {rpn::kFusedLog, arg(k)});
        k += 2;
        continue;
      }
      if (at(k + 1) == rpn::kAdd) {
        out.insert(out.end(), {rpn::kFusedAdd, arg(k)});
        k += 2;
        continue;
      }
      if (at(k + 1) == rpn::kMul && at(k + 2) == rpn::kAdd) {
        out.insert(out.end(), {rpn::kFusedMulAdd, arg(k)});
        k += 3;
        continue;
      }
      if (at(k + 1) == rpn::kMul) {
        out.insert(out.end(), {rpn::kFusedMul, arg(k)});
        k += 2;
        continue;
      }
      if (at(k + 1) == rpn::kDiv) {
        out.insert(out.end(), {rpn::kFusedDiv, arg(k)});
        k += 2;
        continue;
      }
    }
    // Stands for adding a coefficient or parameter times a series to the value already on the
    // stack. Both indexes are kept as inline words.
    if ((op == rpn::kCoef || op == rpn::kParam) && at(k + 1) == rpn::kSeries && at(k + 2) == rpn::kMul &&
        at(k + 3) == rpn::kAdd) {
      out.insert(out.end(), {op == rpn::kCoef ? rpn::kCoefMulAdd : rpn::kParamMulAdd, arg(k), arg(k + 1)});
      k += 4;
      continue;
    }
    if (op == rpn::kConst && at(k + 1) == rpn::kMul) {
      out.insert(out.end(), {rpn::kConstMul, arg(k), p[static_cast<size_t>(starts[k]) + 2]});
      k += 2;
      continue;
    }
    // A constant is a double in two words, and the flipped top bit of the second is its sign:
    // 0x3FF00000 for 1.0 becomes 0xBFF00000 for -1.0. The output is not scanned again, so a
    // multiply that follows is not fused with this constant.
    if (op == rpn::kConst && at(k + 1) == rpn::kNeg) {
      out.insert(out.end(),
                 {rpn::kConst, arg(k), static_cast<int32_t>(static_cast<uint32_t>(p[static_cast<size_t>(starts[k]) + 2]) ^ 0x80000000u)});
      k += 2;
      continue;
    }
    if (op == rpn::kAddFactor && at(k + 1) == rpn::kAddOverride) {
      out.push_back(rpn::kAddBoth);
      k += 2;
      continue;
    }
    // Reached when the multiply was not already taken by a pattern that starts at an earlier
    // instruction.
    if (op == rpn::kMul && at(k + 1) == rpn::kAdd) {
      out.push_back(rpn::kMulAdd);
      k += 2;
      continue;
    }
    const int len = rpn_instruction_length(op);
    out.insert(out.end(), p.begin() + starts[k], p.begin() + starts[k] + len);
    ++k;
  }
  // Counts the words gained before the tail is appended. If the code ended at word 15 and now
  // takes 12 words, both header positions move back by 3. The words from the end marker on are
  // copied unchanged.
  const int saved = end - static_cast<int>(out.size());
  out.insert(out.end(), p.begin() + end, p.end());
  out[0] = p[0] - saved;
  out[1] = p[1] - saved;
  p.swap(out);
}
