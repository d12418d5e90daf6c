#pragma once
// RPNCompiler: the state of one compilation — the scanner's current token, the operator
// stack and per-parenthesis counters of the parser, and the target read from the left side.
//
// The parser is an operator-precedence parser without recursion: operands are written as soon
// as they are read, operators wait on the operator stack, and a reduce writes the pending
// operators of equal or higher class at the current parenthesis level.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ExprPage;
class RPNequation;

// Limits of the parser's fixed tables; exceeding one is error 12, never an overrun.
inline constexpr int kOperatorStackEntries = 99;
inline constexpr int kNestingLevels = 30;
inline constexpr int kLevelStep = 7;
inline constexpr int kMaxLevelBase = 205;
inline constexpr int kLagCoefficientEntries = 1200;
// Largest @COEF element number accepted.
inline constexpr int kMaxParameterElements = 10000;

// Process-wide count of running assignments (series generation): computed lags and
// observation-specific group indexes are accepted only while it is nonzero.
int rpn_running_assignments();
class RunningAssignmentScope {
public:
  RunningAssignmentScope();
  ~RunningAssignmentScope();
  RunningAssignmentScope(const RunningAssignmentScope&) = delete;
  RunningAssignmentScope& operator=(const RunningAssignmentScope&) = delete;
};

class RPNCompiler {
public:
  RPNCompiler(RPNequation& equation, int flags, int tolerance);

  // ---- scanner (rpn_scanner.cpp) ----
  // Reads one token into token/tokenClass/index/second/value/word.
  void Scan();

  // ---- parser (rpn_parser.cpp) ----
  void Parse();
  // Writes the pending end marker and the end block.
  void FinishProgram(int32_t kind, int32_t targetIndex);

  RPNequation& equation;
  ExprPage* page;
  std::string text;       // upper case outside quoted strings
  size_t pos = 0;

  // Current token.
  int32_t token = 0;
  int tokenClass = 1;
  int32_t index = 0;
  int32_t second = 0;
  double value = 0.0;
  std::string word;
  size_t tokenStart = 0;

  // Parser state.
  int32_t opStack[kOperatorStackEntries] = {};
  int opTop = 0;
  int levelBase = 0;
  uint8_t counters[kNestingLevels][7] = {};  // [level][class 1..6]; entry 0 is the comma flag
  int extraLevels = 0;
  int balance = 0;
  bool operandExpected = true;
  int lastInstruction = -1;   // word index of the last instruction written

  // Compile switches and the target.
  int flags = 0;
  bool scanMode = false;
  bool newSeriesAllowed = false;
  int tolerance = 0;
  void* createdTarget = nullptr;   // the series this compilation created as its target
  bool readingTarget = false;
  bool groupArgument = false;   // a row function's group is being read
  std::vector<std::string> subexpressionNames;

  // Program writing.
  void Emit(int32_t word);
  void EmitDouble(double v);
  // An operand instruction: an operand must be expected.
  bool WriteOperand(int32_t op);
  bool WriteOperand(int32_t op, int32_t a);
  bool WriteOperand(int32_t op, int32_t a, int32_t b);
  bool WriteConstant(double v);
  void Push(int32_t op, int cls);
  void Reduce(int cls);
  void OpenLevel();
  void CloseLevel();
  void Comma();

private:
  // Scanner pieces.
  bool ReadWord();
  std::string ParenthesisedText(bool consume, bool* present = nullptr);
  int ArgumentCountAfterWord();
  void CheckArguments(int32_t& op);
  void ScanAtName(const std::string& bare);
  void ScanPlainName();
  void ScanObservationKeyword(int32_t op);
  // A whole-series function call: its record is made and computed, the token reads it.
  void ScanSeriesFunction(int32_t op);
  void ScanObject(const std::string& name);
  // object.@member: the member's current value as a constant.
  void ScanMember(size_t dot);
  void ScanInlineGroup();
  // Parser pieces.
  // Scans the next token; anything but `expected` is a syntax error.
  bool ScanExpecting(int32_t expected);
  // Pushes a function operator and reads its opening parenthesis.
  bool OpenFunctionCall(int32_t op, int cls);
  void ExpandLagPolynomial(int32_t op);
  void WindowValueCount(int32_t op);
  void ComputedLag();
  bool IsNonFiniteConstantOrEmptyString(int position) const;
};
