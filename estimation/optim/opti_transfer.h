#pragma once
// The optimiser choices of one estimation between the option words of its command, the
// estimation dialog and the estimator: offered methods, current method and step rule, the
// legacy sub-method, iteration options and derivative options. Reads words, checks them, writes
// back only what differs from the defaults, and describes the choice in one line. The defaults
// that come from the settings file arrive in an OptimizerDefaults record, so each estimation
// carries its own settings. Each reader's table of the options it reads stands beside it.
#include <string>
#include <vector>

#include "core/options/command_options.h"

inline constexpr int kOptMethodBFGS = 0;
inline constexpr int kOptMethodOPG = 1;  // Gauss-Newton for least squares
inline constexpr int kOptMethodNewton = 2;
inline constexpr int kOptMethodFisher = 3;
inline constexpr int kOptMethodLegacy = 4;

inline constexpr int kLegacyMarquardt = 0;
inline constexpr int kLegacyBHHH = 1;
inline constexpr int kLegacyNewton = 2;
inline constexpr int kLegacyIRLS = 3;

// Transfer flags.
inline constexpr unsigned kOptiNumericDerivOffered = 0x01;
inline constexpr unsigned kOptiLegacyDerivOffered = 0x20;
inline constexpr unsigned kOptiLeastSquaresLabels = 0x80;

struct OptimizerDefaults {
  int maxIterations = 500;
  double convergence = 1e-4;
  // Settings bits: 1 fast derivatives, 2 numeric derivatives, 4 show options.
  int optionBits = 0;
};

// The iteration options. Each setting has several keys: the first of them, in the order of the
// table, that is written wins. The tolerance and the limit are expressions, checked by
// CheckIterationOptions. The minus form of "showopts" wins whatever the order, so each sign is
// an entry of its own.
inline constexpr OptionSpec kIterationOptionSpecs[] = {
    {.name = "c", .spellings = "convergence converge conv", .form = OptionForm::Value},
    {.name = "m", .spellings = "maxit maxiter maxiters", .form = OptionForm::Value},
    {.name = "showopts"},
    {.name = "+showopts"},
    {.name = "-showopts"},
};
inline constexpr OptionTable kIterationOptions{kIterationOptionSpecs};

struct IterationOptions {
  std::string maxIterations;  // an integer expression, as typed
  std::string convergence;    // a number expression, as typed
  int showOptions = 0;
  void Init(const OptimizerDefaults& defaults, const CommandOptions* options);
  // Options filled against a table that includes kIterationOptions.
  void Read(const CommandOptions& options);
  // Appends the words of the settings that differ from the defaults.
  void Write(std::vector<std::string>& words, bool upper, const OptimizerDefaults& defaults) const;
};

// The iteration options are valid: error 713 (report on) or the status-line message otherwise.
bool CheckIterationOptions(const IterationOptions& options, bool report, bool legacy);

// The optimiser options of the least-squares transfer (which offers BFGS, OPG/Gauss-Newton,
// Newton-Raphson and legacy, the legacy sub-methods Marquardt and BHHH) and the iteration
// options it reads. The derivative words with a sign are entries of their own: the minus form
// wins whatever the order.
inline constexpr OptionSpec kOptimizerOptionSpecs[] = {
    {.name = "optmethod", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "bfgs opg newton legacy bhhh gauss"},
    {.name = "b"},
    {.name = "r"},
    {.name = "optstep", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "marquardt dogleg linesearch"},
    // The two letters: fast or accurate, numeric or analytic.
    {.name = "deriv", .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = "aa an fa fn"},
    {.name = "numericderiv"},
    {.name = "+numericderiv"},
    {.name = "-numericderiv"},
    {.name = "fastderiv"},
    {.name = "+fastderiv"},
    {.name = "-fastderiv"},
};
inline constexpr const OptionTable* kOptimizerIncludes[] = {&kIterationOptions};
inline constexpr OptionTable kOptimizerOptions{kOptimizerOptionSpecs, kOptimizerIncludes};

class OptiTransfer {
public:
  // The owner's options, filled against a table that includes kOptimizerOptions, outlive the
  // transfer.
  OptiTransfer(const CommandOptions* ownerOptions, int defaultMethod, unsigned flags, int versionStamp,
               const OptimizerDefaults& defaults = OptimizerDefaults());
  virtual ~OptiTransfer() = default;

  void ResetDefaults();
  void SetMethod(int code);
  int FindMethod(int code) const;
  void SetLegacyMethod(int code);
  int FindLegacyMethod(int code) const;

  virtual void ReadOptions(const CommandOptions& options);
  virtual bool Check(bool report) const;
  // The writers append the words of the settings that differ from the defaults.
  virtual void WriteOptions(std::vector<std::string>& words, bool upper) const;
  virtual void WriteMethodOptions(std::vector<std::string>& words) const;
  virtual void WriteLegacyOptions(std::vector<std::string>& words) const;
  virtual void WriteIterationOptions(std::vector<std::string>& words) const;
  virtual void WriteDerivativeOptions(std::vector<std::string>& words) const;
  virtual std::string OptionText(bool upper) const;
  virtual std::string Description() const;
  virtual unsigned OptimizerFlags() const;

  // The evaluated iteration options (NA or -1 when they do not evaluate).
  double Convergence() const;
  int MaxIterations() const;

  std::vector<int> allowedMethods;
  std::vector<int> allowedLegacy;
  int method = 0;
  int defaultMethod = 0;
  int methodPosition = -1;
  int bhhhSynonym = 0;
  int gaussSynonym = 0;
  int legacyMethod = 0;
  int legacyPending = -1;
  int legacyPosition = -1;
  int stepMethod = 0;
  IterationOptions iteration;
  int numericDerivatives = 0;
  int accurateDerivatives = 1;
  int fastDerivatives = 0;
  int versionStamp = 0;
  unsigned flags = 0;
  int resetDone = 0;
  const CommandOptions* ownerOptions = nullptr;
  OptimizerDefaults defaults;
};

// Least squares and most estimators: BFGS, OPG/Gauss-Newton, Newton-Raphson and legacy.
class StandardOptiTransfer : public OptiTransfer {
public:
  StandardOptiTransfer(const CommandOptions* ownerOptions, int defaultMethod, unsigned flags, int versionStamp,
                       const OptimizerDefaults& defaults = OptimizerDefaults());
};

// The newer methods only.
class StandardNewOptiTransfer : public OptiTransfer {
public:
  StandardNewOptiTransfer(const CommandOptions* ownerOptions, int defaultMethod, unsigned flags, int versionStamp,
                          const OptimizerDefaults& defaults = OptimizerDefaults());
};

// The starting-value choice and the coefficient vector name shared by most estimators.
inline constexpr int kStartEstimator = 0;
inline constexpr int kStart08 = 1;
inline constexpr int kStart05 = 2;
inline constexpr int kStart03 = 3;
inline constexpr int kStartZero = 4;
inline constexpr int kStartUser = 5;
inline constexpr int kStartR = 6;

// "s=" a fraction of the estimator's start values (or "r"), the bare "s" the user's; "coef=" the
// coefficient vector.
inline constexpr OptionSpec kStartValueOptionSpecs[] = {
    {.name = "s", .form = OptionForm::Value},
    {.name = "s"},
    {.name = "coef", .form = OptionForm::Value},
};
inline constexpr OptionTable kStartValueOptions{kStartValueOptionSpecs};

struct StartValueOptions {
  int startValues = kStartEstimator;
  int defaultStartValues = kStartEstimator;
  std::string coefName = "c";
  // Options filled against a table that includes kStartValueOptions.
  void Read(const CommandOptions& options);
  // Append the word of the choice when it differs from the default.
  void WriteStart(std::vector<std::string>& words, bool upper) const;
  void WriteCoef(std::vector<std::string>& words, bool upper) const;
  // The factor applied to the estimator's own start values (1 for the user's, 0 for zero).
  double Scale() const;
};
