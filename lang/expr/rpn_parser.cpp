// The expression parser: operator precedence without recursion, writing the program as it reads.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_compiler.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_fn_rows.h"
#include "lang/expr/rpn_number.h"
#include "lang/expr/rpn_series_function.h"
#include "lang/expr/rpn_opcodes.h"
#include "lang/expr/rpn_transforms.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Counts the RunningAssignmentScope objects alive across all threads, hence the atomic.
std::atomic<int> g_runningAssignments{0};

// Operators whose inline word has to travel through the operator stack with them. Parse stacks the
// word directly below the operator and Reduce writes it directly behind the opcode.
bool HasInlineOnStack(int32_t op) {
  return op == 25056 || (op >= 25155 && op <= 25157) || (op >= 25186 && op <= 25188) || op == 25337;
}

bool IsRandomFunction(int32_t op) {
  return (op >= 25125 && op <= 25129) || (op >= 25251 && op <= 25259) || op == 25264;
}

}  // namespace

int rpn_running_assignments() { return g_runningAssignments.load(); }
RunningAssignmentScope::RunningAssignmentScope() { ++g_runningAssignments; }
RunningAssignmentScope::~RunningAssignmentScope() { --g_runningAssignments; }

RPNCompiler::RPNCompiler(RPNequation& eq, int compileFlags, int tol)
    : equation(eq), page(eq.Page()), flags(compileFlags), tolerance(tol) {}

void RPNCompiler::Emit(int32_t w) { equation.MutableProgram().push_back(w); }

// The low word goes first, then the high word: 1.0 is written as 0 and 0x3FF00000.
// IsNonFiniteConstantOrEmptyString relies on this order when it looks for the exponent two words
// after the opcode.
void RPNCompiler::EmitDouble(double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  Emit(static_cast<int32_t>(static_cast<uint32_t>(bits & 0xFFFFFFFFu)));
  Emit(static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

// Accepts an operand only where one is due, so two operands in a row are a syntax error and
// nothing is written. balance drops by one for each operand and rises by one for each infix
// operator, comma and end token, so a complete expression ends at 0: a + b gives -1, 0, -1 and,
// with the end token, 0.
bool RPNCompiler::WriteOperand(int32_t op) {
  if (!operandExpected) {
    SetError(kErrSyntax);
    return false;
  }
  lastInstruction = static_cast<int>(equation.MutableProgram().size());
  Emit(op);
  operandExpected = false;
  --balance;
  return true;
}

bool RPNCompiler::WriteOperand(int32_t op, int32_t a) {
  if (!WriteOperand(op)) return false;
  Emit(a);
  return true;
}

bool RPNCompiler::WriteOperand(int32_t op, int32_t a, int32_t b) {
  if (!WriteOperand(op, a)) return false;
  Emit(b);
  return true;
}

bool RPNCompiler::WriteConstant(double v) {
  if (!WriteOperand(rpn::kConst)) return false;
  EmitDouble(v);
  return true;
}

// The high word is enough for the test: an exponent with all bits set means an infinity or a NaN.
// The bounds checks let the caller pass a position where no complete instruction stands.
bool RPNCompiler::IsNonFiniteConstantOrEmptyString(int position) const {
  const std::vector<int32_t>& p = equation.Program();
  if (position < 0 || position >= static_cast<int>(p.size())) return false;
  if (p[static_cast<size_t>(position)] == rpn::kConst && position + 2 < static_cast<int>(p.size())) {
    const uint32_t high = static_cast<uint32_t>(p[static_cast<size_t>(position) + 2]);
    return (high & 0x7FF00000u) == 0x7FF00000u;
  }
  if (p[static_cast<size_t>(position)] == rpn::kString && position + 1 < static_cast<int>(p.size())) {
    const int32_t s = p[static_cast<size_t>(position) + 1];
    return s >= 0 && s < static_cast<int32_t>(equation.stringTable.size()) &&
           equation.stringTable[static_cast<size_t>(s)].empty();
  }
  return false;
}

// Infix operators and the end token need a finished operand before them, and first let Reduce
// write the waiting operators of their own class or a higher one. In a - b - c the first minus is
// therefore written before the second is stacked, which makes equal classes group from the left.
// Prefix operators and functions need an open operand position and reduce nothing.
void RPNCompiler::Push(int32_t op, int cls) {
  if ((op >= rpn::kAdd && op <= 25223) || op == rpn::kEnd) {
    if (operandExpected) {
      SetError(kErrSyntax);
      return;
    }
    ++balance;
    operandExpected = true;
    Reduce(cls);
    if (ErrorCode() != 0) return;
  } else {
    if (!operandExpected) {
      SetError(kErrSyntax);
      return;
    }
    // A function of n arguments needs n - 1 levels besides the one of its parenthesis. OpenLevel
    // uses the number up at the next parenthesis.
    if (op >= 25224 && op <= 25364) extraLevels = 1;
    else if (op >= 25365 && op <= 25448) extraLevels = 2;
    else if (op >= 25449 && op <= 25471) extraLevels = 3;
    else if (op >= 25472 && op <= 25477) extraLevels = 4;
  }
  // Covers the constant on the left of the comparison, as in NA = x. The right side is not read
  // yet, so Reduce repeats the test when it writes the operator.
  if ((op == rpn::kEq || op == rpn::kNe) && IsNonFiniteConstantOrEmptyString(lastInstruction)) {
    op = op == rpn::kEq ? rpn::kEqNA : rpn::kNeqNA;
  }
  if (opTop + 1 >= kOperatorStackEntries) {
    SetError(kErrTooComplex);
    return;
  }
  ++counters[levelBase / kLevelStep][cls];
  opStack[++opTop] = op;
}

// Pops as many operators of the current level as the counters from cls upwards record. Operators
// of outer levels stay, because each level has its own counters. Class 0 is skipped, since entry 0
// of a nested level is the comma flag and not a count.
void RPNCompiler::Reduce(int cls) {
  const int level = levelBase / kLevelStep;
  for (int k = std::max(cls, 1); k <= 6; ++k) {
    while (counters[level][k] > 0) {
      if (opTop <= 0) {
        SetError(kErrSyntax);
        return;
      }
      int32_t op = opStack[opTop--];
      // lastInstruction now points at the end of the right operand, so this test catches x = NA.
      // It has to run before lastInstruction moves on to the operator itself.
      if ((op == rpn::kEq || op == rpn::kNe) && IsNonFiniteConstantOrEmptyString(lastInstruction)) {
        op = op == rpn::kEq ? rpn::kEqNA : rpn::kNeqNA;
      }
      lastInstruction = static_cast<int>(equation.MutableProgram().size());
      Emit(op);
      // The inline word is not counted in counters, so it must leave the stack together with its
      // operator, or the next pop would take it for an opcode.
      if (HasInlineOnStack(op) && opTop > 0) Emit(opStack[opTop--]);
      --counters[level][k];
    }
  }
}

// Opens one level for the parenthesis and one more for each comma that is still to come. With
// three arguments the comma flags are 0, 1, 1 from the outside in: the first argument is read in
// the innermost level, each comma leaves a level with flag 1, and the closing parenthesis must
// find flag 0. A plain parenthesis has no extra levels, so a comma inside it is an error.
void RPNCompiler::OpenLevel() {
  if (!operandExpected) {
    SetError(kErrSyntax);
    return;
  }
  auto open = [&](uint8_t commaFlag) {
    levelBase += kLevelStep;
    if (levelBase > kMaxLevelBase) {
      SetError(kErrTooComplex);
      return false;
    }
    uint8_t* c = counters[levelBase / kLevelStep];
    std::fill(c, c + 7, 0);
    c[0] = commaFlag;
    return true;
  };
  if (!open(0)) return;
  for (int e = 0; e < extraLevels; ++e) {
    if (!open(1)) return;
  }
  extraLevels = 0;
}

void RPNCompiler::CloseLevel() {
  Reduce(1);
  if (ErrorCode() != 0) return;
  // A flag that is still set means too few arguments, and an operand still expected means an empty
  // parenthesis or a trailing operator.
  if (levelBase == 0 || counters[levelBase / kLevelStep][0] != 0 || operandExpected) {
    SetError(kErrSyntax);
    return;
  }
  levelBase -= kLevelStep;
  operandExpected = false;
}

// Ends an argument: its operators are written and its level is left, so the next argument starts
// in the level around it. The increment of balance lets two arguments count as one value. One
// comma too many meets flag 0 and fails.
void RPNCompiler::Comma() {
  Reduce(1);
  if (ErrorCode() != 0) return;
  ++balance;
  if (levelBase == 0 || counters[levelBase / kLevelStep][0] != 1 || operandExpected) {
    SetError(kErrSyntax);
    return;
  }
  counters[levelBase / kLevelStep][0] = 0;
  levelBase -= kLevelStep;
  operandExpected = true;
}

bool RPNCompiler::ScanExpecting(int32_t expected) {
  Scan();
  if (ErrorCode() != 0) return false;
  if (token != expected) {
    SetError(kErrSyntax);
    return false;
  }
  return true;
}

// On success the opening parenthesis has been read and the parser stands at the first argument.
// Scan overwrites token and index, so callers that need the old values must save them first.
bool RPNCompiler::OpenFunctionCall(int32_t op, int cls) {
  Push(op, cls);
  if (ErrorCode() != 0) return false;
  if (!ScanExpecting(rpn::kOpen)) return false;
  OpenLevel();
  return ErrorCode() == 0;
}

// Writes the series reference as the first argument and calls Comma as if the text had one there.
// The lag expression then becomes the second argument, read by the main loop up to its closing
// parenthesis.
void RPNCompiler::ComputedLag() {
  const int32_t op = token;
  const int32_t operand = index;
  if (!OpenFunctionCall(op, 6)) return;
  if (!WriteOperand(rpn::kSeriesRef, operand)) return;
  Comma();
}

// Replaces a difference, growth rate, lag or moving average by plain arithmetic at compile time.
// The function is turned into coefficients c[j], and each nonzero one becomes a term that reads x
// at lag b - j. D(x,2) has the coefficients 1, -2, 1 and is written as x - 2 * x(-1) + x(-2).
void RPNCompiler::ExpandLagPolynomial(int32_t op) {
  const bool windowForm = op == 25300 || op == 25301 || op == 25302 || op == 25303;
  const int lengthError = windowForm ? kErrWindow : kErrDifference;
  bool present = false;
  std::string inner = ParenthesisedText(true, &present);
  if ((op == rpn::kDiff || op == rpn::kDlog) && !present) {
    SetErrorText(kErrIllegalName, vstring(op == rpn::kDiff ? "D" : "DLOG"), vstring(""));
    return;
  }
  // The parenthesised text with its parentheses must be at least 3 characters long.
  if (inner.empty()) {
    SetError(kErrTooComplex);
    return;
  }
  // Options: x, n, s.
  std::vector<std::string> options;
  {
    int depth = 0;
    bool quoted = false;
    std::string current;
    // Only commas outside quotes and inner parentheses separate options, so a first option such as
    // @F(a,b) stays whole.
    for (char c : inner) {
      if (c == '"') quoted = !quoted;
      if (!quoted && c == '(') ++depth;
      if (!quoted && c == ')') --depth;
      if (!quoted && depth == 0 && c == ',') {
        options.push_back(current);
        current.clear();
        continue;
      }
      current += c;
    }
    options.push_back(current);
  }
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  const std::string x = trim(options[0]);
  // A missing or blank option counts as 0 and succeeds. Trailing characters or a value beyond a
  // million either way fail, which also keeps later sums of two options within int.
  auto integerOption = [&](size_t i, int& out) {
    out = 0;
    if (i >= options.size() || trim(options[i]).empty()) return true;
    char* end = nullptr;
    const std::string t = trim(options[i]);
    const long v = std::strtol(t.c_str(), &end, 10);
    if (!end || *end != '\0' || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
  };
  int n = 0;
  int s = 0;
  // Tells D(x,0) from D(x): n is 0 in both, but only the second is given the default of one
  // difference.
  const bool hasN = options.size() > 1 && !trim(options[1]).empty();
  if (x.empty() || !integerOption(1, n) || !integerOption(2, s) || n < 0 || s < 0) {
    SetError(lengthError);
    return;
  }
  int periods = page ? std::max(page->PeriodsPerYear(), 1) : 1;
  const bool annual = op == 25069 || op == 25072;
  const bool yearly = op == 25070 || op == 25073;
  if (annual || yearly || op == 25341 || op == 25342) {
    if (!page || (periods != 1 && periods != 4 && periods != 12 && periods != 2) || page->FrequencyCode() == 0) {
      SetError(kErrGrowth);
      return;
    }
  }
  // The coefficients of the lag polynomial, at most kLagCoefficientEntries of them.
  std::vector<double> c;
  int baseShift = 0;
  // Degree d needs d + 1 entries, and the limit is tested before anything is allocated.
  auto grow = [&](int degree) {
    if (degree + 1 > kLagCoefficientEntries) {
      SetError(kErrLength);
      return false;
    }
    c.assign(static_cast<size_t>(degree) + 1, 0.0);
    return true;
  };
  switch (op) {
    case rpn::kDiff:
    case rpn::kDlog: {
      if (!hasN && s == 0) n = 1;
      if (static_cast<long>(n) + s >= kLagCoefficientEntries) {
        SetError(kErrLength);
        return;
      }
      std::vector<double> poly{1.0};
      // Subtracts a copy of the polynomial moved by lag places: 1, -1 times (1 - L) gives 1, -2,
      // 1. With n = 1 and s = 4 the result is 1, -1, 0, 0, -1, 1.
      auto multiply = [&](int lag) {  // by (1 - L^lag)
        std::vector<double> next(poly.size() + static_cast<size_t>(lag), 0.0);
        for (size_t i = 0; i < poly.size(); ++i) {
          next[i] += poly[i];
          next[i + static_cast<size_t>(lag)] -= poly[i];
        }
        poly.swap(next);
      };
      for (int i = 0; i < n; ++i) multiply(1);
      if (s > 0) multiply(s);
      c = poly;
      break;
    }
    case 25068:  // @PCH
    case 25071:  // @PC
    case 25069:  // @PCHA
    case 25072:  // @PCA
      if (!grow(1)) return;
      c[0] = 1;
      c[1] = -1;
      break;
    case 25070:  // @PCHY
    case 25073:  // @PCY
      if (!grow(periods)) return;
      c[0] = 1;
      c[static_cast<size_t>(periods)] = -1;
      break;
    case 25300:  // @LAG
      if (!grow(n)) return;
      c[static_cast<size_t>(n)] = 1;
      break;
    case 25301:  // @MOVAV
    case 25303:  // @MOVSUM
      if (n == 0 || n > kLagCoefficientEntries) {
        SetError(kErrLength);
        return;
      }
      if (!grow(n - 1)) return;
      std::fill(c.begin(), c.end(), 1.0);
      break;
    case 25302:  // @MOVAVC
      if (n == 0) {
        SetError(kErrLength);
        return;
      }
      // Centres the window by starting n / 2 periods ahead. For n = 5 the lags run from 2 to -2.
      // For n = 4 they do too, but both ends weigh 0.5, so the weights still add up to 4, the
      // later divisor.
      baseShift = n / 2;
      if (n % 2 == 0) {
        if (!grow(n)) return;
        std::fill(c.begin(), c.end(), 1.0);
        c.front() = 0.5;
        c.back() = 0.5;
      } else {
        if (!grow(n - 1)) return;
        std::fill(c.begin(), c.end(), 1.0);
      }
      break;
    case 25341:  // @CAGR
    case 25342: {  // @PCCAGR
      if (n == 0) {
        // The exponent periods / n has no finite value.
        SetError(kErrWindow);
        return;
      }
      const int m = std::max(n, 1);
      if (!grow(m)) return;
      c[0] = 1;
      c[static_cast<size_t>(m)] = -1;
      break;
    }
    default:
      SetError(kErrSyntax);
      return;
  }
  // The terms below go through Emit and bypass the check in WriteOperand, so it is made here
  // before the first word is written.
  if (!operandExpected) {
    SetError(kErrSyntax);
    return;
  }
  // The terms: a series at lag b - j, or the compiled argument shifted by b - j.
  ExprObjectRef series;
  int baseLag = 0;
  std::string seriesName;
  {
    std::string name = x;
    std::string lagText;
    const size_t paren = x.find('(');
    // Recognises a bare series name or a name with a whole-number lag, such as x(-1). In x(-1) +
    // y(-1) the text between the first and the last parenthesis is no integer, so the argument is
    // compiled as an expression instead.
    if (paren != std::string::npos && x.back() == ')') {
      name = trim(x.substr(0, paren));
      lagText = trim(x.substr(paren + 1, x.size() - paren - 2));
    }
    if (page) {
      ExprObjectRef found = page->Find(name);
      int lag = 0;
      bool lagOk = true;
      if (!lagText.empty()) {
        char* end = nullptr;
        const long v = std::strtol(lagText.c_str(), &end, 10);
        lagOk = end && *end == '\0';
        lag = static_cast<int>(v);
      }
      if (found.kind == ExprObjectKind::kSeries && lagOk) {
        series = found;
        seriesName = name;
        baseLag = lag;
      }
    }
  }
  // Any other argument is compiled once into a program of its own, then copied for each term with
  // its lags shifted.
  std::unique_ptr<RPNequation> argument;
  if (!series) {
    argument = std::make_unique<RPNequation>(page);
    rpn_compile_text(*argument, x, (flags & ~(0x8000 | kCompileModelEquation | kCompileResidualForm)) & ~(newSeriesAllowed ? 0 : 0x100), false,
                     tolerance);
    if (ErrorCode() != 0) return;
  }
  baseLag += baseShift;
  const bool percentage = (op >= 25068 && op <= 25073) || op == 25341 || op == 25342;
  bool first = true;
  // The whole expansion is one operand: written as straight-line code.
  for (size_t j = 0; j < c.size(); ++j) {
    if (c[j] == 0.0) continue;
    const int lag = baseLag - static_cast<int>(j);
    if (series) {
      const int operand = equation.AddOperand(seriesName, series, lag);
      if (operand == 0 && equation.targetKind != 0) equation.properties |= kPropReadsTarget;
      Emit(rpn::kSeries);
      Emit(operand);
    } else {
      rpn_copy_shifted(*this, *argument, lag);
      if (ErrorCode() != 0) return;
    }
    if (op == rpn::kDlog) Emit(rpn::kLog);
    // Only the size is multiplied in, and a size of 1 needs no multiplication. The sign picks the
    // joining operator, which works because the first nonzero coefficient is positive in every
    // case above.
    const double magnitude = std::fabs(c[j]);
    if (magnitude != 1.0) {
      Emit(rpn::kConst);
      EmitDouble(magnitude);
      Emit(rpn::kMul);
    }
    if (!first) {
      if (c[j] > 0) {
        Emit(rpn::kAdd);
      } else if (percentage) {
        // For growth rates the negative coefficient marks the divisor. With 110 after 100 in
        // quarterly data, @PCH gives 110 / 100 - 1 = 0.1 and @PCHA gives 1.1 ^ 4 - 1 = 0.4641; the
        // forms tested last are multiplied by 100.
        Emit(rpn::kDiv);
        if (op == 25069 || op == 25072) {
          Emit(rpn::kConst);
          EmitDouble(periods);
          Emit(rpn::kPow);
        }
        if (op == 25341 || op == 25342) {
          Emit(rpn::kConst);
          EmitDouble(static_cast<double>(periods) / n);
          Emit(rpn::kPow);
        }
        Emit(rpn::kConst);
        EmitDouble(1.0);
        Emit(rpn::kSub);
        if (op == 25071 || op == 25072 || op == 25073 || op == 25342) {
          Emit(rpn::kConst);
          EmitDouble(100.0);
          Emit(rpn::kMul);
        }
      } else {
        Emit(rpn::kSub);
      }
    }
    first = false;
  }
  if (op == 25301 || op == 25302) {
    Emit(rpn::kConst);
    EmitDouble(n);
    Emit(rpn::kDiv);
  }
  // Does the bookkeeping of WriteOperand once for the whole expansion, because its terms together
  // leave a single value.
  lastInstruction = static_cast<int>(equation.MutableProgram().size()) - 1;
  operandExpected = false;
  --balance;
  Reduce(6);
}

void RPNCompiler::WindowValueCount(int32_t op) {
  // @MOVVALCOUNT(x, n, v) is written as v, the reference to x, n: the value is taken out of the
  // text and written first as a constant.
  bool present = false;
  const std::string inner = ParenthesisedText(false, &present);
  const std::vector<std::string> options = rpn_split_arguments(inner);
  if (!present || options.size() != 3 || options[0].empty() || options[1].empty() || options[2].empty()) {
    SetErrorText(kErrArgumentCount, vstring(""), vstring(rpn_opcode_name(op) + " function"));
    return;
  }
  // The two extra characters are the parentheses around inner. After the replacement the scanner
  // meets only (x,n), while v is kept in options.
  const size_t open = text.find('(', pos);
  text.replace(open, inner.size() + 2, "(" + options[0] + "," + options[1] + ")");
  const std::string& v = options[2];
  const bool text = v.front() == '"';
  double counted = dNA;
  if (rpn_is_number(v)) {
    counted = rpn_number_value(v);
  } else if (!text) {
    // A value that is neither a number nor quoted is compiled and evaluated right here at row 0,
    // so the program holds a fixed constant. Errors of this evaluation are dropped, except for a
    // break.
    RPNequation constant(page);
    rpn_compile(constant, v, 0, tolerance);
    if (ErrorCode() != 0) return;
    constant.BindData(true);
    counted = constant.EvalAt(0);
    ClearErrorUnlessBreak();
    if (ErrorCode() != 0) return;
  }
  if (!OpenFunctionCall(op, tokenClass)) return;
  if (text) {
    const std::string unquoted = v.size() >= 2 && v.back() == '"' ? v.substr(1, v.size() - 2) : v.substr(1);
    if (!WriteOperand(rpn::kString, equation.AddString(unquoted))) return;
  } else if (!WriteConstant(counted)) {
    return;
  }
  // Closes the level of the value just written. x is read below, and the main loop then handles
  // the comma, n and the closing parenthesis.
  Comma();
  if (ErrorCode() != 0) return;
  Scan();
  if (ErrorCode() != 0) return;
  // A text is counted in an alpha series, a number in a numeric one.
  if (token != (text ? rpn::kAlpha : rpn::kSeries)) {
    SetErrorText(text ? kErrNumericArgument : kErrNumericOnString, vstring(""), vstring(rpn_opcode_name(op) + " function"));
    return;
  }
  if (!WriteOperand(text ? rpn::kAlphaRef : rpn::kSeriesRef, index)) return;
  Reduce(6);
}

// Reads one token per round and either writes an operand at once or leaves an operator to the
// stack. An operand is followed by Reduce(6), which writes waiting operators of class 6 right
// behind it. Any error ends the parse and may leave a partial program.
void RPNCompiler::Parse() {
  token = rpn::kStart;
  operandExpected = true;
  balance = 0;
  if (scanMode) {
    opStack[++opTop] = rpn::kEnd;
    equation.MutableProgram().resize(8, 0);
  }
  while (token != rpn::kEnd) {
    Scan();
    if (ErrorCode() != 0) return;
    const int32_t t = token;
    if (t == rpn::kSeries) {
      if (!WriteOperand(t, index)) return;
      // Unless flag 0x200 is set, the first series read as an operand ends the permission that
      // ExpandLagPolynomial consults for its argument.
      if (!(flags & 0x200)) newSeriesAllowed = false;
      // Once a target kind is set, operand 0 is the target, so the equation depends on its own
      // left side.
      if (index == 0 && equation.targetKind != 0) equation.properties |= kPropReadsTarget;
      // second is one-based, with 0 for none. Both records and the subtraction count as one
      // operand, so WriteOperand is called only for the first; a second call would be refused.
      Reduce(6);
    } else if (t == rpn::kRecord && second > 0) {
      if (!WriteOperand(t, index)) return;
      Emit(rpn::kRecord);
      Emit(second - 1);
      Emit(rpn::kSub);
      lastInstruction = static_cast<int>(equation.MutableProgram().size()) - 1;
      Reduce(6);
    } else if (t == rpn::kCoef || t == rpn::kParam || (t >= rpn::kRecord && t <= rpn::kSampleObject)) {
      if (!WriteOperand(t, index)) return;
      Reduce(6);
    } else if (t == rpn::kCellId || t == rpn::kObsId || t == rpn::kObsNum || (t >= 25019 && t <= 25029)) {
      equation.usesCalendar = 1;
      if (!WriteOperand(t, index)) return;
      Reduce(6);
    } else if (t >= rpn::kSeas && t <= rpn::kTrendC) {
      equation.usesCalendar = 1;
      if (!WriteOperand(t, index, second)) return;
      Reduce(6);
    } else if (t == rpn::kConst) {
      if (!WriteConstant(value)) return;
      Reduce(6);
    } else if (t == rpn::kNA) {
      if (!WriteConstant(dNA)) return;
      Reduce(6);
    } else if (t == rpn::kRnd || t == rpn::kNrnd || (t >= rpn::kRExtreme && t <= rpn::kRLaplace)) {
      if (++equation.randomDraws > kMaxRandomDraws) {
        SetError(kErrTooManyDraws);
        return;
      }
      equation.properties |= kPropRandomDraws;
      if (!WriteOperand(t)) return;
      Reduce(6);
    } else if (t == rpn::kCrossId || (t >= rpn::kNow && t <= rpn::kObsSmpl)) {
      if (!WriteOperand(t)) return;
      Reduce(6);
    } else if (t == rpn::kDayCount0) {
      equation.usesCalendar = 1;
      if (!WriteOperand(t, 0)) return;
      Reduce(6);
    } else if (t == rpn::kUnaryPlus) {
      continue;
    } else if (t == rpn::kComma) {
      Comma();
    } else if (t == rpn::kOpen) {
      OpenLevel();
    } else if (t == rpn::kClose) {
      CloseLevel();
    } else if (t == 25358 || t == 25359) {
      ComputedLag();
    } else if (t == 25068 || t == 25071 || (t >= 25300 && t <= 25303) ||
               t == rpn::kDlog || t == rpn::kDiff || t == 25069 || t == 25070 || t == 25072 || t == 25073 ||
               t == 25341 || t == 25342) {
      ExpandLagPolynomial(t);
    } else if (t >= 25304 && t <= 25334) {
      // A moving-window function reads its series by reference: the first argument must be a
      // numeric series, passed as the operand itself rather than its value.
      if (!OpenFunctionCall(t, tokenClass)) return;
      Scan();
      if (ErrorCode() != 0) return;
      if (token != rpn::kSeries && token != rpn::kAlpha) {
        SetError(kErrSyntax);
        return;
      }
      if (!WriteOperand(token == rpn::kAlpha ? rpn::kAlphaRef : rpn::kSeriesRef, index)) return;
      Reduce(6);
    } else if (t == 25422 || t == 25423) {
      WindowValueCount(t);
    } else if (t >= 25424 && t <= 25433) {
      // Moving covariances read two series by reference: (x, y, n).
      if (!OpenFunctionCall(t, tokenClass)) return;
      for (int series = 0; series < 2; ++series) {
        if (series == 1) {
          if (!ScanExpecting(rpn::kComma)) return;
          Comma();
          if (ErrorCode() != 0) return;
        }
        if (!ScanExpecting(rpn::kSeries)) return;
        if (!WriteOperand(rpn::kSeriesRef, index)) return;
        Reduce(6);
      }
    } else if (rpn_is_row_opcode(t)) {
      // A row function reads the members of a group, passed as the group itself.
      if (!OpenFunctionCall(t, tokenClass)) return;
      // The flag must hold for this one Scan only, and it is cleared before the error check so
      // that no exit leaves it set.
      groupArgument = true;
      Scan();
      groupArgument = false;
      if (ErrorCode() != 0) return;
      if (token != rpn::kGroupRef) {
        SetErrorText(kErrGroupRequired, vstring(rpn_opcode_name(t)), vstring(""));
        return;
      }
      if (!WriteOperand(rpn::kGroupRef, index)) return;
      Reduce(6);
    } else if ((t >= 25162 && t <= 25185) || t == 25298 || t == 25299 || (t >= 25304 && t <= 25334) ||
               (t >= 25422 && t <= 25433) || t == 25363 || (t >= rpn::kFirstSeriesFunction && t <= rpn::kLastSeriesFunction) ||
               t == 25360 || t == rpn::kArma) {
      // Row, window and whole-series functions are not part of this compiler yet.
      SetErrorText(kErrNotFunction, vstring(rpn_opcode_name(t)), vstring(""));
      return;
    } else {
      int32_t op = t;
      // These names share an instruction with another function, so the replacement happens before
      // the property tests below, which see the new opcode.
      if (op == rpn::kSqrt) op = rpn::kSqr;
      else if (op == rpn::kCLogLog) op = rpn::kQExtreme;
      else if (op == rpn::kIif) {
        op = rpn::kRecode;
        equation.properties |= kPropNAAware;
      }
      if (op == 25091 || op == 25208 || op == 25209 || op == 25224 || op == 25226 || op == 25248 || op == 25287 ||
          op == 25288 || op == 25398 || op == 25410 || op == 25411) {
        equation.properties |= kPropNAAware;
      }
      if (IsRandomFunction(op)) {
        if (++equation.randomDraws > kMaxRandomDraws) {
          SetError(kErrTooManyDraws);
          return;
        }
        equation.properties |= kPropRandomDraws;
      }
      if (HasInlineOnStack(op)) {
        equation.usesCalendar = 1;
        if (opTop + 1 >= kOperatorStackEntries) {
          SetError(kErrTooComplex);
          return;
        }
        // Reserves the inline word as 0. The operators that get here are prefix forms, for which
        // Push does not reduce first, so the word stays directly below its operator.
        opStack[++opTop] = 0;
      }
      Push(op, tokenClass);
    }
    if (ErrorCode() != 0) return;
  }
  // The end token reduces only the level it is met in, so a parenthesis left open shows as a level
  // above 0.
  if (levelBase != 0) {
    SetError(kErrUnmatchedParen);
    return;
  }
  if (balance != 0) SetError(kErrSyntax);
}

// Must follow a successful Parse, when only the end marker is left to write.
void RPNCompiler::FinishProgram(int32_t kind, int32_t targetIndex) {
  std::vector<int32_t>& program = equation.MutableProgram();
  // The size is taken before Reduce writes the end marker, so word 0 is the marker's position. For
  // x + 1 the series stands at 5, the constant at 7 and the addition at 10, so word 0 is 11 and
  // word 1, taken after the kind and the index, is 14.
  program[0] = static_cast<int32_t>(program.size());
  Reduce(1);
  if (scanMode && opTop > 0 && opStack[opTop] == rpn::kEnd) {
    Emit(rpn::kEnd);
    --opTop;
  }
  Emit(kind);
  Emit(targetIndex);
  program[1] = static_cast<int32_t>(program.size());
  program.shrink_to_fit();
}
