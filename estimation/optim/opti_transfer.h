#pragma once
// The optimiser choices of one estimation between the option words of its command, the
// estimation dialog and the estimator: offered methods, current method and step rule, the
// legacy sub-method, iteration options and derivative options. Reads words, checks them, writes
// back only what differs from the defaults, and describes the choice in one line. The defaults
// that come from the settings file arrive in an OptimizerDefaults record, so each estimation
// carries its own settings.
#include <string>
#include <vector>

#include "estimation/optim/option_words.h"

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

struct IterationOptions {
  std::string maxIterations;  // an integer expression, as typed
  std::string convergence;    // a number expression, as typed
  int showOptions = 0;
  void Init(const OptimizerDefaults& defaults, const OptionWords* words);
  void Read(const OptionWords& words);
  int Write(OptionWords& words, int index, bool upper, const OptimizerDefaults& defaults) const;
};

// The iteration options are valid: error 713 (report on) or the status-line message otherwise.
bool CheckIterationOptions(const IterationOptions& options, bool report, bool legacy);

class OptiTransfer {
public:
  OptiTransfer(const OptionWords* ownerOptions, int defaultMethod, unsigned flags, int versionStamp,
               const OptimizerDefaults& defaults = OptimizerDefaults());
  virtual ~OptiTransfer() = default;

  void ResetDefaults();
  void SetMethod(int code);
  int FindMethod(int code) const;
  void SetLegacyMethod(int code);
  int FindLegacyMethod(int code) const;

  virtual void ReadOptions(const OptionWords& words);
  virtual bool Check(bool report) const;
  virtual int WriteOptions(OptionWords& words, int index, bool upper) const;
  virtual int WriteMethodOptions(OptionWords& words, int index) const;
  virtual int WriteLegacyOptions(OptionWords& words, int index) const;
  virtual int WriteIterationOptions(OptionWords& words, int index) const;
  virtual int WriteDerivativeOptions(OptionWords& words, int index) const;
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
  const OptionWords* ownerOptions = nullptr;
  OptimizerDefaults defaults;
};

// Least squares and most estimators: BFGS, OPG/Gauss-Newton, Newton-Raphson and legacy.
class StandardOptiTransfer : public OptiTransfer {
public:
  StandardOptiTransfer(const OptionWords* ownerOptions, int defaultMethod, unsigned flags, int versionStamp,
                       const OptimizerDefaults& defaults = OptimizerDefaults());
};

// The newer methods only.
class StandardNewOptiTransfer : public OptiTransfer {
public:
  StandardNewOptiTransfer(const OptionWords* ownerOptions, int defaultMethod, unsigned flags, int versionStamp,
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

struct StartValueOptions {
  int startValues = kStartEstimator;
  int defaultStartValues = kStartEstimator;
  std::string coefName = "c";
  void Read(const OptionWords& words);
  int WriteStart(OptionWords& words, int index, bool upper) const;
  int WriteCoef(OptionWords& words, int index, bool upper) const;
  // The factor applied to the estimator's own start values (1 for the user's, 0 for zero).
  double Scale() const;
};
