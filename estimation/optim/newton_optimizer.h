#pragma once
// Minimises or maximises a smooth objective of n parameters by reverse communication: each call
// of Loop reads what the caller has just evaluated, may write a new trial point into x, and
// returns true when the caller must evaluate at x and call again, false when the optimisation
// has ended (Status()). Methods: Newton with a full Hessian, BFGS, or a Hessian the caller
// supplies with every evaluation, each with steps by the Marquardt, dogleg or line-search rule
// inside a trust region; and coordinate-wise Newton (0x80000 with 0x10000), which moves one
// parameter at a time by a shortened one-dimensional Newton step, each parameter keeping its own
// trust radius. Numeric derivatives come from the stepper base.
#include "estimation/optim/derivative_stepper.h"
#include "estimation/optim/opt_status.h"
#include "estimation/optim/trust_region_steps.h"

// Option flags.
inline constexpr int kOptFlagMarquardt = 0x1;
inline constexpr int kOptFlagDogleg = 0x2;
inline constexpr int kOptFlagLineSearch = 0x4;
inline constexpr int kOptFlagTightThresholds = 0x8;
inline constexpr int kOptFlagNoScaling = 0x100;
inline constexpr int kOptFlagScaling = 0x200;
inline constexpr int kOptFlagMaximise = 0x1000;
inline constexpr int kOptFlagMinimise = 0x2000;
inline constexpr int kOptFlagNewton = 0x10000;
inline constexpr int kOptFlagBFGS = 0x20000;
inline constexpr int kOptFlagSuppliedHessian = 0x40000;
inline constexpr int kOptFlagCoordinate = 0x80000;
inline constexpr int kOptFlagAnalyticOnly = 0x1000000;
inline constexpr int kOptFlagNumericOnly = 0x2000000;
inline constexpr int kOptFlagAccurate = 0x4000000;
inline constexpr int kOptFlagFinalOrder15 = 0x10000000;
inline constexpr int kOptFlagFinalOrder2 = 0x20000000;
inline constexpr int kOptFlagFinalOrder1 = 0x40000000;

// The derivative accuracy the flags ask for: 0 analytic only, 2^-52 most accurate, else 1.
double OptAccuracyFromFlags(int flags);

class NewtonOptimizer : public DerivativeStepper {
public:
  NewtonOptimizer(int n, int flags, int maxIterations, double tolerance,
                  double precision = kMachinePrecision, double stepFactor = 0.25);

  // Flags get their defaults (minimise, BFGS, Marquardt, scaling; line search in coordinate
  // mode); resets the optimiser. False, with nothing configured, for 0x80000 without 0x10000.
  bool Configure(int flags, int maxIterations, double tolerance, double precision, double stepFactor);
  void Reset();

  // One turn. g and H may be null: the stepper's own gradient and Hessian are then used and
  // the caller supplies no derivatives.
  bool Loop(Vec& x, double& f, Vec* g, Vec* H);

  int Status() const { return status_; }
  int Iterations() const { return iterations_; }
  int PreviousStatus() const { return previousStatus_; }
  int PreviousIterations() const { return previousIterations_; }
  double PreviousObjective() const { return previousObjective_; }
  int Flags() const { return flags_; }

protected:
  // Sets the status the caller sees while the vector form computes a Jacobian.
  void SetStatus(int status) { status_ = status; }
  // Puts the analytic-only and numeric-only bits back to those of `flags` and takes the
  // derivative accuracy they give.
  void RestoreDerivativeFlags(int flags);

private:
  Resumable Body();
  Resumable CoordBody();
  // Derivatives at the solution (always recomputed when `recompute`), the final tests, the
  // caller's sign back, and the last evaluation when one is owed.
  Resumable FinalPhase(bool recompute);
  // At the iteration limit: the caller's units back, and the last evaluation when derivatives
  // were being taken.
  Resumable StopAtIterationLimit();
  bool IsCoordinate() const { return (flags_ & kOptFlagCoordinate) && (flags_ & kOptFlagNewton); }
  // The shortened Newton step on coordinate c of the scaled one-dimensional model; true when
  // the full step was taken.
  bool CoordinateStep(size_t c, double& p);
  void Incoming();
  bool IsBFGS() const { return (flags_ & kOptFlagBFGS) != 0; }
  void AcceptHessian(const Vec& x, const Vec& G, const Vec& K);
  // The scales from the best Hessian's diagonal (when scaling is on) and the best point's scaled size.
  void UpdateScaling();
  void BuildScaledModel();
  void Unscale(double& f, Vec* g, Vec* H) const;
  int FinalTests();

  int flags_ = 0;
  double sign_ = 1;
  double methodOrder_ = 1.5;
  double stepFactor_ = 0.25;
  double threshold1_ = 0.25;
  double threshold2_ = 0.75;
  int maxIterations_ = 0;
  double tolerance_ = 0;
  double configuredPrecision_ = kMachinePrecision;
  int status_ = kOptIterating;
  int finalStatus_ = kOptNoResults;
  bool retry_ = false;
  int iterations_ = -1;
  int backtracks_ = 0;
  int previousStatus_ = kOptNoResults;
  int previousIterations_ = -1;
  double previousObjective_ = 0;

  Vec bestX_;
  double scaledSize_ = 0;
  double bestF_ = 0;
  Vec bestG_;
  Vec bestD_;
  Vec bestH_;  // unscaled; in BFGS mode the updated approximation
  Vec scale_;
  double radius_ = 0, mu_ = 0, stepLength_ = 1, slope_ = 0, predicted_ = 0;
  double actual_ = 0;
  TrustRegionStepHelper helper_;
  Vec step_;
  // Coordinate mode: trust-region memory per coordinate, the coordinate being moved and the
  // number of coordinates in a row that have converged.
  Vec coordRadius_, coordMu_, coordLength_, coordSlope_, coordPredicted_;
  std::vector<char> coordVisited_, coordFullStep_;
  size_t coordinate_ = 0;
  int convergedRun_ = 0;

  Vec* x_ = nullptr;
  double* f_ = nullptr;
  Vec* g_ = nullptr;
  Vec* H_ = nullptr;
  Resumable body_;
};

inline bool NewtonOptimizerLoop(NewtonOptimizer& optimizer, optim::Vec& x, double& f, optim::Vec* g, optim::Vec* H) {
  return optimizer.Loop(x, f, g, H);
}
