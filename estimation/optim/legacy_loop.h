#pragma once
// The legacy optimiser: a damped Newton iteration on a bordered curvature matrix (objective to
// maximise, gradient in column 0, curvature such as the outer product of the scores in the
// block). LineSearchLoop damps the step with a Marquardt parameter; LineSearchStep keeps the
// direction and searches the step length; LineSearchLoopSSR runs the first on a sum of squared
// residuals. The convergence tolerance and iteration limit travel in the work record, so
// estimations on different threads never share them.
#include <functional>
#include <string>
#include <vector>

#include "estimation/optim/dense_ops.h"

// The owner's status after a loop.
inline constexpr int kLegacyOwnerConverged = 0;
inline constexpr int kLegacyOwnerError = 1;
inline constexpr int kLegacyOwnerSingular = 2;
inline constexpr int kLegacyOwnerFailure = 3;
inline constexpr int kLegacyOwnerNotConverged = 4;

class MlCovState {
public:
  using Vec = optim::Vec;
  // Stores the value to maximise in `value`; returns the value to show in the trace.
  using Objective = std::function<double(double& value)>;
  // Fills the bordered (n+1) x (n+1) matrix, row-major; calls SetDerivativeFailure when it cannot.
  using Derivatives = std::function<void(Vec& bordered)>;

  MlCovState(std::vector<double*> coefs, Objective objective, Derivatives derivatives, double convergence,
             int maxIterations);

  void SetDerivativeFailure() { derivFailure_ = 1; }
  void SetFixedMode(bool on) { fixedMode_ = on ? 1 : 0; }
  void SetRestarts(int r) { restarts_ = r; }
  // 1 for coefficients that need no parameter scale (first inclusive, last exclusive).
  void SetUnitScaleRange(int first, int last) {
    unitFirst_ = first;
    unitLast_ = last;
  }

  // Return the record's status: 0 converged, 1 converged with singular covariance, 2 failure to
  // improve, 3 not converged.
  int LineSearchLoop(double initialLambda, double minimumLambda);
  int LineSearchStep(double initialStep);
  int LineSearchLoopSSR(double initialLambda, double ridge, double minimumLambda, bool fixedMode);

  int Status() const { return status_; }
  int OwnerStatus() const { return ownerStatus_; }
  int Iteration() const { return iteration_; }
  double Criterion() const { return criterion_; }
  const Vec& Direction() const { return direction_; }
  const Vec& Covariance() const { return covariance_; }  // n x n, NA when singular
  const std::vector<std::string>& Notes() const { return notes_; }
  double BestObjective() const { return bestObjective_; }
  int RankDeficiency() const { return rankDeficiency_; }

private:
  void SaveParams(Vec& target);
  void RestoreParams(const Vec& source);
  void Evaluate();
  bool CheckStart();
  void TryStep(double factor);
  void EvalDerivatives();
  void PrepareIteration();
  void ComputeStep();
  bool RecoverFromError();
  bool AcceptStep();
  bool RejectStep();
  void StepLengthSearch();
  void EndIteration(const std::string& note);
  void Finish();
  double ParamScale(double newValue, double oldValue, int index) const;

  int n_;
  std::vector<double*> coefs_;
  Objective objectiveFn_;
  Derivatives derivativesFn_;
  double convergence_;
  int maxIterations_;
  int status_ = 3;
  double criterion_ = 1.0;
  double shrink_ = 0.3;
  double minimumLambda_ = 0;
  int restarts_ = 0;
  int iteration_ = 1;
  int rankDeficiency_ = -1;
  int improve_ = 0;
  int failure_ = 0;
  int fixedMode_ = 0;
  int keepGoing_ = 1;
  int previousBelow_ = 1;
  int derivFailure_ = 0;
  int notPositiveDefinite_ = 0;
  Vec curvature_;
  Vec curvatureCopy_;
  Vec startValues_;
  Vec bestValues_;
  Vec direction_;
  Vec scaleWeights_;
  double objective_ = 0;
  double bestObjective_ = 0;
  double display_ = 0;
  double lambda_ = 0;
  double ridge_ = 1e-6;
  double step_ = 1;
  double saved_ = 0;
  double startObjective_ = 0;
  std::string label_ = "Likelihood";
  int unitFirst_ = 0;
  int unitLast_ = 0;
  int ownerStatus_ = kLegacyOwnerError;
  Vec covariance_;
  std::vector<std::string> notes_;
};
