#pragma once
// The equation workfile object: its specification text, estimation method and option words, the
// sample it was estimated on and the estimates record. Estimation commands respecify and
// estimate it; a failed estimation leaves it, its coefficient vector and RESID as they were.
// Each of its methods takes its options filled against that method's table (MethodOptions).
#include <memory>
#include <string>
#include <vector>

#include "core/objects/nobject.h"
#include "core/options/command_options.h"
#include "estimation/engine/spec_texts.h"
#include "estimation/equation/eq_estimates.h"

class EqHandler;
class EqEstimatesSink;
class workfile;
struct ResidualData;
struct NlsDerivativeData;
struct DerivativeTableTexts;
struct EqViewLayout;
struct ForecastRequest;
struct ForecastValues;
struct ExpressionForecastSpec;

// View and procedure codes of the equation's keyword table.
enum EquationViewCode : int {
  kEqProcLS = 1,
  kEqProcTSLS = 2,
  kEqViewResidCorrelogram = 5,
  kEqViewWald = 10,
  kEqViewSquaredResidCorrelogram = 23,
  kEqViewResults = 20,
  kEqViewCovariance = 21,
  kEqViewRepresentations = 22,
  kEqViewInfluence = 30,
  kEqViewInfluenceBetas = 31,
  kEqViewConfidenceIntervals = 32,
  kEqViewVarianceInflation = 33,
  kEqViewResiduals = 34,
  kEqViewScaledCoefficients = 35,
  kEqViewVarianceDecomposition = 36,
  kEqViewGradients = 37,
  kEqViewDerivatives = 39,
  kEqProcMakeGradients = 259,
  kEqProcMakeDerivatives = 261,
  kEqProcMakeResids = 260,
  kEqProcForecast = 250,
  kEqProcFit = 251,
  kEqProcOtherMethod = 400,
};

class Equation : public nobject {
public:
  Equation();
  ~Equation() override;

  int TypeCode() const override;
  int RecordType() const override;
  nobject* Copy() override;
  const ClassDescriptor& ClassInfo() const override;
  const OptionTable& MethodOptions(int code) const override;
  // The estimation methods are procedures, whatever their codes.
  bool IsViewMethod(int code) const override;
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override;
  nobject* MakeView(int code, int flags, vstring* commandOut) override;
  KeywordTable MemberTable() const override;
  MemberResult& GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) override;
  void Write(workIOFile& file, ObjEntry& entry) override;

  // Least squares of a list specification ("y c x1 x2"), or nonlinear least squares of an
  // expression ("y = c(1) + c(2)*x^c(3)"), over the sample text (the page's current sample when
  // empty), with options filled against kLsOptions. On failure the error is pending and nothing
  // changed. The equation keeps the words of the options.
  bool EstimateLS(workfile& page, const CommandOptions& options, const std::string& spec,
                  const std::string& sampleText);
  // Two-stage least squares of a list specification with its instruments after "@"
  // ("y c x @ c z1 z2"), options filled against kTslsOptions; the constant joins the instruments
  // unless the option "nocinst" is given.
  bool EstimateTSLS(workfile& page, const CommandOptions& options, const std::string& spec,
                    const std::string& sampleText);
  // The results table ("Dependent Variable: ..."), a Table; null with error 53 without valid
  // estimates.
  std::unique_ptr<nobject> MakeOutputTable() const;
  // The coefficient covariance matrix as a labelled table; error 53 without estimates.
  std::unique_ptr<nobject> MakeCovarianceTable() const;

  // Estimates the equation again with its method, options and specification over the sample
  // text, which becomes its sample.
  bool Reestimate(workfile& page, const std::string& sampleText);
  // The option words it was estimated with, filled again against its method's table; false with
  // the error pending when one is refused (a word of an older record that is no longer taken).
  bool EstimationOptions(CommandOptions& out) const;
  // The layout of the view panel, made with its defaults on first use (not stored).
  EqViewLayout& ViewLayout();

  bool HasValidEstimates() const { return valid_; }
  const EqEstimates& Results() const { return results_; }
  const std::string& Spec() const { return spec_; }
  const std::string& Method() const { return method_; }
  const std::vector<std::string>& Options() const { return options_; }
  const std::string& SampleText() const { return sampleText_; }
  const std::string& MethodDetail() const { return methodDetail_; }
  void SetMethodDetail(const std::string& text) { methodDetail_ = text; }
  // The dependent variable's name: the first word of the equation's specification.
  std::string Dependent() const;
  // "eq1.ls(options) spec" (or "ls ..." for an unnamed equation); the method word in lower case.
  std::string EstimationCommand() const;
  // The estimation equation with coefficients as C(i): "Y = C(1) + C(2)*X".
  std::string EstimationText() const;
  // The forecasting equation with the estimated values substituted.
  std::string SubstitutedText() const;
  // The page the equation lives on, else the current workfile page.
  workfile* Page() const;
  // The page of an estimated list-specification equation, for the views that need one; null with
  // error 53 (no estimates), 400 (an expression specification) or 20 (no page) pending.
  workfile* EstimatedListPage() const;

  // An estimation handler for the equation's specification on the page, its regressors (the
  // list before "@") and, for two-stage least squares, its instruments parsed; estimates it
  // makes go to sink. Null with the error pending. Freed by its owner.
  std::unique_ptr<EqHandler> MakeHandler(workfile& page, EqEstimatesSink& sink) const;

  // WALD: the Wald test of the restriction text on the estimates; error 53 without estimates.
  object* WaldTest(const vstring& text, const CommandOptions& options, vstring* commandOut);

  // Actual and fitted values over the estimation sample; false with error 53 without estimates.
  bool FittedValues(ResidualData& out) const;
  // MAKERESIDS: ordinary (or with option "s" standardized) residuals into the named series (the
  // next free RESID name when none is given).
  bool MakeResiduals(const CommandOptions& options, const vstring& name);

  // The saved texts of the estimated specification (empty before an estimation and for records
  // written without them).
  const EqSpecTexts& SpecTexts() const { return specTexts_; }
  void SetSpecTexts(EqSpecTexts texts) { specTexts_ = std::move(texts); }

  // State restored from a stored record.
  void Restore(std::string method, std::vector<std::string> options, std::string spec, std::string sample,
               bool valid, EqEstimates results);

private:
  // The derivatives and gradients of the sum of squares at the estimates (an unestimated
  // expression: at the coefficient vector as it stands), with the texts the tables show. Error
  // 77 for PDL equations and for gradients of TSLS.
  bool DerivativeData(workfile& page, bool gradients, bool secondDerivatives, NlsDerivativeData& out,
                      DerivativeTableTexts& texts) const;
  // GRADS and DERIVS: the summary table, or with option t the series by observation as a sheet,
  // with g as a multiple graph.
  object* DerivativeView(bool gradients, const CommandOptions& options, vstring* commandOut);
  // MAKEGRADS and MAKEDERIVS: one series per coefficient under the given names, then DERIV01,
  // ... (GRAD01, ...); option n= keeps them as a group of that name.
  bool MakeDerivativeSeriesProc(bool gradients, const CommandOptions& options, const vstring& names);
  object* Forecast(bool dynamic, const CommandOptions& options, const vstring& text);
  // The point forecast over the rows and, with a standard-error series asked for, its variances:
  // of a list specification (closed form without dynamics; a list with an expression of the
  // dependent series goes by its forecasting equation), of an expression (perturbation).
  bool ListForecast(workfile& page, const ForecastRequest& req, const std::vector<int>& index,
                    ForecastValues& out) const;
  bool ExpressionForecast(workfile& page, const ForecastRequest& req, const std::vector<int>& index,
                          ForecastValues& out) const;
  // The forecast of an equation text solved for its dependent series (or, asked for, of its
  // left-hand expression), with perturbation standard errors.
  bool ForecastByEquation(workfile& page, const ForecastRequest& req, const std::vector<int>& index,
                          ExpressionForecastSpec spec, ForecastValues& out) const;
  // The two sides of an expression specification (without instruments) and the estimates.
  bool MakeExpressionForecastSpec(ExpressionForecastSpec& out) const;
  // The forecasting equation of an estimated list ("LOG(Y) = C(1) + C(2)*LOG(Y(-1))", PDL terms by
  // their lags) and its coefficients C(1), C(2), ...
  bool MakeListForecastSpec(workfile& page, const EqHandler& handler, ExpressionForecastSpec& out) const;
  // Actual and fitted values of an expression specification: its left and right sides.
  bool ExpressionFittedValues(workfile& page, ResidualData& out) const;
  // The influence statistics table (and the series stored under the names given).
  nobject* InfluenceView(const CommandOptions& options, const vstring& text, bool dfbetas);
  // Writes the coefficients into the page's coefficient vector C (made, or lengthened, when
  // needed).
  // An expression's fit gives the whole vector; a list's coefficients fill its first elements.
  // The linear families (LS, TSLS) and the nonlinear road of LS expressions.
  bool EstimateLinearFamily(workfile& page, const std::string& method, const CommandOptions& options,
                            const std::string& spec, const std::string& sampleText);
  // An expression specification without its instruments (records without the saved texts: the
  // specification).
  const std::string& ExpressionText() const;
  static bool UpdateCoefVector(workfile& page, const EqEstimates& results, const std::vector<double>& whole);
  static std::unique_ptr<EqHandler> MakeListHandler(workfile& page, EqEstimatesSink& sink, const std::string& method,
                                                    const std::string& spec, const CommandOptions& options,
                                                    const std::string& sampleText);

  std::string method_ = "LS";
  std::vector<std::string> options_;
  std::string spec_;
  std::string sampleText_;
  std::string methodDetail_;  // the optimiser description of a nonlinear fit
  bool valid_ = false;
  EqEstimates results_;
  EqSpecTexts specTexts_;
  std::unique_ptr<EqViewLayout> viewLayout_;
};

// A specification "y = f(c(1), ...)" (as opposed to a list "y c x").
bool IsExpressionSpec(const std::string& spec);

// The option words of an option text "a, b=c" (trimmed, empty words dropped).
std::vector<std::string> split_option_text(const std::string& text);
