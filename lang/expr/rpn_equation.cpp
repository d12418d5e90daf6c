/*
 * Keeps an equation's operand lists, data pointers and derived facts in step with its program of
 * integer words. Compilation starts from the empty program that Reset writes and fills the lists
 * through the Add methods, whose returned indexes the instructions carry. ProgramChanged must
 * follow a change to the words, as it measures the stack depth and drops the cached cost. BindData
 * must follow a change to the lists, because its pointer arrays run parallel to them; it also sets
 * the safe row window and the evaluator. The analysis methods walk the same words or compare list
 * entries with operand 0, which they take as the target.
 */
#include "lang/expr/rpn_equation.h"

#include <algorithm>

#include "core/errors/error_state.h"
#include "lang/expr/expr_settings.h"
#include "lang/expr/rpn_interpret.h"
#include "lang/expr/rpn_opcodes.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Names play no part in the comparison. The data pointer does, so a reference taken before an
// object's data moved no longer equals a fresh one.
bool SameObject(const ExprObjectRef& a, const ExprObjectRef& b) {
  // Inline groups have no handle: they are told apart by their member lists.
  return a.handle == b.handle && a.values == b.values && a.kind == b.kind &&
         (a.kind != ExprObjectKind::kGroup || a.handle || a.members == b.members);
}

}  // namespace

// One instance serves the whole process, built on first use.
ExprSettings& expr_settings() {
  static ExprSettings settings;
  return settings;
}

RPNequation::RPNequation(ExprPage* page) : page_(page) { Reset(); }

// Writes the smallest valid program: word 0 holds the position of the end marker (5), word 1 the
// program's length (8), and the marker sits at word 5. The text, page, compileFlags, targetObject
// and notifyEachObs keep their values.
void RPNequation::Reset() {
  program_.assign(8, 0);
  program_[0] = 5;
  program_[1] = 8;
  program_[5] = rpn::kEnd;
  operands.clear();
  coefList.clear();
  objectOperands.clear();
  stringTable.clear();
  paramVector.clear();
  paramCount = 0;
  properties = 0;
  targetKind = 0;
  randomDraws = 0;
  usesCalendar = 0;
  targetName.clear();
  sampleClause.clear();
  specialRecords.clear();
  renames.clear();
  residualForm_.reset();
  drawMode = -1;
  std::fill(std::begin(recordedDraws), std::end(recordedDraws), 0.0);
  operandData_.clear();
  operandLags_.clear();
  coefData_.clear();
  targetValues_ = nullptr;
  evaluator_ = nullptr;
  rangeCheck_ = 0;
  stackDepth_ = 0;
  usesStrings_ = 0;
  // First 0 with last -1 is an empty window, so no row counts as safe until BindData has run.
  safeFirst_ = 0;
  safeLast_ = -1;
}

// Entries are only appended, so indexes already written into the program stay valid. X and X(-1)
// take two entries, while a second X(-1) gets the index of the first.
int RPNequation::AddOperand(const std::string& name, const ExprObjectRef& object, int lag) {
  for (size_t i = 0; i < operands.size(); ++i) {
    if (operands[i].lag == lag && SameObject(operands[i].object, object)) return static_cast<int>(i);
  }
  operands.push_back(RPNOperand{name, object, lag, 0});
  return static_cast<int>(operands.size() - 1);
}

// The element takes the place of the lag as the key: C(1) and C(2) share a vector but get separate
// entries with elements 0 and 1.
int RPNequation::AddCoefficient(const std::string& name, const ExprObjectRef& vector, int element) {
  for (size_t i = 0; i < coefList.size(); ++i) {
    if (coefList[i].element == element && SameObject(coefList[i].object, vector)) return static_cast<int>(i);
  }
  coefList.push_back(RPNOperand{name, vector, 0, element});
  return static_cast<int>(coefList.size() - 1);
}

// Equal strings are not merged; each call gets an index of its own.
int RPNequation::AddString(const std::string& value) {
  stringTable.push_back(value);
  return static_cast<int>(stringTable.size() - 1);
}

// These indexes belong to objectOperands, not operands, and LagRange looks them up there for
// kSampleObject.
int RPNequation::AddSampleObject(const std::string& name, const ExprObjectRef& object, int lag) {
  for (size_t i = 0; i < objectOperands.size(); ++i) {
    if (objectOperands[i].lag == lag && SameObject(objectOperands[i].object, object)) return static_cast<int>(i);
  }
  objectOperands.push_back(RPNOperand{name, object, lag, 0});
  return static_cast<int>(objectOperands.size() - 1);
}

// Here k is zero-based: k = 3 on an empty vector makes four NA elements and a count of 4. Values
// already present are kept, and neither the vector nor the count shrinks.
void RPNequation::EnsureParameter(int k) {
  if (k < 0) return;
  if (static_cast<int>(paramVector.size()) <= k) paramVector.resize(static_cast<size_t>(k) + 1, dNA);
  paramCount = std::max(paramCount, k + 1);
}

// Runs the program on paper, tracking only how many values are on the stack. Instructions with
// effects +1, +1 and -1 take the depth through 1, 2, 1, so 2 is stored.
void RPNequation::ProgramChanged() {
  costCache_ = -1;
  usesStrings_ = 0;
  int depth = 0;
  int deepest = 0;
  const int end = static_cast<int>(program_.size());
  int i = (compileFlags & 0x1) ? 8 : 5;
  bool ended = false;
  while (i < end) {
    const int32_t op = program_[static_cast<size_t>(i)];
    if (op == rpn::kEnd) {
      ended = true;
      break;
    }
    if (op == rpn::kAlpha || op == rpn::kString || op == rpn::kAlphaRef || op == rpn::kRecordAlpha || op == 25160 ||
        op == 25161 || (op >= 25162 && op <= 25185) || op == 25298)
      usesStrings_ = 1;
    const int args = rpn_argument_count(op);
    // An instruction that needs more values than the stack holds makes the program malformed.
    if (depth < args) {
      stackDepth_ = -1;
      return;
    }
    depth += rpn_stack_effect(op);
    deepest = std::max(deepest, depth);
    i += rpn_instruction_length(op);
  }
  // Running off the words without meeting the end marker also counts as malformed.
  stackDepth_ = ended ? deepest : -1;
}

// Does nothing while an error is pending, so earlier bindings then remain in place.
void RPNequation::BindData(bool rangeCheck) {
  if (ErrorCode() != 0) return;
  operandData_.assign(operands.size(), nullptr);
  operandLags_.assign(operands.size(), 0);
  for (size_t k = 0; k < operands.size(); ++k) {
    RPNOperand& entry = operands[k];
    if (page_ && !entry.name.empty() && entry.object.kind == ExprObjectKind::kSeries) {
      ExprObjectRef fresh = page_->Find(entry.name);
      // The handle must still match: another series that has since taken the name must not replace
      // the one compiled in.
      if (fresh.kind == ExprObjectKind::kSeries && fresh.handle == entry.object.handle) entry.object = fresh;
    }
    operandData_[k] = entry.object.values;
    operandLags_[k] = entry.lag;
  }
  for (RPNOperand& entry : objectOperands) {
    if (!page_ || entry.object.kind != ExprObjectKind::kGroup) continue;
    ExprObjectRef fresh = page_->Find(entry.name);
    if (fresh.kind == ExprObjectKind::kGroup && fresh.handle == entry.object.handle) entry.object = fresh;
  }
  coefData_.assign(coefList.size(), nullptr);
  for (size_t k = 0; k < coefList.size(); ++k) {
    const RPNOperand& entry = coefList[k];
    // An element outside its vector leaves a null pointer here instead of an address beyond the
    // data.
    if (entry.object.values && entry.element >= 0 && entry.element < entry.object.length) {
      coefData_[k] = entry.object.values + entry.element;
    }
  }
  targetValues_ = nullptr;
  // Read after the refresh loop, so that the target pointer follows a series whose data has moved.
  if (targetKind == rpn::kTargetSeries && !operands.empty()) targetValues_ = operands[0].object.values;
  int minLag = 0;
  int maxLead = 0;
  LagRange(minLag, maxLead);
  const int n = page_ ? page_->ObsCount() : 0;
  // With a longest lag of -2, a longest lead of 1 and 100 rows, the window is 2 to 98: row 2
  // reaches back to row 0 and row 98 forward to row 99. Without a page n is 0 and the window is
  // empty.
  safeFirst_ = -minLag;
  safeLast_ = n - 1 - maxLead;
  SelectEvaluator(rangeCheck);
}

void RPNequation::SelectEvaluator(bool rangeCheck) {
  rangeCheck_ = rangeCheck ? 1 : 0;
  // In a page of stacked cross-sections a lag can stay inside the page yet land in the
  // neighbouring section, which the row window alone cannot detect.
  sectionChecks_ = rangeCheck && page_ && page_->CrossSections() > 1 ? 1 : 0;
  evaluator_ = &rpn_interpret_entry;
}

// Both results start at 0, so minLag is never positive and maxLead never negative. Which word
// holds the operand index or offset depends on the opcode, so a new opcode that reads other rows
// needs a branch here, or BindData will make the safe window too wide.
void RPNequation::LagRange(int& minLag, int& maxLead) const {
  minLag = 0;
  maxLead = 0;
  auto take = [&](int lag) {
    minLag = std::min(minLag, lag);
    maxLead = std::max(maxLead, lag);
  };
  auto operandLag = [&](int32_t index) {
    if (index >= 0 && index < static_cast<int32_t>(operands.size())) take(operands[static_cast<size_t>(index)].lag);
  };
  const int end = EndPosition();
  for (int i = 5; i > 0 && i < end && i < static_cast<int>(program_.size());) {
    const int32_t op = program_[static_cast<size_t>(i)];
    // Words past the end are taken as 0, so a cut-off last instruction causes no read outside the
    // program.
    const int32_t a = i + 1 < static_cast<int>(program_.size()) ? program_[static_cast<size_t>(i) + 1] : 0;
    const int32_t b = i + 2 < static_cast<int>(program_.size()) ? program_[static_cast<size_t>(i) + 2] : 0;
    if ((op >= rpn::kSeries && op <= rpn::kFusedDiv) || op == rpn::kAlpha || op == rpn::kSeriesRef ||
        op == rpn::kAlphaRef) {
      operandLag(a);
    } else if (op == rpn::kCoefMulAdd || op == rpn::kParamMulAdd) {
      operandLag(b);
    } else if (op == rpn::kLogDiff || op == rpn::kLogRatio) {
      operandLag(a);
      operandLag(b);
    } else if (op == rpn::kSampleObject) {
      if (a >= 0 && a < static_cast<int32_t>(objectOperands.size())) take(objectOperands[static_cast<size_t>(a)].lag);
    } else if (op == rpn::kCellId || op == rpn::kObsId) {
      // The word is one above the offset: 1 contributes 0 and 0 contributes -1.
      take(a - 1);
    } else if ((op >= 25019 && op <= 25025) || op == 25056 || (op >= 25155 && op <= 25157) ||
               (op >= 25186 && op <= 25188) || op == 25337) {
      take(a);
    } else if (op >= rpn::kSeas && op <= rpn::kTrendC) {
      take(b);
    }
    i += rpn_instruction_length(op);
  }
}

// Adds up a relative weight per instruction and keeps the sum until ProgramChanged resets it to
// -1; the setting behind d is read only when the sum is rebuilt. With d = 2, opcodes 25001 and
// 25003 cost 7 + 5 = 12.
int RPNequation::Cost() {
  if (costCache_ >= 0) return costCache_;
  const int d = expr_settings().intelOpCode.load() ? 1 : 2;
  int cost = 0;
  const int end = EndPosition();
  for (int i = 5; i > 0 && i < end && i < static_cast<int>(program_.size());) {
    const int32_t op = program_[static_cast<size_t>(i)];
    // Opcodes matched by no case or range below keep this weight.
    int add = 2 * d + 20;
    switch (op) {
      case 0: case 25059: case 25060: case 25063: case 25091: case 25096: case 25198: case 25200: case 25201:
      case 25202: case 25203: case 25204: case 25208: case 25209: case 25210: case 25212: case 25214: case 25216:
      case 25218: case 25220: case 25249: case 25250: case 25349: case 25350: case 25351: case 25352:
      case 25006: case 25007: case 25008: case 25009: case 25010: case 25609:
        add = 2 * d;
        break;
      case 25000: case 25003: case 25004: case 25005: case 25013: case 25014: case 25015: case 25018: case 25030:
      case 25036: case 25037: case 25088: case 25089: case 25090: case 25093: case 25158: case 25222: case 25248:
        add = 2 * d + 1;
        break;
      case 25001: add = 2 * d + 3; break;
      case 25002: add = 2 * d + 11; break;
      case 25011: case 25012: case 25032: case 25061: case 25065: case 25066: case 25130: case 25270: case 25346:
        add = 2 * d + 10;
        break;
      case 25016: case 25017: add = 2 * d + 6; break;
      case 25033: case 25034: case 25035: case 25048: add = 2 * d + 5; break;
      case 25038: case 25039: case 25062: case 25064: case 25358: case 25360: add = 2 * d + 4; break;
      case 25040: case 25041: add = 2 * d + 20; break;
      case 25044: case 25045: case 25050: case 25051: case 25052: add = d + 85; break;
      case 25047: case 25224: case 25226: case 25398: add = 2 * d + 2; break;
      case 25205: case 25207: add = 2 * d + 16; break;
      default:
        if ((op >= 25019 && op <= 25025)) add = 2 * d + 10;
        else if (op >= 25192 && op <= 25196) add = 2 * d + 4;
        else if ((op >= 25074 && op <= 25077) || (op >= 25081 && op <= 25086)) add = 2 * d + 10;
        else if ((op >= 25162 && op <= 25172) || (op >= 25175 && op <= 25185) || op == 25298 ||
                 (op >= 25304 && op <= 25316) || (op >= 25318 && op <= 25333) || op == 25341 ||
                 (op >= 25424 && op <= 25433))
          add = 2 * d + 30;
        break;
    }
    cost += add;
    i += rpn_instruction_length(op);
  }
  costCache_ = cost;
  return cost;
}

// Earlier means relative to the target's own lag, not to 0: for Y = Y(-1) + X, -1 is below 0 and
// the answer is true.
bool RPNequation::ReadsEarlierTarget() const {
  if (notifyEachObs) return true;
  if (operands.size() < 2) return false;
  // A computed lag of the target has no fixed value to compare, so this query and ReadsLaterTarget
  // both answer true.
  if (properties & kPropComputedTargetLag) return true;
  for (size_t k = 1; k < operands.size(); ++k) {
    if (SameObject(operands[k].object, operands[0].object) && operands[k].lag < operands[0].lag) return true;
  }
  return false;
}

bool RPNequation::ReadsLaterTarget() const {
  if (notifyEachObs) return true;
  if (operands.size() < 2) return false;
  if (properties & kPropComputedTargetLag) return true;
  for (size_t k = 1; k < operands.size(); ++k) {
    if (SameObject(operands[k].object, operands[0].object) && operands[k].lag > operands[0].lag) return true;
  }
  return false;
}

// Measured from lag 0, not from the target's own lag: reads of Y(-1) and Y(-4) give 4. Leads leave
// the result at 0.
int RPNequation::MaxTargetLag() const {
  if (ErrorCode() != 0 || operands.empty()) return 0;
  int farthest = 0;
  for (size_t k = 1; k < operands.size(); ++k) {
    if (SameObject(operands[k].object, operands[0].object)) farthest = std::max(farthest, -operands[k].lag);
  }
  return farthest;
}

// The position returned may be that of the end marker; only the next step from there gives -1,
// which ends a caller's walk.
int RPNequation::NextCodePosition(int i) const {
  if (ErrorCode() != 0 || i < 0 || i >= static_cast<int>(program_.size())) return -1;
  const int32_t op = program_[static_cast<size_t>(i)];
  if (op == rpn::kEnd) return -1;
  const int next = i + rpn_instruction_length(op);
  return next < static_cast<int>(program_.size()) ? next : -1;
}

// The size test comes first, so that words 5 to 7 exist before they are read. A series with a lag
// is a shift, not a copy, and fails.
bool RPNequation::IsPlainCopy() const {
  return program_.size() > 8 && program_[5] == rpn::kSeries && program_[7] == rpn::kEnd && program_[6] >= 0 &&
         program_[6] < static_cast<int32_t>(operands.size()) && operands[static_cast<size_t>(program_[6])].lag == 0;
}
