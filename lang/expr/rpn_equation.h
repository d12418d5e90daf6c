#pragma once
// RPNequation: one compiled expression or assignment — its text, the objects it reads, the RPN
// program, the data bindings evaluation needs and the evaluator of one observation.
//
// During an evaluation the equation is read only (several threads may call EvalAt at once);
// compiling, binding and rewriting happen on one thread with no evaluation running.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lang/expr/expr_page.h"

struct ErrorState;
class ObsSelection;
class RPNSeriesFunction;

// One (object, lag) that the program reads.
struct RPNOperand {
  std::string name;       // upper case, without lag
  ExprObjectRef object;
  int lag = 0;            // observation offset: negative for lags, positive for leads
  int element = 0;        // coefficient element (0-based) for coefficient-list entries
};

// Flag word bits written by the compiler.
inline constexpr int kPropComputedLags = 0x01;
inline constexpr int kPropComputedTargetLag = 0x02;
inline constexpr int kPropReadsTarget = 0x04;
inline constexpr int kPropWindowOverlapsTarget = 0x08;
inline constexpr int kPropMovingWindow = 0x10;
inline constexpr int kPropComputedGroupIndex = 0x20;
inline constexpr int kPropNAAware = 0x40;
inline constexpr int kPropRandomDraws = 0x80;
// The equation holds a whole-series function whose arguments hold one of their own (or @ELEM2):
// model solving recomputes such records before each pass.
inline constexpr int kPropNestedSeriesFunction = 0x100;

inline constexpr int kMaxRandomDraws = 4;
// The interpreter's value stack: 256 slots, slot 0 being the empty stack's top.
inline constexpr int kValueStackSlots = 256;

class RPNequation {
public:
  using Evaluator = double (*)(const RPNequation& equation, int obs);

  explicit RPNequation(ExprPage* page = nullptr);
  RPNequation(const RPNequation&) = delete;
  RPNequation& operator=(const RPNequation&) = delete;

  ExprPage* Page() const { return page_; }
  void SetPage(ExprPage* page) { page_ = page; }

  // ---- program ----
  const std::vector<int32_t>& Program() const { return program_; }
  std::vector<int32_t>& MutableProgram() { return program_; }
  // The first instruction (word 5).
  const int32_t* Code() const { return program_.data() + 5; }
  int EndPosition() const { return program_.size() > 1 ? program_[0] : -1; }
  // Recomputes what depends on the program's words (stack depth, lag range, cost).
  void ProgramChanged();
  // The deepest value stack the program needs; -1 when it is malformed.
  int StackDepth() const { return stackDepth_; }

  // ---- lists ----
  // The index of (object, lag) in the operand list; an equal entry is reused.
  int AddOperand(const std::string& name, const ExprObjectRef& object, int lag);
  int AddCoefficient(const std::string& name, const ExprObjectRef& vector, int element);
  int AddString(const std::string& text);
  int AddSampleObject(const std::string& name, const ExprObjectRef& object, int lag);
  // Element k of the parameter vector, created (NA) when missing.
  void EnsureParameter(int k);

  // ---- compiled state ----
  void Reset();

  std::string text;
  std::string targetName;
  std::string sampleClause;
  std::vector<RPNOperand> operands;
  std::vector<RPNOperand> coefList;
  std::vector<RPNOperand> objectOperands;
  std::vector<std::string> stringTable;
  std::vector<double> paramVector;
  int paramCount = 0;
  int properties = 0;
  int targetKind = 0;
  int compileFlags = 0;
  int randomDraws = 0;
  int usesCalendar = 0;
  void* targetObject = nullptr;
  int drawMode = -1;
  mutable double recordedDraws[kMaxRandomDraws] = {0, 0, 0, 0};
  int notifyEachObs = 0;
  // Whole-series function records, read by operands 25008 and 25009 through their position.
  std::vector<std::shared_ptr<RPNSeriesFunction>> specialRecords;
  // Pending substitutions of the stored text (old, new), applied by ApplyRenames.
  std::vector<std::pair<std::string, std::string>> renames;

  // ---- whole-series functions (rpn_series_function.cpp) ----
  // Computes every record again, in list order, stopping at the first error.
  void ComputeSeriesFunctions();
  // Computes again the records whose arguments hold whole-series functions of their own.
  void ComputeNestedSeriesFunctions();
  // The names of the page objects that the records read (formula-series dependencies).
  void AddSeriesFunctionDependencies(std::vector<std::string>& names) const;
  // Writes the pending substitutions into the stored text and the target name.
  void ApplyRenames();
  // The text with every @COEF(k) replaced by the value of parameter k ("0" outside the vector,
  // "NA" for NA; a negative value after "+" or "-" flips that sign). Operators are written with
  // one blank on each side. Under a format text ("f.3") every number and scalar object of the
  // text whose value is not a whole number is written in that format.
  std::string SubstitutedText(const std::string& format = std::string()) const;

  // ---- model equations (rpn_add_factors.cpp, rpn_compile.cpp) ----
  // Marks the add-factor reads of a model variable: after each read of the variable at lag 0 and,
  // with endInsertion, before the end marker. The variable is operand 0's object when none is
  // given; error 1011 when the equation does not read it (and none was given).
  void InsertAddFactors(const ExprObjectRef* variable, bool endInsertion);
  // The equation written as left side minus right side (compile flag 0x20); the equation itself
  // when it has no assignment sign or no residual form was built.
  const RPNequation& ResidualForm() const { return residualForm_ ? *residualForm_ : *this; }
  RPNequation& MutableResidualForm() { return residualForm_ ? *residualForm_ : *this; }
  void SetResidualForm(std::unique_ptr<RPNequation> form) { residualForm_ = std::move(form); }
  bool IsOwnResidualForm() const { return residualForm_ == nullptr; }

  // ---- residuals (rpn_residuals.cpp) ----
  // Writes actual minus the equation's value into out (page rows, outLength of them) at the
  // included rows of selection, NA where either is NA or the value cannot be computed. actual
  // is operand 0's data when null. A negative section fills all of out with NA first; otherwise
  // only the rows of that cross-section are filled with NA and computed.
  void ResidualsInto(double* out, int outLength, const ObsSelection& selection, const double* actual, int section);

  // ---- numeric derivatives (rpn_derivatives.cpp) ----
  // The derivative of the value at obs by central differences with the step
  // h = max(|v| relStep, minStep), refined with the half step (4 d(h/2) - d(h)) / 3 unless oneStep.
  // With respect to a coefficient written like "C(2)": 0 when the equation does not read it, NA
  // when its value is NA.
  double CoefDerivative(const std::string& coefficient, int obs, double relStep, double minStep, bool oneStep);
  // With respect to the value of operand `operand`'s series at row obs + offset: error 704 at an
  // NA value; when one of the two differences is NA the other is returned.
  double DataDerivative(int operand, int offset, int obs, double relStep, double minStep, bool oneStep);

  // ---- binding and evaluation ----
  // Looks up the data of every operand again and chooses the evaluator.
  void BindData(bool rangeCheck);
  void SelectEvaluator(bool rangeCheck);
  // The value at page row obs: the evaluator's result with the NA and error rules applied.
  double EvalAt(int obs) const;
  // The same with the calling thread's error record already at hand (evaluation loops).
  double EvalAt(int obs, ErrorState& errors) const;
  bool RangeCheck() const { return rangeCheck_ != 0; }

  const std::vector<const double*>& OperandData() const { return operandData_; }
  const std::vector<int>& OperandLags() const { return operandLags_; }
  const std::vector<const double*>& CoefData() const { return coefData_; }
  // Where operand 0 (a numeric target) lives; the target's lag is applied by the caller.
  double* TargetValues() const { return targetValues_; }
  // Rows every operand can be read at without a test: [SafeFirst, SafeLast].
  int SafeFirst() const { return safeFirst_; }
  int SafeLast() const { return safeLast_; }
  // Whether rows inside the safe window still need the page's test (lags within cross-sections).
  bool SectionChecks() const { return sectionChecks_ != 0; }

  // ---- analysis ----
  void LagRange(int& minLag, int& maxLead) const;
  int Cost();
  bool ReadsEarlierTarget() const;
  bool ReadsLaterTarget() const;
  int MaxTargetLag() const;
  // The position of the instruction after word i, or -1.
  int NextCodePosition(int i) const;
  // True when the program is one series operand (lag 0) followed by the end marker.
  bool IsPlainCopy() const;
  // The first series-operand word reading operand `operand` from word `from` on, or minus the
  // position where the walk ended.
  int FindOperandRef(int operand, int from) const;
  bool IsSingleCoefficientRead() const;
  bool IsNonlinearInCoefficients() const;
  // 1 for a date-valued last operation, 2 for a date-time one, 0 otherwise.
  int ResultDateKind() const;
  // Errors 1784 to 1786 for properties that forecasting cannot honour; the pending code.
  int CheckForecastable() const;

private:
  ExprPage* page_ = nullptr;
  std::vector<int32_t> program_;
  std::vector<const double*> operandData_;
  std::vector<int> operandLags_;
  std::vector<const double*> coefData_;
  double* targetValues_ = nullptr;
  Evaluator evaluator_ = nullptr;
  int rangeCheck_ = 0;
  int stackDepth_ = 0;
  int costCache_ = -1;
  int safeFirst_ = 0;
  int safeLast_ = -1;
  int sectionChecks_ = 0;
  int usesStrings_ = 0;
  std::unique_ptr<RPNequation> residualForm_;
};
