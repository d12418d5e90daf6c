#pragma once
// Trial steps of the Newton-type optimisers from the quadratic model at the best point: the
// Marquardt (hook) step, the dogleg step and the Newton step shortened to the trust radius. The
// model (gradient g and Hessian H, order n) is given in the scaled space of the optimiser (D^-1 g
// and D^-1 H D^-1), where the radius bounds the Euclidean length of the step.
#include "estimation/optim/dense_ops.h"

inline constexpr int kStepMarquardt = 1;
inline constexpr int kStepDogleg = 2;
inline constexpr int kStepLineSearch = 4;

class TrustRegionStepHelper {
public:
  using Vec = optim::Vec;

  // Binds the model; cached factorisations and lengths are forgotten.
  void SetModel(const Vec& H, const Vec& g, int n);
  // A step p for radius `radius`: its length, the slope g'p and the reduction the model
  // predicts. mu is the Marquardt parameter kept between calls. True when the full Newton step
  // was taken.
  bool ComputeStep(Vec& p, double& length, double& slope, double& predicted, double radius, double& mu, int rule);

private:
  void PrepareNewton();
  void PrepareCauchy();
  bool HookStep(Vec& p, double radius, double& mu);
  bool DoglegStep(Vec& p, double radius);
  bool TruncatedNewtonStep(Vec& p, double radius);
  // p = -(H + mu I)^-1 g with the factor in work_; false when H + mu I is not positive definite.
  bool ShiftedSolve(double mu, Vec& p);

  int n_ = 0;
  Vec H_;
  Vec g_;
  bool newtonReady_ = false;
  bool cauchyReady_ = false;
  double shift_ = 0;
  Vec newton_;      // p_N from H + shift I
  double newtonLength_ = 0;
  Vec cauchy_;      // p_C
  double cauchyLength_ = 0;
  Vec work_;        // factor of the last shifted solve
};

// The Dennis-Schnabel radius update after a trial. Returns -1 (shrunk), 1 (kept or grown) or 0.
// In the line-search rule mu holds the previous radius.
int UpdateTrustRegion(double& radius, double& mu, double stepLength, double slope, double predicted, double actual,
                      int rule, double threshold1, double threshold2, bool coordinateMode);
