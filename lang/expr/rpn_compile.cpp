/*
 * Turns expression text into a program for the evaluator. rpn_compile guards against recursion,
 * prepares the text and calls RunCompilation, which reads an assignment target, compiles the
 * subexpressions, parses the main expression, checks stack depth and result type, then fuses
 * instructions on request. The target is first tried as a plain name; two flagged modes then
 * accept an expression on the left. The stages depend on the shared error state being empty, and
 * the texts being compiled are kept per thread.
 */
#include "lang/expr/rpn_compile.h"

#include <cctype>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/rpn_compiler.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_opcodes.h"
#include "lang/expr/rpn_transforms.h"
#include "lang/expr/rpn_type_check.h"
#include "libs/common/text/text_helpers.h"

namespace {

using tabrix::common::trim_white_space;

// The texts this thread is compiling, outermost first: a text met again anywhere in the stack
// is a formula that reaches itself.
thread_local std::vector<std::string> t_compileGuard;
// Set while a numeric target is being re-created as an alpha series.
thread_local bool t_recreatingAlpha = false;

// The position of the assignment sign: the first "=" outside parentheses and quotes that is not
// part of "<=", ">=", "=<", "=>" or "<>".
size_t AssignmentSign(const std::string& text) {
  // In "(A=B)+C=D" the sign at 2 lies inside parentheses, so 7 is returned.
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c != '=' || depth != 0) continue;
    const char before = i > 0 ? text[i - 1] : ' ';
    const char after = i + 1 < text.size() ? text[i + 1] : ' ';
    if (before == '<' || before == '>' || after == '<' || after == '>') continue;
    return i;
  }
  return std::string::npos;
}

// Splits "a = e1 -> b = e2 -> main" into its definitions and the main expression.
bool SplitSubexpressions(const std::string& text, std::vector<std::string>& definitions, std::string& main) {
  definitions.clear();
  size_t start = 0;
  while (true) {
    const size_t arrow = text.find("->", start);
    if (arrow == std::string::npos) break;
    // Tested before the push, so exactly kSubexpressionSlots definitions fit and one more arrow
    // fails.
    if (definitions.size() == rpn::kSubexpressionSlots) {
      SetError(kErrTooManySubexpressions);
      return false;
    }
    definitions.push_back(trim_white_space(text.substr(start, arrow - start)));
    start = arrow + 2;
  }
  main = trim_white_space(text.substr(start));
  return true;
}

// Compiles each definition as its own small equation, appends its code to the main program and
// stores the value in the slot with the definition's number.
void CompileSubexpressions(RPNCompiler& compiler, const std::vector<std::string>& definitions) {
  for (size_t s = 0; s < definitions.size() && ErrorCode() == 0; ++s) {
    const std::string& definition = definitions[s];
    const size_t sign = definition.find('=');
    if (sign == std::string::npos) break;
    const std::string name = trim_white_space(definition.substr(0, sign));
    RPNequation part(compiler.page);
    RPNCompiler inner(part, kCompileNoSubexpressions, compiler.tolerance);
    part.Reset();
    part.MutableProgram().assign(rpn::kHeaderWords, 0);
    part.compileFlags = kCompileNoSubexpressions;
    inner.text = trim_white_space(definition.substr(sign + 1));
    // The names defined so far are visible, so in "A=X+1 -> B=A*2 -> A+B" B can use A. A name is
    // added after its own definition is compiled, so it cannot refer to itself as a subexpression.
    inner.subexpressionNames = compiler.subexpressionNames;
    inner.Parse();
    if (ErrorCode() != 0) return;
    inner.FinishProgram(0, 0);
    rpn_copy_shifted(compiler, part, 0);
    if (ErrorCode() != 0) return;
    compiler.Emit(rpn::kSlotStore);
    compiler.Emit(static_cast<int32_t>(s));
    compiler.subexpressionNames.push_back(name);
  }
}

void RunCompilation(RPNequation& equation, const std::string& text, int flags, bool fuse, int tolerance) {
  equation.Reset();
  // Zeros hold the place of the header, so the first instruction lands after it.
  equation.MutableProgram().assign(rpn::kHeaderWords, 0);
  equation.text = text;
  equation.compileFlags = flags;
  RPNCompiler compiler(equation, flags, tolerance);
  compiler.scanMode = (flags & kCompileScanMode) != 0;
  const bool normalise = (flags & kCompileNormalise) != 0;
  compiler.flags = flags & ~(kCompileScanMode | kCompileLeftExpression | kCompileNormalise);
  compiler.newSeriesAllowed = (flags & kCompileNewSeries) != 0;
  std::vector<std::string> definitions;
  std::string main = text;
  if (!(flags & kCompileNoSubexpressions) && !SplitSubexpressions(text, definitions, main)) return;
  compiler.text = main;

  int32_t targetIndex = 0;
  int32_t targetKind = rpn::kTargetNone;
  std::unique_ptr<RPNequation> left;
  if (flags & kCompileAssignment) {
    // The permission covers the target alone; it is set back before the right side is parsed,
    // unless kCompileNewSeries is given as well.
    if (flags & kCompileNewTarget) compiler.newSeriesAllowed = true;
    compiler.readingTarget = true;
    compiler.Scan();
    compiler.readingTarget = false;
    if (ErrorCode() == 0) {
      const int32_t t = compiler.token;
      const bool leftExpression = (flags & kCompileLeftExpression) != 0;
      if (t == rpn::kSeries || t == rpn::kAlpha || (t == rpn::kCoef && !leftExpression)) {
        targetIndex = compiler.index;
        targetKind = t;
        equation.targetName = compiler.word;
        const size_t paren = equation.targetName.find('(');
        // A target word "Y(-1)" is stored as "Y".
        if (paren != std::string::npos) equation.targetName = trim_white_space(equation.targetName.substr(0, paren));
        compiler.Scan();
        if (ErrorCode() == 0 && compiler.token != rpn::kEq) SetError(kErrSyntax);
      } else {
        // Not final in the left-expression and normalise modes: the branches below clear the error
        // and try the left side again as an expression.
        SetError(kErrSyntax);
      }
    }
    const size_t sign = AssignmentSign(main);
    if (ErrorCode() != 0 && (flags & kCompileLeftExpression) && sign != std::string::npos && sign > 0 &&
        ErrorCode() != kErrUserBreak) {
      ClearError();
      equation.Reset();
      equation.MutableProgram().assign(rpn::kHeaderWords, 0);
      equation.text = text;
      equation.compileFlags = flags;
      const std::string lhs = trim_white_space(main.substr(0, sign));
      RPNequation left(equation.Page());
      // The left side is compiled as a plain expression, with no target and no add factor of its
      // own.
      const int leftFlags = (compiler.flags & ~(kCompileAssignment | kCompileModelEquation)) | kCompileMakeCoefList;
      rpn_compile_text(left, lhs, leftFlags, false, tolerance);
      ExprPage* page = equation.Page();
      ExprObjectRef target;
      // For "LOG(Y)=C(1)+X" the page is asked for a series of LOG(Y), provided the left side has
      // no coefficients.
      if (ErrorCode() == 0 && left.coefList.empty() && page) target = page->ExpressionSeries(lhs);
      if (target) {
        targetIndex = equation.AddOperand(lhs, target, 0);
        equation.targetName = lhs;
        compiler.pos = sign + 1;
      } else {
        ClearError();
        // Otherwise the equation becomes a difference with the zero series as target: "C(2)*Y=A+B"
        // turns into "C(2)*Y-(A+B)". Without the parentheses B would be added instead of
        // subtracted.
        main = lhs + "-(" + trim_white_space(main.substr(sign + 1)) + ")";
        compiler.text = main;
        compiler.pos = 0;
        target = page ? page->ZeroSeries() : ExprObjectRef();
        if (!target) SetError(kErrSyntax);
        else targetIndex = equation.AddOperand("", target, 0);
        // Takes the left side's first operand as the target object; otherwise the test further
        // down would choose the zero series.
        if (!left.operands.empty()) equation.targetObject = left.operands[0].object.handle;
      }
      targetKind = rpn::kTargetSeries;
    }
    if (ErrorCode() != 0 && normalise && sign != std::string::npos && sign > 0 && ErrorCode() != kErrUserBreak) {
      // The left side is an expression of the target: compile it on its own and invert it.
      ClearError();
      equation.Reset();
      equation.MutableProgram().assign(rpn::kHeaderWords, 0);
      equation.text = text;
      equation.compileFlags = flags;
      left = std::make_unique<RPNequation>(equation.Page());
      const int leftFlags = (compiler.flags & ~(kCompileAssignment | 0x40)) | kCompileMakeCoefList;
      rpn_compile_text(*left, main.substr(0, sign), leftFlags, false, tolerance);
      if (ErrorCode() == 0 && left->operands.empty()) SetError(kErrSyntax);
      if (ErrorCode() == 0) {
        const RPNOperand& first = left->operands[0];
        // The left side's first operand becomes the target, so "LOG(Y)=C(1)+X" is solved for Y;
        // rpn_normalise inverts the left side once the right side is compiled.
        targetIndex = equation.AddOperand(first.name, first.object, first.lag);
        targetKind = rpn::kTargetSeries;
        equation.targetName = first.name;
        compiler.pos = sign + 1;
      }
    }
    if (ErrorCode() == 0 && targetKind == rpn::kTargetSeries && !equation.targetObject) {
      equation.targetObject = equation.operands[static_cast<size_t>(targetIndex)].object.handle;
    }
    equation.targetKind = targetKind;
    compiler.newSeriesAllowed = (flags & kCompileNewSeries) != 0;
  } else if (flags & kCompileNewTarget) {
    compiler.newSeriesAllowed = true;
  }
  if (ErrorCode() == 0) {
    // Definitions go in ahead of the main expression, which reads their slots.
    CompileSubexpressions(compiler, definitions);
    compiler.operandExpected = true;
  }
  if (ErrorCode() == 0) compiler.Parse();
  // A model equation's value passes through its add factor.
  if (ErrorCode() == 0 && (flags & kCompileModelEquation)) compiler.Emit(rpn::kAddFactor);
  if (ErrorCode() == 0 && left) rpn_normalise(compiler, *left);

  void* created = compiler.createdTarget;
  // Errors raised so far leave here, so the re-creation below sees only those of the type check.
  if (ErrorCode() != 0) return;
  compiler.FinishProgram(targetKind, targetIndex);
  equation.ProgramChanged();
  if (equation.StackDepth() < 0) {
    SetError(kErrSyntax);
    return;
  }
  if (equation.StackDepth() >= kValueStackSlots) {
    SetError(kErrTooComplex);
    return;
  }
  if (!compiler.scanMode) {
    const RpnValueType result = rpn_type_check(equation);
    if (ErrorCode() == 0) {
      // Without a named target the flag lets the result choose the kind; without the flag a string
      // result is an error below.
      if (targetKind == rpn::kTargetNone && (flags & kCompileTargetByResult)) {
        equation.targetKind = result == RpnValueType::kString ? rpn::kTargetAlpha : rpn::kTargetSeries;
      } else if (result == RpnValueType::kNumber && targetKind == rpn::kTargetAlpha) {
        SetError(kErrNumericToString);
      } else if (result == RpnValueType::kString && targetKind != rpn::kTargetAlpha) {
        SetError(kErrStringToNumeric);
      }
    }
  }
  // A target this compilation created as a numeric series holds a string result: make it an
  // alpha series and compile again. Only the object created here is ever deleted.
  if (ErrorCode() != 0 && created && !t_recreatingAlpha && equation.Page()) {
    // Kept so that a failed second attempt reports the first error.
    ErrorState saved;
    SaveError(saved);
    ExprPage* page = equation.Page();
    const std::string name = equation.targetName;
    // Stops the nested run from re-creating the target again.
    t_recreatingAlpha = true;
    // The equation is reset before the object its operands may refer to is deleted.
    equation.Reset();
    page->Delete(created);
    ExprObjectRef alpha = page->CreateSeries(name, true);
    if (alpha) {
      RunCompilation(equation, text, flags, fuse, tolerance);
      if (ErrorCode() != 0) {
        equation.Reset();
        page->Delete(alpha.handle);
        RestoreError(saved);
      }
    } else {
      RestoreError(saved);
    }
    t_recreatingAlpha = false;
    return;
  }
  // Runs before fusing, because it looks for separate kSeries instructions.
  if (ErrorCode() == 0 && (flags & kCompileModelEquation) && !compiler.scanMode) equation.InsertAddFactors(nullptr, true);
  if (ErrorCode() == 0 && fuse && !compiler.scanMode) {
    rpn_fuse(equation);
    equation.ProgramChanged();
  }
}

}  // namespace

int rpn_compile_depth() { return static_cast<int>(t_compileGuard.size()); }

// Compiles the left side minus the right side as a second equation: "Y=C(1)+X" gives "Y-(C(1)+X)".
// Text with no assignment sign, or with nothing before it, gets a null residual form.
void rpn_compile_residual(RPNequation& equation) {
  if (ErrorCode() != 0) return;
  const std::string& text = equation.text;
  const size_t sign = AssignmentSign(text);
  if (sign == std::string::npos || sign == 0) {
    equation.SetResidualForm(nullptr);
    return;
  }
  auto form = std::make_unique<RPNequation>(equation.Page());
  rpn_compile(*form, trim_white_space(text.substr(0, sign)) + "-(" + trim_white_space(text.substr(sign + 1)) + ")",
              equation.compileFlags & kCompileModelEquation);
  if (ErrorCode() != 0) return;
  // The sample clause was cut from the text before compiling, so it is copied along with the
  // parameter vector.
  form->paramVector = equation.paramVector;
  form->sampleClause = equation.sampleClause;
  equation.SetResidualForm(std::move(form));
}

// With "y=x @ 1 10 ' note" the result is "Y=X" and sampleClause becomes "1 10". Quoted text keeps
// its case and may hold an apostrophe.
std::string rpn_prepare_text(RPNequation& equation, const std::string& text) {
  std::string out;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '\'') break;  // a comment runs to the end
    out += quoted ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  out = trim_white_space(out);
  // The blank matters: a word such as "@TREND" is no clause and stays in the expression.
  const size_t clause = out.find("@ ");
  if (clause != std::string::npos) {
    equation.sampleClause = trim_white_space(out.substr(clause + 2));
    out = trim_white_space(out.substr(0, clause));
  }
  return out;
}

// Skips the guard and the text preparation, so the text should already be upper case and without
// comment or sample clause; left sides, cut from prepared text, come this way.
void rpn_compile_text(RPNequation& equation, const std::string& text, int flags, bool fuse, int tolerance) {
  if (ErrorCode() != 0 || text.empty()) return;
  RunCompilation(equation, text, flags, fuse, tolerance);
}

void rpn_compile(RPNequation& equation, const std::string& text, int flags, int tolerance, bool fuse) {
  for (const std::string& active : t_compileGuard) {
    if (active == text) {
      SetError(kErrSyntax);
      return;
    }
  }
  t_compileGuard.push_back(text);
  if (ErrorCode() == 0 && !text.empty()) {
    std::string sampleClause;
    const std::string prepared = rpn_prepare_text(equation, text);
    // RunCompilation resets the equation, so the clause is kept here and put back if it was lost.
    sampleClause = equation.sampleClause;
    if (prepared.empty()) {
      // Reached by text that holds only a comment or a sample clause; empty text does nothing
      // instead.
      SetError(kErrSyntax);
    } else {
      RunCompilation(equation, prepared, flags, fuse, tolerance);
      if (equation.sampleClause.empty()) equation.sampleClause = sampleClause;
      if (ErrorCode() == 0) equation.ApplyRenames();
      if (ErrorCode() == 0 && (flags & kCompileResidualForm)) rpn_compile_residual(equation);
    }
  }
  t_compileGuard.pop_back();
}
